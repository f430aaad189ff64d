#include "format/paragraph_rules.h"

#include <cstring>

LineRules::LineRules(const EncodingTable& encoding) : table(&encoding) {
  // LF as one unit in the file's byte order: 0A, 0A 00, or 00 0A.
  blank_size = encoding.unit;
  const bool big_endian = encoding.encoding == Encoding::kUtf16Be;
  blank[0] = encoding.unit == 2 && big_endian ? 0x00 : 0x0A;
  blank[1] = encoding.unit == 2 && !big_endian ? 0x00 : 0x0A;
  for (const auto& mark : encoding.marks) starts_mark[mark[0]] = true;
}

bool HasOpeningMark(const LineRules& rules, const unsigned char* piece, std::size_t size) {
  const std::size_t mark_size = rules.table->mark_size;
  if (size < mark_size || !rules.starts_mark[piece[0]]) return false;
  for (const auto& mark : rules.table->marks) {
    if (std::memcmp(piece, mark, mark_size) == 0) return true;
  }
  return false;
}
