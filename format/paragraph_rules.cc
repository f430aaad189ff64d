#include "format/paragraph_rules.h"

#include <cstring>

LineRules::LineRules(Encoding encoding) {
  mark_size = EncodeCharacter(IndentMark, encoding, indent);
  // A mask that keeps the mark's bytes of a key and clears the rest, in
  // memory order whatever the machine's byte order.
  unsigned char mask_bytes[4] = {};
  std::memset(mask_bytes, 0xFF, mark_size);
  std::memcpy(&key_mask, mask_bytes, sizeof key_mask);
  for (std::size_t i = 0; i < 4; ++i) {
    unsigned char key_bytes[MaxCharacterSize] = {};
    EncodeCharacter(OpeningMarks[i], encoding, key_bytes);
    starts_mark[key_bytes[0]] = true;
    std::memcpy(&mark_keys[i], key_bytes, sizeof mark_keys[i]);
  }
}
