#include "tests/manuscript.h"

namespace {

/// A small, fast generator; the text only has to look varied, not be random.
struct Random {
  std::uint32_t state;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }
};

void AppendCharacter(Random* random, std::string* out) {
  std::uint32_t kind = random->Below(100);
  if (kind < 55) {  // hiragana
    out->push_back('\x82');
    out->push_back(static_cast<char>(0x9F + random->Below(0xF1 - 0x9F + 1)));
  } else if (kind < 90) {  // kanji of the first level
    out->push_back(static_cast<char>(0x88 + random->Below(0x98 - 0x88)));
    unsigned trail = 0x40 + random->Below(0xFC - 0x40 + 1);
    if (trail == 0x7F) trail = 0x80;
    out->push_back(static_cast<char>(trail));
  } else if (kind < 95) {  // katakana, whose trail bytes include 0x5C
    out->push_back('\x83');
    out->push_back(static_cast<char>(0x40 + random->Below(0x96 - 0x40 + 1)));
  } else {  // the ideographic comma and full stop
    out->push_back('\x81');
    out->push_back(random->Below(2) ? '\x41' : '\x42');
  }
}

}  // namespace

void AppendManuscript(std::size_t size, std::uint32_t seed, std::string* out) {
  Random random{seed ? seed : 1};
  std::size_t goal = out->size() + size;
  while (out->size() < goal) {
    std::uint32_t shape = random.Below(1000);
    if (shape < 60) {
      out->append("\r\n");  // an empty line between scenes
      continue;
    }
    std::size_t characters = 18 + random.Below(13);  // 36 to 60 bytes
    if (shape < 70) {
      characters = 100 + random.Below(300);  // several hundred bytes
    } else if (shape < 72) {
      characters = 600 + random.Below(1400);  // longer than a piece
    }
    if (shape < 300) {
      out->append("\x81\x75");  // dialogue
      for (std::size_t i = 2; i < characters; ++i) AppendCharacter(&random, out);
      out->append("\x81\x76");
    } else {
      if (shape < 400) out->append("\x81\x40");  // already indented
      for (std::size_t i = 0; i < characters; ++i) AppendCharacter(&random, out);
    }
    out->append("\r\n");
  }
}
