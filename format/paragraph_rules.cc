#include "format/paragraph_rules.h"

#include <cstring>

LineRules::LineRules(const EncodingTable& encoding)
    : table(&encoding), mark_size(encoding.mark_size) {
  // LF as one unit in the file's byte order: 0A, 0A 00, or 00 0A.
  blank_size = encoding.unit;
  const bool big_endian = encoding.encoding == Encoding::kUtf16Be;
  blank[0] = encoding.unit == 2 && big_endian ? 0x00 : 0x0A;
  blank[1] = encoding.unit == 2 && !big_endian ? 0x00 : 0x0A;
  std::memcpy(indent, encoding.indent, encoding.mark_size);
  for (const auto& mark : encoding.marks) starts_mark[mark[0]] = true;
  // A mask that keeps the mark's bytes of a key and clears the rest, in
  // memory order whatever the machine's byte order.
  unsigned char mask_bytes[4] = {};
  std::memset(mask_bytes, 0xFF, encoding.mark_size);
  std::memcpy(&key_mask, mask_bytes, sizeof key_mask);
  for (int i = 0; i < 4; ++i) {
    unsigned char key_bytes[4] = {};
    std::memcpy(key_bytes, encoding.marks[i], encoding.mark_size);
    std::memcpy(&mark_keys[i], key_bytes, sizeof mark_keys[i]);
  }
}
