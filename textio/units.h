#ifndef PARAINDENT_TEXTIO_UNITS_H_
#define PARAINDENT_TEXTIO_UNITS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The searches below use SSE2 where the compiler may, unless the build
// forces the portable forms (PARAINDENT_KERNEL=scalar), which the page
// without WebAssembly SIMD runs.
#if defined(__SSE2__) && !defined(PARAINDENT_SCALAR_KERNEL)
#define PARAINDENT_SSE2_SEARCH 1
#include <emmintrin.h>
#endif

#include "textio/encoding.h"
#include "textio/line_piece.h"

// How a text is cut into code units: single bytes (Shift_JIS, EUC-JP,
// UTF-8), or 16-bit units in one byte order (UTF-16). Line ends, the end
// mark and piece boundaries are found in whole units. The reader's piece
// cutter, the writer's piece writer and the search below are each written
// once, over one of these; the loops are made once for each, so that the
// code every byte passes through decides nothing about units.

/// Units of one byte.
struct ByteUnits {
  static constexpr std::size_t Size = 1;
  static constexpr bool BigEndian = false;
  /// True when the unit at `at` has the value `value` (below 0x100).
  static bool Is(const unsigned char* at, unsigned char value) { return at[0] == value; }
  /// Stores `value` (below 0x100) as the unit at `at`.
  static void Put(unsigned char* at, unsigned char value) { at[0] = value; }
};

/// Units of two bytes, most significant first when `BigEndian`.
template <bool IsBigEndian>
struct WideUnits {
  static constexpr std::size_t Size = 2;
  static constexpr bool BigEndian = IsBigEndian;
  /// Where a unit's low-order byte sits in memory.
  static constexpr std::size_t Low = IsBigEndian ? 1 : 0;
  static bool Is(const unsigned char* at, unsigned char value) {
    return at[Low] == value && at[1 - Low] == 0;
  }
  static void Put(unsigned char* at, unsigned char value) {
    at[Low] = value;
    at[1 - Low] = 0;
  }
};

using Utf16LeUnits = WideUnits<false>;
using Utf16BeUnits = WideUnits<true>;

/// Where the text's end mark (EndOfText) begins among `size` bytes of whole
/// units, or `size` when there is none. In units of two bytes a byte 0x1A is
/// the mark only as a unit's low-order byte with a high-order byte of 0:
/// elsewhere it is half of another character (U+301A, U+1A30), or the
/// halves of two. The library's search takes a block at full speed, and each
/// byte of 0x1A it finds is then looked at.
template <class Units>
inline std::size_t FindEndMark(const unsigned char* bytes, std::size_t size) {
  std::size_t from = 0;
  while (from < size) {
    const void* found = std::memchr(bytes + from, EndOfText, size - from);
    if (!found) break;
    const std::size_t at =
        static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
    const std::size_t unit_start = at - at % Units::Size;
    if (Units::Is(bytes + unit_start, EndOfText)) return unit_start;
    from = at + 1;
  }
  return size;
}

/// FindEndMark in the units of `table`'s encoding.
inline std::size_t FindEndMark(const EncodingTable& table, const unsigned char* bytes,
                               std::size_t size) {
  if (table.unit == 1) return FindEndMark<ByteUnits>(bytes, size);
  return table.big_endian ? FindEndMark<Utf16BeUnits>(bytes, size)
                          : FindEndMark<Utf16LeUnits>(bytes, size);
}

/// The searches below look at 16 bytes at a time, three blocks between two
/// looks at the bound: on the short lines of dialogue most searches end
/// within the first three blocks, and the look at the bound after each block
/// was a third of the search (bench/README.md). So they read up to
/// SearchOverRead bytes past the `size` bytes they search.
constexpr std::size_t SearchBlock = 16;
constexpr std::size_t SearchStep = 3 * SearchBlock;
constexpr std::size_t SearchOverRead = SearchStep - 1;
static_assert(SearchOverRead <= ReadSlack);

#if defined(PARAINDENT_SSE2_SEARCH)
/// Where the first byte that `mask_of` marks lies, a block at a time; `size`
/// or more when there is none within `size` bytes. `mask_of` takes a block's
/// 16 bytes and sets bit i for byte i.
template <class MaskOf>
[[gnu::always_inline]] inline std::size_t FirstMarked(const unsigned char* bytes, std::size_t size,
                                                      MaskOf mask_of) {
  for (std::size_t at = 0; at < size; at += SearchStep) {
    int mask = mask_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)));
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
    mask = mask_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + SearchBlock)));
    if (mask != 0) return at + SearchBlock + static_cast<std::size_t>(__builtin_ctz(mask));
    mask = mask_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 2 * SearchBlock)));
    if (mask != 0) return at + 2 * SearchBlock + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return size;
}

/// The 16-byte pattern of units of value `value` (below 0x100).
template <class Units>
inline __m128i UnitPattern(unsigned char value) {
  if constexpr (Units::Size == 1) {
    return _mm_set1_epi8(static_cast<char>(value));
  } else {
    // The unit as x86 loads it, a little-endian number.
    return _mm_set1_epi16(static_cast<short>(value << (8 * Units::Low)));
  }
}

/// The bytes of `block` that belong to a unit equal to `pattern`.
template <class Units>
inline __m128i UnitsEqual(__m128i block, __m128i pattern) {
  return Units::Size == 1 ? _mm_cmpeq_epi8(block, pattern) : _mm_cmpeq_epi16(block, pattern);
}
#endif

/// Where the first unit of value `value` (below 0x100) among `size` bytes of
/// whole units begins; `size` or more when there is none. Lines are short, so
/// a library search's start-up would cost more than the search: this one is
/// inlined.
template <class Units>
inline std::size_t FindUnit(const unsigned char* bytes, std::size_t size, unsigned char value) {
#if defined(PARAINDENT_SSE2_SEARCH)
  const __m128i pattern = UnitPattern<Units>(value);
  return FirstMarked(bytes, size, [pattern](__m128i block) {
    return _mm_movemask_epi8(UnitsEqual<Units>(block, pattern));
  });
#else
  if constexpr (Units::Size == 1) {
    const void* found = std::memchr(bytes, value, size);
    return found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes)
                 : size;
  } else {
    for (std::size_t at = 0; at < size; at += Units::Size) {
      if (Units::Is(bytes + at, value)) return at;
    }
    return size;
  }
#endif
}

/// FindUnit for either of two values: where the first unit of value `one`
/// or `other` begins; `size` or more when there is none.
template <class Units>
inline std::size_t FindEitherUnit(const unsigned char* bytes, std::size_t size, unsigned char one,
                                  unsigned char other) {
#if defined(PARAINDENT_SSE2_SEARCH)
  const __m128i first = UnitPattern<Units>(one), second = UnitPattern<Units>(other);
  return FirstMarked(bytes, size, [first, second](__m128i block) {
    return _mm_movemask_epi8(
        _mm_or_si128(UnitsEqual<Units>(block, first), UnitsEqual<Units>(block, second)));
  });
#else
  for (std::size_t at = 0; at < size; at += Units::Size) {
    if (Units::Is(bytes + at, one) || Units::Is(bytes + at, other)) return at;
  }
  return size;
#endif
}

#endif  // PARAINDENT_TEXTIO_UNITS_H_
