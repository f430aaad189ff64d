/*
 * Builds seeded pseudo-random text shaped like a Japanese manuscript in any of five encodings, for
 * tests. AppendManuscript draws each line's kind and length from one xorshift stream. It writes
 * corner brackets, the ideographic space and CR LF through AppendCode, and body characters through
 * AppendCharacter. Both fall back to AppendUnicode for UTF-8 and UTF-16. Every draw comes from
 * that one stream in a fixed order, so the same seed, size, encoding and shape give the same
 * bytes, and reordering any draw changes all the text after it.
 */
#include "tests/manuscript.h"

namespace {

/// A small, fast generator; the text only has to look varied, not be random.
struct Random {
  // Must never be zero: the shifts and xors of zero give zero forever.
  std::uint32_t state;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // n must be nonzero; the small modulo bias does not matter here.
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }
};

// Callers pass only ASCII or codes from 0x3000 up, so no two-byte UTF-8 form is needed.
void AppendUnicode(std::uint32_t code, Encoding encoding, std::string* out) {
  // One 16-bit unit, high byte first for UTF-16 BE and low byte first for LE.
  auto put16 = [&](std::uint32_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out->push_back(encoding == Encoding::kUtf16Be ? high : low);
    out->push_back(encoding == Encoding::kUtf16Be ? low : high);
  };
  if (encoding == Encoding::kUtf8) {
    if (code < 0x80) {
      out->push_back(static_cast<char>(code));
    } else if (code < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | code >> 12));
      out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | code >> 18));
      out->push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  } else if (code < 0x10000) {
    put16(code);
  } else {
    // For example, 0x20000 less 0x10000 is 0x10000, giving the high unit 0xD840 and the low unit
    // 0xDC00.
    put16(0xD800 + ((code - 0x10000) >> 10));
    put16(0xDC00 + ((code - 0x10000) & 0x3FF));
  }
}

void AppendCharacter(Random* random, Encoding encoding, std::string* out) {
  // Percentages by category: 55 hiragana, 35 kanji, 5 katakana and 5 punctuation; in Unicode, one
  // of the kanji 35 goes beyond the first plane.
  const std::uint32_t kind = random->Below(100);
  if (encoding == Encoding::kShiftJis) {
    if (kind < 55) {  // hiragana
      out->push_back('\x82');
      out->push_back(static_cast<char>(0x9F + random->Below(0xF1 - 0x9F + 1)));
    } else if (kind < 90) {  // kanji of the first level
      // Lead bytes 0x88 to 0x97, because Below excludes its bound.
      out->push_back(static_cast<char>(0x88 + random->Below(0x98 - 0x88)));
      unsigned trail = 0x40 + random->Below(0xFC - 0x40 + 1);
      // 0x7F is no Shift_JIS trail byte, so it is moved to 0x80.
      if (trail == 0x7F) trail = 0x80;
      out->push_back(static_cast<char>(trail));
    } else if (kind < 95) {  // katakana, whose trail bytes include 0x5C
      out->push_back('\x83');
      out->push_back(static_cast<char>(0x40 + random->Below(0x96 - 0x40 + 1)));
    } else {  // the ideographic comma and full stop
      out->push_back('\x81');
      out->push_back(random->Below(2) ? '\x41' : '\x42');
    }
    return;
  }
  if (encoding == Encoding::kEucJp) {
    if (kind < 55) {  // hiragana
      out->push_back('\xA4');
      out->push_back(static_cast<char>(0xA1 + random->Below(0xF3 - 0xA1 + 1)));
    } else if (kind < 90) {  // kanji of the first level
      // Lead bytes 0xB0 to 0xCE and trail bytes 0xA1 to 0xFE.
      out->push_back(static_cast<char>(0xB0 + random->Below(0xCF - 0xB0)));
      out->push_back(static_cast<char>(0xA1 + random->Below(0xFE - 0xA1 + 1)));
    } else if (kind < 95) {  // katakana
      out->push_back('\xA5');
      out->push_back(static_cast<char>(0xA1 + random->Below(0xF6 - 0xA1 + 1)));
    } else {
      out->push_back('\xA1');
      out->push_back(random->Below(2) ? '\xA2' : '\xA3');
    }
    return;
  }
  std::uint32_t code;
  if (kind < 55) {
    code = 0x3041 + random->Below(0x3093 - 0x3041 + 1);  // hiragana
  } else if (kind < 89) {
    code = 0x4E00 + random->Below(0x9FA0 - 0x4E00);  // unified ideographs
  } else if (kind < 90) {
    code = 0x20000 + random->Below(0xA6D0);  // beyond the first plane
  } else if (kind < 95) {
    code = 0x30A1 + random->Below(0x30F6 - 0x30A1 + 1);  // katakana
  } else {
    code = random->Below(2) ? 0x3001 : 0x3002;  // the ideographic comma and full stop
  }
  AppendUnicode(code, encoding, out);
}

// In Shift_JIS and EUC-JP, only the ideographic space and the two corner brackets are mapped; any
// other code is written as its low byte, so only ASCII belongs there.
void AppendCode(std::uint32_t code, Encoding encoding, std::string* out) {
  if (encoding == Encoding::kShiftJis || encoding == Encoding::kEucJp) {
    const bool sjis = encoding == Encoding::kShiftJis;
    switch (code) {
      case 0x3000:
        out->append(sjis ? "\x81\x40" : "\xA1\xA1");
        return;
      case 0x300C:
        out->append(sjis ? "\x81\x75" : "\xA1\xD6");
        return;
      case 0x300D:
        out->append(sjis ? "\x81\x76" : "\xA1\xD7");
        return;
      default:
        out->push_back(static_cast<char>(code));
        return;
    }
  }
  AppendUnicode(code, encoding, out);
}

}  // namespace

void AppendManuscript(std::size_t size, std::uint32_t seed, std::string* out, Encoding encoding,
                      Shape shape) {
  // Seed 0 becomes 1, since the generator would stay at zero.
  Random random{seed ? seed : 1};
  const bool short_lines = shape == Shape::kDialogue;
  // The goal counts from out's size at entry, so a mark already in out is not counted. Size is
  // checked per line, so the last line can overshoot.
  const std::size_t goal = out->size() + size;
  while (out->size() < goal) {
    const std::uint32_t roll = random.Below(1000);
    if (roll < 60) {
      AppendCode('\r', encoding, out);  // an empty line between scenes
      AppendCode('\n', encoding, out);
      continue;
    }
    // Characters in the line: 18 to 30 (11 to 27 in short lines), now and
    // then several hundred, and rarely more than a piece holds.
    std::size_t characters = short_lines ? 11 + random.Below(17) : 18 + random.Below(13);
    if (shape == Shape::kLong) {
      // Paragraphs as whole lines, and a dialogue line now and then.
      characters = 100 + random.Below(1901);
      // Rolls 60 to 159 are a tenth of the 1000, and they become dialogue; rolls below 60 were
      // already empty lines.
      if (roll < 160) {
        AppendCode(0x300C, encoding, out);
        // Starting at 2 counts both brackets in the line's characters.
        for (std::size_t i = 2; i < characters; ++i) AppendCharacter(&random, encoding, out);
        AppendCode(0x300D, encoding, out);
      } else {
        for (std::size_t i = 0; i < characters; ++i) AppendCharacter(&random, encoding, out);
      }
      AppendCode('\r', encoding, out);
      AppendCode('\n', encoding, out);
      continue;
    }
    // Rolls 60 to 69 give long lines, 70 and 71 longer ones, and roll 72 gives a line of 600 to
    // 1999 characters only in dialogue shape.
    if (roll < 70) {
      characters = short_lines ? 40 + random.Below(60) : 100 + random.Below(300);
    } else if (roll < 72) {
      characters = short_lines ? 60 + random.Below(40) : 600 + random.Below(1400);
    } else if (roll < 73 && short_lines) {
      characters = 600 + random.Below(1400);
    }
    // In narrative shape, rolls up to 299 are dialogue, 300 to 399 are indented and the rest are
    // plain; in dialogue shape the bounds are 650 and 750.
    if (roll < (short_lines ? 650u : 300u)) {
      AppendCode(0x300C, encoding, out);  // dialogue
      for (std::size_t i = 2; i < characters; ++i) AppendCharacter(&random, encoding, out);
      AppendCode(0x300D, encoding, out);
    } else {
      if (roll < (short_lines ? 750u : 400u)) AppendCode(0x3000, encoding, out);  // indented
      for (std::size_t i = 0; i < characters; ++i) AppendCharacter(&random, encoding, out);
    }
    AppendCode('\r', encoding, out);
    AppendCode('\n', encoding, out);
  }
}
