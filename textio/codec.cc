#include "textio/codec.h"

#include <cstdint>

#include "textio/utf8.h"

namespace {

#include "textio/jis_codec_table.inc"

constexpr std::size_t EucRows = 94;  // A1 to FE

/// Shift_JIS lead bytes: 81-9F and E0-FC; their row in SjisDouble.
constexpr int SjisLeadRow(unsigned lead) {
  if (lead >= 0x81 && lead <= 0x9F) return static_cast<int>(lead - 0x81);
  if (lead >= 0xE0 && lead <= 0xFC) return static_cast<int>(lead - 0xE0 + 0x1F);
  return -1;
}
constexpr std::size_t SjisTrails = 0xFD - 0x40;
static_assert(std::size(SjisDouble) == 60 * SjisTrails);
static_assert(std::size(EucDouble) == EucRows * EucRows &&
              std::size(EucTriple) == EucRows * EucRows);
static_assert(std::size(JisPages) == 256);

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
    if (row < 0) {
      const char32_t code = SjisSingle[lead - 0x80];
      if (code == 0) break;
      out[count++] = code;
      ++at;
      continue;
    }
    if (at + 1 >= size) {
      if (at_end) break;
      read.used = at, read.count = count;
      return read;
    }
    const unsigned trail = bytes[at + 1];
    const char32_t code =
        trail >= 0x40 && trail <= 0xFC ? SjisDouble[row * SjisTrails + (trail - 0x40)] : 0;
    if (code == 0) break;
    out[count++] = code;
    at += 2;
  }
  read.used = at, read.count = count;
  read.ill_formed = at < size;
  return read;
}

bool IsEucByte(unsigned byte) { return byte >= 0xA1 && byte <= 0xFE; }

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
    const std::size_t need = lead == 0x8F ? 3 : lead == 0x8E || IsEucByte(lead) ? 2 : 1;
    if (at + need > size) {
      if (at_end) break;
      // Only a character cut by the end is held back: what its bytes so
      // far already refuse is ill-formed now.
      bool could_be = true;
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

template <bool BigEndian>
Decoded DecodeUtf16(const unsigned char* bytes, std::size_t size, bool at_end, char32_t* out) {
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
    if (at + 4 > size) {
      if (at_end) break;
      read.used = at, read.count = count;
      return read;
    }
    const char32_t second = unit(at + 2);
    if (second < 0xDC00 || second > 0xDFFF) break;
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
  if (code > 0xFFFF) return 0;
  return blocks[JisPages[code >> 8] * 256u + (code & 0xFF)];
}

bool IsSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

}  // namespace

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

Encoded EncodeCharacters(Encoding encoding, const char32_t* characters, std::size_t count,
                         unsigned char* out) {
  std::size_t i = 0, at = 0;
  switch (encoding) {
    case Encoding::kShiftJis:
      for (; i < count; ++i) {
        const char32_t code = characters[i];
        if (code < 0x80) {
          out[at++] = static_cast<unsigned char>(code);
          continue;
        }
        const unsigned packed = JisCode(SjisBlocks, code);
        if (packed == 0) break;
        if (packed > 0xFF) out[at++] = static_cast<unsigned char>(packed >> 8);
        out[at++] = static_cast<unsigned char>(packed);
      }
      break;
    case Encoding::kEucJp:
      for (; i < count; ++i) {
        const char32_t code = characters[i];
        if (code < 0x80) {
          out[at++] = static_cast<unsigned char>(code);
          continue;
        }
        const unsigned packed = JisCode(EucBlocks, code);
        if (packed == 0) break;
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

bool HasForm(Encoding encoding, char32_t code) {
  unsigned char bytes[MaxCharacterSize];
  return EncodeCharacters(encoding, &code, 1, bytes).count == 1;
}
