/*
 * Converts text between Shift_JIS, EUC-JP, UTF-8 and UTF-16 in either byte order, reading the
 * legacy encodings through the generated tables and writing them through a paged reverse table.
 * DecodeCharacters turns bytes into char32_t values, and EncodeCharacters does the reverse. Each
 * stops at the first byte or character it cannot handle and reports how far it got. A character
 * cut off by the end of the bytes is held back, not refused, unless at_end says no more bytes will
 * come. TranscodeCharacters picks one template per pair of encodings. Its loop alternates between
 * a direct loop over one-look-up tables built on first use and a general step that reads and
 * writes one character through ReadOne and WriteOne.
 */
#include "textio/codec.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "textio/utf8.h"

namespace {

#include "textio/jis_codec_table.inc"

// The first byte of a two- or three-byte code picks a row and the following byte picks a cell,
// each counted as byte minus A1, so each of these tables holds 94 * 94 entries, as checked below.
constexpr std::size_t EucRows = 94;  // A1 to FE

/// Shift_JIS lead bytes: 81-9F and E0-FC; their row in SjisDouble.
constexpr int SjisLeadRow(unsigned lead) {
  // Lead 81 maps to row 0 and 9F maps to row 30 (0x1E).
  if (lead >= 0x81 && lead <= 0x9F) return static_cast<int>(lead - 0x81);
  // Lead E0 continues at row 31 and FC ends at row 59, which gives the 60 rows that SjisDouble is
  // checked against below.
  if (lead >= 0xE0 && lead <= 0xFC) return static_cast<int>(lead - 0xE0 + 0x1F);
  // Bytes 80, A0 to DF and FD to FF are single-byte codes (or none), which are looked up in
  // SjisSingle.
  return -1;
}
// Trail bytes run from 40 to FC, so each row has 189 cells, indexed by trail minus 0x40.
constexpr std::size_t SjisTrails = 0xFD - 0x40;
static_assert(std::size(SjisDouble) == 60 * SjisTrails);
static_assert(std::size(EucDouble) == EucRows * EucRows &&
              std::size(EucTriple) == EucRows * EucRows);
// One entry per high byte of a BMP code; each entry picks a block of 256 codes in SjisBlocks or
// EucBlocks.
static_assert(std::size(JisPages) == 256);

// Each character takes at least one byte, so `out` needs room for `size` values. A lead byte in
// the last position is held back when at_end is false, and that result is not marked ill_formed.
Decoded DecodeShiftJis(const unsigned char* bytes, std::size_t size, bool at_end, char32_t* out) {
  Decoded read;
  std::size_t at = 0, count = 0;
  while (at < size) {
    const unsigned lead = bytes[at];
    if (lead < 0x80) {
      out[count++] = lead;
      ++at;
      continue;
    }
    const int row = SjisLeadRow(lead);
    // A zero in SjisSingle means the byte is no character, and the loop stops there as ill-formed.
    if (row < 0) {
      const char32_t code = SjisSingle[lead - 0x80];
      if (code == 0) break;
      out[count++] = code;
      ++at;
      continue;
    }
    // When at_end is false, the lead byte is left unused so the caller can pass it again together
    // with its trail byte.
    if (at + 1 >= size) {
      if (at_end) break;
      read.used = at, read.count = count;
      return read;
    }
    const unsigned trail = bytes[at + 1];
    // For example, 81 40 gives row 0, cell 0, which is SjisDouble[0]. A trail outside 40 to FC
    // gives 0 and stops the loop.
    const char32_t code =
        trail >= 0x40 && trail <= 0xFC ? SjisDouble[row * SjisTrails + (trail - 0x40)] : 0;
    if (code == 0) break;
    out[count++] = code;
    at += 2;
  }
  read.used = at, read.count = count;
  // This is set only when the loop broke before the end; a held-back lead byte returns earlier
  // with the flag clear.
  read.ill_formed = at < size;
  return read;
}

bool IsEucByte(unsigned byte) { return byte >= 0xA1 && byte <= 0xFE; }

// Follows the same contract as DecodeShiftJis: the result gives the bytes used and characters
// read, a cut character is held back unless at_end is true, and ill_formed is set for bytes that
// are no character.
Decoded DecodeEucJp(const unsigned char* bytes, std::size_t size, bool at_end, char32_t* out) {
  Decoded read;
  std::size_t at = 0, count = 0;
  while (at < size) {
    const unsigned lead = bytes[at];
    if (lead < 0x80) {
      out[count++] = lead;
      ++at;
      continue;
    }
    // 8F starts a three-byte JIS X 0212 code, 8E starts a two-byte kana code, and A1 to FE starts
    // a two-byte code. Any other byte from 80 up stands alone and is looked up in EucSingle.
    const std::size_t need = lead == 0x8F ? 3 : lead == 0x8E || IsEucByte(lead) ? 2 : 1;
    if (at + need > size) {
      if (at_end) break;
      // Only a character cut by the end is held back: what its bytes so
      // far already refuse is ill-formed now.
      bool could_be = true;
      // For example, with at_end false, a trailing 8F A1 is held back because A1 could still
      // continue it, but 8F 41 is ill-formed at once.
      for (std::size_t i = at + 1; i < size; ++i) could_be &= IsEucByte(bytes[i]);
      if (!could_be) break;
      read.used = at, read.count = count;
      return read;
    }
    char32_t code = 0;
    if (need == 1) {
      code = EucSingle[lead - 0x80];
    } else if (lead == 0x8E) {
      if (IsEucByte(bytes[at + 1])) code = EucKana[bytes[at + 1] - 0xA1];
    } else if (lead == 0x8F) {
      if (IsEucByte(bytes[at + 1]) && IsEucByte(bytes[at + 2]))
        code = EucTriple[(bytes[at + 1] - 0xA1) * EucRows + (bytes[at + 2] - 0xA1)];
    } else if (IsEucByte(bytes[at + 1])) {
      // For example, A4 A2 gives row 3, cell 1, which is EucDouble[3 * 94 + 1] = EucDouble[283].
      code = EucDouble[(lead - 0xA1) * EucRows + (bytes[at + 1] - 0xA1)];
    }
    if (code == 0) break;
    out[count++] = code;
    at += need;
  }
  read.used = at, read.count = count;
  read.ill_formed = at < size;
  return read;
}

// DecodeUtf8Strict decides every multi-byte sequence. A cut sequence is held back only when at_end
// is false; with at_end true it counts as not well-formed and ends the loop as ill-formed.
Decoded DecodeUtf8(const unsigned char* bytes, std::size_t size, bool at_end, char32_t* out) {
  Decoded read;
  std::size_t at = 0, count = 0;
  while (at < size) {
    if (bytes[at] < 0x80) {
      out[count++] = bytes[at++];
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8Strict(bytes + at, size - at);
    if (sequence.status == Utf8Status::kCut && !at_end) {
      read.used = at, read.count = count;
      return read;
    }
    if (sequence.status != Utf8Status::kWellFormed) break;
    out[count++] = sequence.code;
    at += sequence.size;
  }
  read.used = at, read.count = count;
  read.ill_formed = at < size;
  return read;
}

// BigEndian picks the byte order of each 16-bit unit. Each character takes two or four bytes, and
// a cut unit or a cut surrogate pair is held back when at_end is false.
template <bool BigEndian>
Decoded DecodeUtf16(const unsigned char* bytes, std::size_t size, bool at_end, char32_t* out) {
  // For example, the bytes 41 00 read as 0x0041 in little-endian order and as 0x4100 in big-endian
  // order.
  const auto unit = [bytes](std::size_t at) -> char32_t {
    return BigEndian ? bytes[at] << 8 | bytes[at + 1] : bytes[at + 1] << 8 | bytes[at];
  };
  Decoded read;
  std::size_t at = 0, count = 0;
  while (at < size) {
    if (at + 2 > size) {
      if (at_end) break;
      read.used = at, read.count = count;
      return read;
    }
    const char32_t first = unit(at);
    if (first < 0xD800 || first > 0xDFFF) {
      out[count++] = first;
      at += 2;
      continue;
    }
    if (first > 0xDBFF) break;  // a low surrogate alone
    // A high surrogate needs the following unit, so it is held back until four bytes are at hand.
    if (at + 4 > size) {
      if (at_end) break;
      read.used = at, read.count = count;
      return read;
    }
    const char32_t second = unit(at + 2);
    if (second < 0xDC00 || second > 0xDFFF) break;
    // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    out[count++] = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    at += 4;
  }
  read.used = at, read.count = count;
  read.ill_formed = at < size;
  return read;
}

/// A character's code in the tables' packed form (make_jis_codec.py), 0 for
/// none.
inline std::uint16_t JisCode(const std::uint16_t* blocks, char32_t code) {
  // Codes beyond the BMP have no form here. Otherwise JisPages maps the high byte to a block, and
  // the low byte indexes within that block.
  if (code > 0xFFFF) return 0;
  return blocks[JisPages[code >> 8] * 256u + (code & 0xFF)];
}

bool IsSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

/// One character read or written in one encoding, inline in the loop that
/// transcodes: its size; 0 for bytes that are no character (or a character
/// with no form); CutShort for a character cut by the end of the bytes.
constexpr std::size_t CutShort = ~std::size_t{0};

// This is computed at compile time, so ReadOne gets a lead byte's row, or -1, from one look-up
// instead of two range tests.
constexpr std::array<std::int8_t, 256> SjisRows = [] {
  std::array<std::int8_t, 256> rows{};
  for (unsigned lead = 0; lead < 256; ++lead)
    rows[lead] = static_cast<std::int8_t>(SjisLeadRow(lead));
  return rows;
}();

// Reads one character at `p`, where `left` is at least 1. It ignores at_end and leaves that choice
// to the caller through CutShort.
template <Encoding E>
[[gnu::always_inline]] inline std::size_t ReadOne(const unsigned char* p, std::size_t left,
                                                  char32_t* code) {
  if constexpr (E == Encoding::kShiftJis) {
    const unsigned lead = p[0];
    if (lead < 0x80) return *code = lead, 1;
    const int row = SjisRows[lead];
    if (row < 0) return (*code = SjisSingle[lead - 0x80]) != 0 ? 1 : 0;
    if (left < 2) return CutShort;
    // The unsigned subtraction wraps any byte below 0x40 to a huge value, so one compare rejects
    // both ends. For example, 3F becomes 0xFFFFFFFF and FD becomes 189.
    const unsigned trail = p[1] - 0x40u;
    if (trail >= SjisTrails) return 0;
    return (*code = SjisDouble[row * SjisTrails + trail]) != 0 ? 2 : 0;
  } else if constexpr (E == Encoding::kEucJp) {
    const unsigned lead = p[0];
    if (lead < 0x80) return *code = lead, 1;
    const std::size_t need = lead == 0x8F ? 3 : lead == 0x8E || IsEucByte(lead) ? 2 : 1;
    // Uses the same rule as DecodeEucJp: a cut code is reported as CutShort only while every byte
    // present so far could still continue it.
    if (need > left) {
      for (std::size_t i = 1; i < left; ++i) {
        if (!IsEucByte(p[i])) return 0;
      }
      return CutShort;
    }
    char32_t found = 0;
    if (need == 1) {
      found = EucSingle[lead - 0x80];
    } else if (lead == 0x8E) {
      if (IsEucByte(p[1])) found = EucKana[p[1] - 0xA1];
    } else if (lead == 0x8F) {
      if (IsEucByte(p[1]) && IsEucByte(p[2]))
        found = EucTriple[(p[1] - 0xA1) * EucRows + (p[2] - 0xA1)];
    } else if (IsEucByte(p[1])) {
      found = EucDouble[(lead - 0xA1) * EucRows + (p[1] - 0xA1)];
    }
    *code = found;
    return found != 0 ? need : 0;
  } else if constexpr (E == Encoding::kUtf8) {
    const unsigned lead = p[0];
    if (lead < 0x80) return *code = lead, 1;
    // Three bytes, the kana and kanji: past E0 (whose overlong forms) and
    // ED (whose surrogates) the strict reading below looks at.
    if (left >= 3 && (lead & 0xF0) == 0xE0 && lead != 0xE0 && lead != 0xED &&
        ((p[1] & 0xC0) | (p[2] & 0xC0) << 8) == 0x8080) {
      *code = (lead & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
      // For example, E3 81 82 gives 3 << 12 | 1 << 6 | 2 = 0x3042.
      return 3;
    }
    const Utf8Sequence sequence = DecodeUtf8Strict(p, left);
    if (sequence.status == Utf8Status::kCut) return CutShort;
    if (sequence.status != Utf8Status::kWellFormed) return 0;
    *code = sequence.code;
    return sequence.size;
  } else {
    constexpr bool big = E == Encoding::kUtf16Be;
    const auto unit = [p](std::size_t at) -> char32_t {
      return big ? p[at] << 8 | p[at + 1] : p[at + 1] << 8 | p[at];
    };
    if (left < 2) return CutShort;
    const char32_t first = unit(0);
    if (first < 0xD800 || first > 0xDFFF) return *code = first, 2;
    if (first > 0xDBFF) return 0;
    if (left < 4) return CutShort;
    const char32_t second = unit(2);
    if (second < 0xDC00 || second > 0xDFFF) return 0;
    *code = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    return 4;
  }
}

// Writes one character at `out` and returns its size, or 0 when it has no form. In the legacy
// encodings and UTF-8, NUL also has no form.
template <Encoding E>
[[gnu::always_inline]] inline std::size_t WriteOne(char32_t code, unsigned char* out) {
  if constexpr (E == Encoding::kShiftJis || E == Encoding::kEucJp) {
    if (code < 0x80) return code != 0 ? (out[0] = static_cast<unsigned char>(code), 1) : 0;
    // In the packed form, values below 0x100 are a single byte. For EUC-JP, values below 0x8000
    // are a JIS X 0212 row and cell with their high bits clear. Anything else is the two bytes
    // themselves, high byte first.
    const unsigned packed = JisCode(E == Encoding::kShiftJis ? SjisBlocks : EucBlocks, code);
    if (packed == 0) return 0;
    if (packed < 0x100) return out[0] = static_cast<unsigned char>(packed), 1;
    if (E == Encoding::kEucJp && packed < 0x8000) {
      // JIS X 0212, after 8F.
      out[0] = 0x8F;
      // For example, packed 0x2237 is written as 8F A2 B7.
      out[1] = static_cast<unsigned char>((packed >> 8) | 0x80);
      out[2] = static_cast<unsigned char>(packed | 0x80);
      return 3;
    }
    out[0] = static_cast<unsigned char>(packed >> 8);
    out[1] = static_cast<unsigned char>(packed);
    return 2;
  } else if constexpr (E == Encoding::kUtf8) {
    if (code < 0x80) return code != 0 ? (out[0] = static_cast<unsigned char>(code), 1) : 0;
    if (IsSurrogate(code) || code > 0x10FFFF) return 0;
    return EncodeUtf8(code, out);
  } else {
    constexpr bool big = E == Encoding::kUtf16Be;
    const auto put = [out](std::size_t at, char32_t unit) {
      out[at + (big ? 0 : 1)] = static_cast<unsigned char>(unit >> 8);
      out[at + (big ? 1 : 0)] = static_cast<unsigned char>(unit);
    };
    if (IsSurrogate(code) || code > 0x10FFFF) return 0;
    if (code < 0x10000) return put(0, code), 2;
    // For example, 0x1F600 gives 0xF600 >> 10 = 0x3D, so D83D, then 0xF600 & 0x3FF = 0x200, so
    // DE00.
    put(0, 0xD800 + ((code - 0x10000) >> 10));
    put(2, 0xDC00 + ((code - 0x10000) & 0x3FF));
    return 4;
  }
}

// For the copies most often asked for, tables that take a character in one
// look-up, made from the tables above on their first use: the pairs of bytes
// of Shift_JIS and EUC-JP as UTF-8, looked up by the pair itself (a lead byte
// from 80 on), each pair's character in UTF-8 in its low three bytes, in
// order, and their count in its high byte, 0 for a pair that is no character
// of two bytes; and each character of the Basic Multilingual Plane in
// Shift_JIS and EUC-JP, looked up by itself, as the blocks above pack it.
std::uint32_t PackedUtf8(char32_t code) {
  // NUL packs to 0, the value meaning no character, so a pair that decodes to NUL is left to the
  // general loop. For example, U+3042 packs as E3 81 82 with size 3, which is 0x038281E3.
  if (code == 0) return 0;
  unsigned char bytes[4];
  const std::size_t size = EncodeUtf8(code, bytes);
  std::uint32_t packed = static_cast<std::uint32_t>(size) << 24;
  for (std::size_t i = 0; i < size; ++i) packed |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return packed;
}

/// The table of pairs for `E` into UTF-8 (128 KiB), made on its first use.
template <Encoding E>
const std::uint32_t* PairsAsUtf8() {
  // The function-local static is built once, even when several threads make the first call. The
  // table is indexed by (lead - 0x80) << 8 | trail, which gives 128 * 256 entries.
  static const std::uint32_t* const pairs = [] {
    auto* made = new std::uint32_t[0x8000]();
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
      for (unsigned trail = 0; trail < 0x100; ++trail) {
        std::uint32_t& packed = made[(lead - 0x80) << 8 | trail];
        // For EUC-JP, pairs led by 8F and single-byte codes stay 0, as do Shift_JIS single bytes,
        // so the direct loop leaves all of them to the general loop.
        if (E == Encoding::kShiftJis) {
          const int row = SjisLeadRow(lead);
          if (row >= 0 && trail >= 0x40 && trail - 0x40 < SjisTrails)
            packed = PackedUtf8(SjisDouble[row * SjisTrails + (trail - 0x40)]);
        } else if (lead == 0x8E && IsEucByte(trail)) {
          packed = PackedUtf8(EucKana[trail - 0xA1]);
        } else if (IsEucByte(lead) && IsEucByte(trail)) {
          packed = PackedUtf8(EucDouble[(lead - 0xA1) * EucRows + (trail - 0xA1)]);
        }
      }
    }
    return made;
  }();
  return pairs;
}

/// The table of the Basic Multilingual Plane's characters in `E` (128 KiB),
/// packed as the blocks are, made on its first use.
template <Encoding E>
const std::uint16_t* CharactersIn() {
  // Every BMP code gets an entry, and a zero entry means the character has no form in `E`.
  static const std::uint16_t* const codes = [] {
    auto* made = new std::uint16_t[0x10000];
    for (char32_t code = 0; code < 0x10000; ++code)
      made[code] = JisCode(E == Encoding::kShiftJis ? SjisBlocks : EucBlocks, code);
    return made;
  }();
  return codes;
}

/// Writes `packed` (a character of the Basic Multilingual Plane past ASCII,
/// as CharactersIn packs it for `E`) at `out`: its size.
template <Encoding E>
[[gnu::always_inline]] inline std::size_t WritePacked(unsigned packed, unsigned char* out) {
  // The caller passes a nonzero `packed`. It is written as WriteOne writes it, so both paths
  // produce the same bytes.
  if (packed < 0x100) return out[0] = static_cast<unsigned char>(packed), 1;
  if (E == Encoding::kEucJp && packed < 0x8000) {
    out[0] = 0x8F;
    out[1] = static_cast<unsigned char>((packed >> 8) | 0x80);
    out[2] = static_cast<unsigned char>(packed | 0x80);
    return 3;
  }
  out[0] = static_cast<unsigned char>(packed >> 8);
  out[1] = static_cast<unsigned char>(packed);
  return 2;
}

/// The loop for the pairs the tables above make direct, run while whole
/// characters are at hand; it leaves what it cannot settle (a rarer form,
/// or bytes that may be none) to the general one, at `*at`.
template <Encoding From, Encoding To>
[[gnu::always_inline]] inline void TranscodeDirect(const unsigned char* __restrict bytes,
                                                   std::size_t size, unsigned char* __restrict out,
                                                   std::size_t* at_, std::size_t* written_,
                                                   std::size_t* count_) {
  // Only the four pairs between a legacy encoding and UTF-8 have a direct loop. For any other pair
  // this does nothing and leaves `*at_` unchanged.
  constexpr bool legacy_to_utf8 =
      (From == Encoding::kShiftJis || From == Encoding::kEucJp) && To == Encoding::kUtf8;
  constexpr bool utf8_to_legacy =
      From == Encoding::kUtf8 && (To == Encoding::kShiftJis || To == Encoding::kEucJp);
  if constexpr (legacy_to_utf8 || utf8_to_legacy) {
    std::size_t at = *at_, written = *written_, count = *count_;
    if constexpr (legacy_to_utf8) {
      const std::uint32_t* const table = PairsAsUtf8<From>();
      // Two bytes must be present so that bytes[at + 1] stays in bounds. A final lone byte, even
      // an ASCII one, is left to the general loop.
      while (at + 1 < size) {
        const unsigned lead = bytes[at];
        if (lead < 0x80) {
          out[written++] = static_cast<unsigned char>(lead);
          ++at, ++count;
          continue;
        }
        const std::uint32_t packed = table[(lead - 0x80) << 8 | bytes[at + 1]];
        // A zero entry covers a single-byte code, an EUC-JP 8F code, a pair that is no character
        // and a pair that decodes to NUL; the general loop settles each of these.
        if (packed == 0) break;
        __builtin_memcpy(out + written, &packed, 4);  // the count's byte is written over next
        written += packed >> 24;
        at += 2, ++count;
      }
    } else {
      const std::uint16_t* const table = CharactersIn<To>();
      while (at + 2 < size) {
        const unsigned lead = bytes[at];
        if (lead < 0x80) {
          out[written++] = static_cast<unsigned char>(lead);
          ++at, ++count;
          continue;
        }
        // Three bytes past E0's overlong forms and ED's surrogates.
        const unsigned second = bytes[at + 1], third = bytes[at + 2];
        // Only three-byte sequences led by E1 to EC or EE to EF are taken. Two- and four-byte
        // sequences, and any bad bytes, go to the general loop.
        if ((lead & 0xF0) != 0xE0 || lead == 0xE0 || lead == 0xED ||
            ((second & 0xC0) | (third & 0xC0) << 8) != 0x8080)
          break;
        const unsigned packed = table[(lead & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F)];
        // A character with no form stops the loop here, so the general loop can report it as
        // no_form.
        if (packed == 0) break;
        written += WritePacked<To>(packed, out + written);
        at += 3, ++count;
      }
    }
    *at_ = at, *written_ = written, *count_ = count;
  }
}

// Passes at, written and count back and forth between the direct loop and the general step. When
// it stops early, `used` is the offset of the character that could not be handled.
template <Encoding From, Encoding To>
Transcoded Transcode(const unsigned char* __restrict bytes, std::size_t size, bool at_end,
                     unsigned char* __restrict out) {
  // ASCII is itself in every encoding but UTF-16: a byte in, the byte out.
  constexpr bool ascii_as_is = From != Encoding::kUtf16Le && From != Encoding::kUtf16Be &&
                               To != Encoding::kUtf16Le && To != Encoding::kUtf16Be;
  Transcoded done;
  std::size_t at = 0, written = 0, count = 0;
  while (at < size) {
    TranscodeDirect<From, To>(bytes, size, out, &at, &written, &count);
    if (at == size) break;
    // One character the general way, then the direct loop again.
    if constexpr (ascii_as_is) {
      if (bytes[at] < 0x80) {
        out[written++] = bytes[at++];
        ++count;
        continue;
      }
    }
    char32_t code;
    const std::size_t read = ReadOne<From>(bytes + at, size - at, &code);
    if (read == CutShort) {
      // A cut character is left unused and is marked ill-formed only when at_end is true, so the
      // caller can pass it again with more bytes.
      done.ill_formed = at_end;
      break;
    }
    if (read == 0) {
      done.ill_formed = true;
      break;
    }
    const std::size_t wrote = WriteOne<To>(code, out + written);
    // Reports the character itself, and `used` points at its first byte, so the caller knows which
    // character had no form.
    if (wrote == 0) {
      done.no_form = true;
      done.code = code;
      break;
    }
    written += wrote;
    at += read;
    ++count;
  }
  done.used = at;
  done.size = written;
  done.count = count;
  return done;
}

template <Encoding From>
Transcoded TranscodeFrom(Encoding to, const unsigned char* bytes, std::size_t size, bool at_end,
                         unsigned char* out) {
  // Together with TranscodeCharacters, this switch selects one of 25 instantiations of Transcode.
  switch (to) {
    case Encoding::kShiftJis:
      return Transcode<From, Encoding::kShiftJis>(bytes, size, at_end, out);
    case Encoding::kEucJp:
      return Transcode<From, Encoding::kEucJp>(bytes, size, at_end, out);
    case Encoding::kUtf8:
      return Transcode<From, Encoding::kUtf8>(bytes, size, at_end, out);
    case Encoding::kUtf16Le:
      return Transcode<From, Encoding::kUtf16Le>(bytes, size, at_end, out);
    case Encoding::kUtf16Be:
      return Transcode<From, Encoding::kUtf16Be>(bytes, size, at_end, out);
  }
  // Reached only for a value outside the listed encodings, and it returns an empty result.
  return {};
}

}  // namespace

Transcoded TranscodeCharacters(Encoding from, Encoding to, const unsigned char* bytes,
                               std::size_t size, bool at_end, unsigned char* out) {
  switch (from) {
    case Encoding::kShiftJis:
      return TranscodeFrom<Encoding::kShiftJis>(to, bytes, size, at_end, out);
    case Encoding::kEucJp:
      return TranscodeFrom<Encoding::kEucJp>(to, bytes, size, at_end, out);
    case Encoding::kUtf8:
      return TranscodeFrom<Encoding::kUtf8>(to, bytes, size, at_end, out);
    case Encoding::kUtf16Le:
      return TranscodeFrom<Encoding::kUtf16Le>(to, bytes, size, at_end, out);
    case Encoding::kUtf16Be:
      return TranscodeFrom<Encoding::kUtf16Be>(to, bytes, size, at_end, out);
  }
  return {};
}

Decoded DecodeCharacters(Encoding encoding, const unsigned char* bytes, std::size_t size,
                         bool at_end, char32_t* out) {
  switch (encoding) {
    case Encoding::kShiftJis:
      return DecodeShiftJis(bytes, size, at_end, out);
    case Encoding::kEucJp:
      return DecodeEucJp(bytes, size, at_end, out);
    case Encoding::kUtf8:
      return DecodeUtf8(bytes, size, at_end, out);
    case Encoding::kUtf16Le:
      return DecodeUtf16<false>(bytes, size, at_end, out);
    case Encoding::kUtf16Be:
      return DecodeUtf16<true>(bytes, size, at_end, out);
  }
  return {};
}

// Stops at the first character with no form, so `i` is the count of characters written and `at` is
// their size in bytes. In the legacy encodings and UTF-8, NUL stops the loop, but UTF-16 writes it
// as two zero bytes.
Encoded EncodeCharacters(Encoding encoding, const char32_t* characters, std::size_t count,
                         unsigned char* out) {
  std::size_t i = 0, at = 0;
  switch (encoding) {
    case Encoding::kShiftJis:
      for (; i < count; ++i) {
        const char32_t code = characters[i];
        if (code < 0x80) {
          if (code == 0) break;
          out[at++] = static_cast<unsigned char>(code);
          continue;
        }
        const unsigned packed = JisCode(SjisBlocks, code);
        if (packed == 0) break;
        // A packed value up to FF is a single byte; above that, the high byte comes first.
        if (packed > 0xFF) out[at++] = static_cast<unsigned char>(packed >> 8);
        out[at++] = static_cast<unsigned char>(packed);
      }
      break;
    case Encoding::kEucJp:
      for (; i < count; ++i) {
        const char32_t code = characters[i];
        if (code < 0x80) {
          if (code == 0) break;
          out[at++] = static_cast<unsigned char>(code);
          continue;
        }
        const unsigned packed = JisCode(EucBlocks, code);
        if (packed == 0) break;
        // A packed value from 0x100 to 0x7FFF is a JIS X 0212 code, written after 8F with the high
        // bit set on both bytes.
        if (packed < 0x8000 && packed > 0xFF) {
          // JIS X 0212, after 8F.
          out[at++] = 0x8F;
          out[at++] = static_cast<unsigned char>((packed >> 8) | 0x80);
          out[at++] = static_cast<unsigned char>(packed | 0x80);
          continue;
        }
        if (packed > 0xFF) out[at++] = static_cast<unsigned char>(packed >> 8);
        out[at++] = static_cast<unsigned char>(packed);
      }
      break;
    case Encoding::kUtf8:
      for (; i < count; ++i) {
        const char32_t code = characters[i];
        if (code < 0x80) {
          if (code == 0) break;
          out[at++] = static_cast<unsigned char>(code);
          continue;
        }
        if (IsSurrogate(code) || code > 0x10FFFF) break;
        at += EncodeUtf8(code, out + at);
      }
      break;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
      const bool big = encoding == Encoding::kUtf16Be;
      const auto put = [&](char32_t unit) {
        out[at + (big ? 0 : 1)] = static_cast<unsigned char>(unit >> 8);
        out[at + (big ? 1 : 0)] = static_cast<unsigned char>(unit);
        at += 2;
      };
      for (; i < count; ++i) {
        const char32_t code = characters[i];
        if (IsSurrogate(code) || code > 0x10FFFF) break;
        if (code < 0x10000) {
          put(code);
        } else {
          put(0xD800 + ((code - 0x10000) >> 10));
          put(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
      }
      break;
    }
  }
  return Encoded{at, i};
}

// True only when EncodeCharacters writes `code`, so NUL has no form in any encoding but UTF-16.
bool HasForm(Encoding encoding, char32_t code) {
  unsigned char bytes[MaxCharacterSize];
  return EncodeCharacters(encoding, &code, 1, bytes).count == 1;
}
