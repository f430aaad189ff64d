#ifndef PARAINDENT_TEXTIO_UNITS_H_
#define PARAINDENT_TEXTIO_UNITS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  /// True when the unit at `at` has the value `value` (below 0x100).
  static bool Is(const unsigned char* at, unsigned char value) { return at[0] == value; }
  /// Stores `value` (below 0x100) as the unit at `at`.
  static void Put(unsigned char* at, unsigned char value) { at[0] = value; }
};

/// Units of two bytes, most significant first when `BigEndian`.
template <bool BigEndian>
struct WideUnits {
  static constexpr std::size_t Size = 2;
  /// Where a unit's low-order byte sits in memory.
  static constexpr std::size_t Low = BigEndian ? 1 : 0;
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

/// How far FindUnit may read past the `size` bytes it searches: the rest of
/// its last 16-byte block.
constexpr std::size_t FindUnitOverRead = 15;
static_assert(FindUnitOverRead <= ReadSlack);

/// Where the first unit of value `value` (below 0x100) among `size` bytes of
/// whole units begins; `size` or more when there is none. Lines are short, so
/// a library search's start-up would cost more than the search: this one is
/// inlined and looks at 16 bytes at a time, reading up to FindUnitOverRead
/// bytes past `size`. (Steps of 32 or 64 bytes cost more on the short lines
/// of dialogue: bench/README.md.)
template <class Units>
inline std::size_t FindUnit(const unsigned char* bytes, std::size_t size, unsigned char value) {
#if defined(__SSE2__)
  __m128i pattern;
  if constexpr (Units::Size == 1) {
    pattern = _mm_set1_epi8(static_cast<char>(value));
  } else {
    // The unit as x86 loads it, a little-endian number.
    pattern = _mm_set1_epi16(static_cast<short>(value << (8 * Units::Low)));
  }
  for (std::size_t at = 0; at < size; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    // A set bit: that byte belongs to a unit equal to `value`.
    const int mask = Units::Size == 1 ? _mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern))
                                      : _mm_movemask_epi8(_mm_cmpeq_epi16(block, pattern));
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return size;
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
#if defined(__SSE2__)
  __m128i first, second;
  if constexpr (Units::Size == 1) {
    first = _mm_set1_epi8(static_cast<char>(one));
    second = _mm_set1_epi8(static_cast<char>(other));
  } else {
    first = _mm_set1_epi16(static_cast<short>(one << (8 * Units::Low)));
    second = _mm_set1_epi16(static_cast<short>(other << (8 * Units::Low)));
  }
  for (std::size_t at = 0; at < size; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i equal =
        Units::Size == 1
            ? _mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, second))
            : _mm_or_si128(_mm_cmpeq_epi16(block, first), _mm_cmpeq_epi16(block, second));
    const int mask = _mm_movemask_epi8(equal);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return size;
#else
  for (std::size_t at = 0; at < size; at += Units::Size) {
    if (Units::Is(bytes + at, one) || Units::Is(bytes + at, other)) return at;
  }
  return size;
#endif
}

#endif  // PARAINDENT_TEXTIO_UNITS_H_
