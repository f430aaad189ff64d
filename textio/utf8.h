#ifndef PARAINDENT_TEXTIO_UTF8_H_
#define PARAINDENT_TEXTIO_UTF8_H_

#include <array>
#include <cstddef>
#include <string>

// UTF-8, decoded in this one place, as the Unicode standard's table of
// well-formed byte sequences has it. Two forms:
// - strict: a character is well-formed or it is not; overlong forms,
//   surrogates, what lies past U+10FFFF and a sequence cut short are not.
//   Said of an ill-formed sequence: how far it goes before it goes wrong,
//   and whether it is only cut by the end of the bytes given.
// - lenient: as strict, but encoded surrogates are characters (they are how
//   an unpaired one travels in a name), and whatever is not one is U+FFFD
//   for its first byte alone, the next read from the byte after it.
// Header-only and constexpr: the detection's tables are built from it at
// compile time, and the loops that call it inline it.

/// What a lead byte says of the sequence it begins: its size in bytes (0
/// for a byte that begins none: a continuation byte alone, C0 and C1, which
/// could only begin an overlong form, and F5 to FF), and the range of the
/// byte after it. That range narrows after E0 and F0 (below are overlong
/// forms), ED (above are the surrogates) and F4 (above is past U+10FFFF);
/// every later byte is 80 to BF.
struct Utf8Lead {
  unsigned size = 0;
  unsigned char low = 0x80, high = 0xBF;
};

constexpr Utf8Lead Utf8LeadOf(unsigned char lead) {
  if (lead < 0x80) return {1};
  if (lead < 0xC2) return {};
  if (lead < 0xE0) return {2};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead < 0xF0) return {3};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead < 0xF4) return {4};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

enum class Utf8Status {
  kWellFormed,
  kIllFormed,
  kCut,  // a well-formed beginning, cut off by the end of the bytes given
};

/// One sequence read from the start of some bytes.
struct Utf8Sequence {
  Utf8Status status = Utf8Status::kIllFormed;
  /// Bytes read. Well-formed: the character's. Ill-formed, strict: from its
  /// start to where it goes wrong, at least 1 (what a decoder replaces with
  /// one U+FFFD); lenient: 1. Cut, strict: all the bytes given.
  std::size_t size = 1;
  /// The code point; U+FFFD for what is not one, in the lenient form.
  char32_t code = 0;
};

namespace utf8_internal {

/// Utf8LeadOf for every byte: one load where the decoders run.
inline constexpr std::array<Utf8Lead, 256> Leads = [] {
  std::array<Utf8Lead, 256> leads{};
  for (unsigned byte = 0; byte < 256; ++byte)
    leads[byte] = Utf8LeadOf(static_cast<unsigned char>(byte));
  return leads;
}();

template <bool kSurrogates>
constexpr Utf8Sequence Decode(const unsigned char* bytes, std::size_t size) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return {Utf8Status::kWellFormed, 1, lead};
  const Utf8Lead info = Leads[lead];
  if (info.size == 0) return {};
  unsigned char low = info.low, high = info.high;
  if (kSurrogates && lead == 0xED) high = 0xBF;
  char32_t code = lead & (0x7Fu >> info.size);
  for (std::size_t i = 1; i < info.size; ++i) {
    if (i == size) return {Utf8Status::kCut, i};
    const unsigned char byte = bytes[i];
    if (byte < low || byte > high) return {Utf8Status::kIllFormed, i};
    low = 0x80, high = 0xBF;
    code = code << 6 | (byte & 0x3Fu);
  }
  return {Utf8Status::kWellFormed, info.size, code};
}

}  // namespace utf8_internal

/// The strict reading of the sequence that starts at `bytes` (`size` of
/// them, at least 1).
constexpr Utf8Sequence DecodeUtf8Strict(const unsigned char* bytes, std::size_t size) {
  return utf8_internal::Decode<false>(bytes, size);
}

/// The lenient reading of the sequence that starts at `bytes` (`size` of
/// them, at least 1): a character, an encoded surrogate included, or U+FFFD
/// for one byte.
constexpr Utf8Sequence DecodeUtf8Lenient(const unsigned char* bytes, std::size_t size) {
  Utf8Sequence sequence = utf8_internal::Decode<true>(bytes, size);
  if (sequence.status != Utf8Status::kWellFormed) {
    sequence.size = 1;
    sequence.code = 0xFFFD;
  }
  return sequence;
}

/// Writes `code` (at most U+10FFFF; a surrogate is written as it is) as
/// UTF-8 at `out`, which has room for 4 bytes: the count written.
constexpr std::size_t EncodeUtf8(char32_t code, unsigned char* out) {
  if (code < 0x80) {
    out[0] = static_cast<unsigned char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | code >> 6);
    out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | code >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | code >> 18);
  out[1] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  return 4;
}

/// `code` as UTF-8, after what `out` holds.
inline void AppendUtf8(char32_t code, std::string* out) {
  unsigned char bytes[4];
  out->append(reinterpret_cast<const char*>(bytes), EncodeUtf8(code, bytes));
}

#endif  // PARAINDENT_TEXTIO_UTF8_H_
