#ifndef PARAINDENT_TEXTIO_SIMD_H_
#define PARAINDENT_TEXTIO_SIMD_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "textio/line_piece.h"

// The few operations the formatter's one-pass loop (format/line_kernel.h)
// needs of a machine, once for each kind of vector it may run on: a block of
// bytes loaded, stored elsewhere as it is, and the units in it of one value
// marked. The loop is written once over these; each set below is a struct
// of static functions with the same names:
//
//   Block                 the bytes of one block, as registers hold them
//   BlockSize             how many bytes a block holds
//   Mask                  one bit or more for each byte of a block
//   Load(from)            BlockSize bytes, from any address
//   Store(to, block)      the same bytes, to any address
//   Marks<Wide>(block, v) the units of value `v` (below 0x100, already in the
//                         order memory holds it: see LanePattern) marked;
//                         0 when there is none
//   FirstMarked<Wide>(m)  the byte offset in the block of the first unit
//                         marked in m, which is not 0
//
// `Wide` says units of two bytes: a unit marked only when both its bytes
// match. Every set reads and writes a whole block, so the loop may go up to
// BlockSize - 1 bytes past what it needs: within ReadSlack.

// Which sets the loop is made over here: the portable one always, and the
// vector sets the compiler targets unless the build forces the portable one
// (PARAINDENT_KERNEL=scalar, so that the tests run what the page without
// WebAssembly SIMD and other machines run). AVX2 is made in a file of its own,
// built for it, when the build defines PARAINDENT_AVX2_KERNEL.
#if defined(__SSE2__) && !defined(PARAINDENT_SCALAR_KERNEL)
#define PARAINDENT_SSE2_KERNEL 1
#endif
#if defined(__wasm_simd128__) && !defined(PARAINDENT_SCALAR_KERNEL)
#define PARAINDENT_WASM_KERNEL 1
#endif

/// A unit of value `value` (below 0x100) as a 16-bit number loaded from
/// memory in little-endian order: what the comparisons of 16-bit lanes see.
constexpr std::uint16_t LanePattern(unsigned char value, bool big_endian) {
  return static_cast<std::uint16_t>(big_endian ? value << 8 : value);
}

/// Eight bytes at a time in plain integers: for every machine, and for the
/// builds that turn the vector sets off.
struct ScalarVec {
  using Block = std::uint64_t;
  using Mask = std::uint64_t;
  static constexpr std::size_t BlockSize = 8;

  [[gnu::always_inline]] static Block Load(const unsigned char* from) {
    Block block;
    std::memcpy(&block, from, sizeof block);
    return block;
  }
  [[gnu::always_inline]] static void Store(unsigned char* to, Block block) {
    std::memcpy(to, &block, sizeof block);
  }
  template <bool Wide>
  [[gnu::always_inline]] static Mask Marks(Block block, std::uint16_t pattern) {
    constexpr Block ones = Wide ? 0x0001000100010001 : 0x0101010101010101;
    constexpr Block lows = Wide ? 0x7FFF7FFF7FFF7FFF : 0x7F7F7F7F7F7F7F7F;
    // The pattern as memory holds it, in the machine's order.
    Block lane = pattern;
    if constexpr (std::endian::native == std::endian::big && Wide) {
      lane = static_cast<std::uint16_t>(pattern >> 8 | pattern << 8);
    }
    const Block x = block ^ (ones * lane);  // 0 in the lanes that match
    // The top bit of each lane that is 0, and of no other: no carry crosses
    // a lane, so the order of the lanes does not matter.
    return ~(((x & lows) + lows) | x | lows);
  }
  template <bool Wide>
  [[gnu::always_inline]] static std::size_t FirstMarked(Mask mask) {
    // The lane's top bit: at 8i + 7, or 16i + 15 for a unit of two bytes,
    // counted from the first byte in memory: the low end on a little-endian
    // machine, the high end on a big-endian one.
    std::size_t at;
    if constexpr (std::endian::native == std::endian::big) {
      at = static_cast<std::size_t>(__builtin_clzll(mask)) >> 3;
    } else {
      at = static_cast<std::size_t>(__builtin_ctzll(mask)) >> 3;
    }
    return Wide ? at & ~std::size_t{1} : at;
  }
};

#if defined(__SSE2__)
/// Every x86-64, and the 32-bit program built with -msse2: four 16-byte
/// registers and a 64-bit mask, or two and a 32-bit mask where a 64-bit
/// number takes two registers.
struct Sse2Vec {
#if defined(__x86_64__) || defined(_M_X64)
  static constexpr std::size_t Lanes = 4;
  using Mask = std::uint64_t;
#else
  static constexpr std::size_t Lanes = 2;
  using Mask = std::uint32_t;
#endif
  struct Block {
    __m128i part[Lanes];
  };
  static constexpr std::size_t BlockSize = 16 * Lanes;

  [[gnu::always_inline]] static Block Load(const unsigned char* from) {
    Block block;
    for (std::size_t i = 0; i < Lanes; ++i)
      block.part[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i));
    return block;
  }
  [[gnu::always_inline]] static void Store(unsigned char* to, const Block& block) {
    for (std::size_t i = 0; i < Lanes; ++i)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * i), block.part[i]);
  }
  template <bool Wide>
  [[gnu::always_inline]] static Mask Marks(const Block& block, std::uint16_t pattern) {
    const __m128i want = Wide ? _mm_set1_epi16(static_cast<short>(pattern))
                              : _mm_set1_epi8(static_cast<char>(pattern));
    Mask mask = 0;
    for (std::size_t i = 0; i < Lanes; ++i) {
      const __m128i same =
          Wide ? _mm_cmpeq_epi16(block.part[i], want) : _mm_cmpeq_epi8(block.part[i], want);
      mask |= static_cast<Mask>(static_cast<unsigned>(_mm_movemask_epi8(same))) << (16 * i);
    }
    return mask;
  }
  template <bool Wide>
  [[gnu::always_inline]] static std::size_t FirstMarked(Mask mask) {
    if constexpr (sizeof(Mask) == 8) return static_cast<std::size_t>(__builtin_ctzll(mask));
    return static_cast<std::size_t>(__builtin_ctz(mask));
  }
};
#endif

#if defined(__AVX2__)
/// CPUs with AVX2: two 32-byte registers. Only code built with -mavx2 sees
/// this, and it runs only where the CPU says it has AVX2.
struct Avx2Vec {
  struct Block {
    __m256i low, high;
  };
  using Mask = std::uint64_t;
  static constexpr std::size_t BlockSize = 64;

  [[gnu::always_inline]] static Block Load(const unsigned char* from) {
    return Block{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)),
                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32))};
  }
  [[gnu::always_inline]] static void Store(unsigned char* to, const Block& block) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), block.low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), block.high);
  }
  template <bool Wide>
  [[gnu::always_inline]] static Mask Marks(const Block& block, std::uint16_t pattern) {
    const __m256i want = Wide ? _mm256_set1_epi16(static_cast<short>(pattern))
                              : _mm256_set1_epi8(static_cast<char>(pattern));
    const __m256i low =
        Wide ? _mm256_cmpeq_epi16(block.low, want) : _mm256_cmpeq_epi8(block.low, want);
    const __m256i high =
        Wide ? _mm256_cmpeq_epi16(block.high, want) : _mm256_cmpeq_epi8(block.high, want);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<Mask>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
  }
  template <bool Wide>
  [[gnu::always_inline]] static std::size_t FirstMarked(Mask mask) {
    return static_cast<std::size_t>(__builtin_ctzll(mask));
  }
};
#endif

#if defined(__wasm_simd128__)
/// The page, in browsers with WebAssembly SIMD: four 16-byte registers.
struct WasmVec {
  struct Block {
    v128_t part[4];
  };
  using Mask = std::uint64_t;
  static constexpr std::size_t BlockSize = 64;

  [[gnu::always_inline]] static Block Load(const unsigned char* from) {
    Block block;
    for (std::size_t i = 0; i < 4; ++i) block.part[i] = wasm_v128_load(from + 16 * i);
    return block;
  }
  [[gnu::always_inline]] static void Store(unsigned char* to, const Block& block) {
    for (std::size_t i = 0; i < 4; ++i) wasm_v128_store(to + 16 * i, block.part[i]);
  }
  template <bool Wide>
  [[gnu::always_inline]] static Mask Marks(const Block& block, std::uint16_t pattern) {
    const v128_t want = Wide ? wasm_i16x8_splat(static_cast<short>(pattern))
                             : wasm_i8x16_splat(static_cast<char>(pattern));
    Mask mask = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const v128_t same =
          Wide ? wasm_i16x8_eq(block.part[i], want) : wasm_i8x16_eq(block.part[i], want);
      mask |= static_cast<Mask>(wasm_i8x16_bitmask(same)) << (16 * i);
    }
    return mask;
  }
  template <bool Wide>
  [[gnu::always_inline]] static std::size_t FirstMarked(Mask mask) {
    return static_cast<std::size_t>(__builtin_ctzll(mask));
  }
};
#endif

static_assert(64 <= ReadSlack, "the loop reads and writes up to a block past what it needs");

#endif  // PARAINDENT_TEXTIO_SIMD_H_
