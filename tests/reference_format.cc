#include "tests/reference_format.h"

#include <vector>

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

/// Decodes the UTF-8 text a code point at a time; false at the first
/// ill-formed sequence. A sequence cut off by the end is ill-formed unless
/// `cut_ok`. Sets `wide` on a character of three or four bytes.
bool IsUtf8(const std::string& text, bool cut_ok, bool* wide) {
  *wide = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3
                                         : lead >> 3 == 30 ? 4 : 0;
    if (length == 0) return false;
    unsigned code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F
                                                                                 : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size()) {
        // Cut off: well-formed so far if every value it could still become is.
        // Checking the bytes present is enough for the first continuation;
        // the ranges below are checked on what is known.
        if (!cut_ok) return false;
        const unsigned shift = 6 * static_cast<unsigned>(length - k);
        const unsigned low = code << shift, high = low | ((1u << shift) - 1);
        const unsigned minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (high < minimum || low > 0x10FFFF || (low >= 0xD800 && high <= 0xDFFF)) return false;
        *wide = *wide || length >= 3;
        return *wide;
      }
      const unsigned byte = static_cast<unsigned char>(text[i + k]);
      if (byte >> 6 != 2) return false;
      code = code << 6 | (byte & 0x3F);
    }
    const unsigned minimum = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (length >= 3) *wide = true;
    i += length;
  }
  return true;
}

struct Plan {
  Encoding encoding;
  std::size_t mark;  // bytes of byte-order mark at the head
};

Plan Detect(const std::string& input, bool* refused) {
  if (StartsWith(input, std::string("\xFF\xFE\0\0", 4)) ||
      StartsWith(input, std::string("\0\0\xFE\xFF", 4))) {
    *refused = true;
    return {Encoding::kShiftJis, 0};
  }
  if (StartsWith(input, "\xFF\xFE")) return {Encoding::kUtf16Le, 2};
  if (StartsWith(input, "\xFE\xFF")) return {Encoding::kUtf16Be, 2};
  if (StartsWith(input, "\xEF\xBB\xBF")) return {Encoding::kUtf8, 3};
  const std::string text = input.substr(0, input.find('\x1A'));
  const std::string window = text.substr(0, 65536);
  const bool goes_on = text.size() > window.size();
  bool wide;
  if (IsUtf8(window, goes_on, &wide) && wide) return {Encoding::kUtf8, 0};
  return {Encoding::kShiftJis, 0};
}

/// The marks, spelled out again rather than taken from the program.
struct Rules {
  std::string indent;
  std::vector<std::string> marks;
};

Rules RulesOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::kShiftJis:
      return {"\x81\x40", {"\x81\x40", "\x81\x75", "\x81\x69", "\x81\x77"}};
    case Encoding::kEucJp:
      return {"\xA1\xA1", {"\xA1\xA1", "\xA1\xD6", "\xA1\xCA", "\xA1\xD8"}};
    case Encoding::kUtf8:
      return {"\xE3\x80\x80",
              {"\xE3\x80\x80", "\xE3\x80\x8C", "\xEF\xBC\x88", "\xE3\x80\x8E"}};
    case Encoding::kUtf16Le:
      return {std::string("\x00\x30", 2),
              {std::string("\x00\x30", 2), "\x0C\x30", "\x08\xFF", "\x0E\x30"}};
    case Encoding::kUtf16Be:
      return {std::string("\x30\x00", 2),
              {std::string("\x30\x00", 2), std::string("\x30\x0C", 2), std::string("\xFF\x08", 2),
               std::string("\x30\x0E", 2)}};
  }
  return {};
}

}  // namespace

std::string ReferenceFormat(const std::string& input, std::optional<Encoding> named,
                            bool* refused) {
  bool refused_here = false;
  Plan plan;
  if (named) {
    plan = {*named, 0};
    if (*named == Encoding::kUtf8 && StartsWith(input, "\xEF\xBB\xBF")) plan.mark = 3;
    if (*named == Encoding::kUtf16Le && StartsWith(input, "\xFF\xFE")) plan.mark = 2;
    if (*named == Encoding::kUtf16Be && StartsWith(input, "\xFE\xFF")) plan.mark = 2;
  } else {
    plan = Detect(input, &refused_here);
  }
  if (refused) *refused = refused_here;
  if (refused_here) return "";

  const bool wide = plan.encoding == Encoding::kUtf16Le || plan.encoding == Encoding::kUtf16Be;
  const bool big = plan.encoding == Encoding::kUtf16Be;
  const Rules rules = RulesOf(plan.encoding);
  // Cut the text into units (strings of one or two bytes); an odd byte at the
  // end of UTF-16 text is kept aside.
  const std::size_t unit = wide ? 2 : 1;
  std::vector<std::string> units;
  std::string odd;
  for (std::size_t i = plan.mark; i < input.size(); i += unit) {
    if (i + unit > input.size()) {
      odd = input.substr(i);
      break;
    }
    units.push_back(input.substr(i, unit));
  }
  auto code = [&](const std::string& u) -> unsigned {
    if (!wide) return static_cast<unsigned char>(u[0]);
    const unsigned a = static_cast<unsigned char>(u[0]), b = static_cast<unsigned char>(u[1]);
    return big ? a << 8 | b : b << 8 | a;
  };
  auto as_unit = [&](unsigned value) {
    if (!wide) return std::string(1, static_cast<char>(value));
    const char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
    return big ? std::string{high, low} : std::string{low, high};
  };
  // The text ends at the first end mark; the odd byte goes with the rest.
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (code(units[i]) == 0x1A) {
      units.resize(i);
      odd.clear();
      break;
    }
  }
  // CR LF is one line end; any other CR is text.
  std::vector<unsigned> codes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (code(units[i]) == 0x0D && i + 1 < units.size() && code(units[i + 1]) == 0x0A) continue;
    codes.push_back(code(units[i]));
  }

  std::string out = input.substr(0, plan.mark);
  std::size_t start = 0;
  while (start < codes.size()) {
    std::size_t end = start;
    while (end < codes.size() && codes[end] != 0x0A) ++end;
    const bool has_end = end < codes.size();
    std::string line;
    for (std::size_t i = start; i < end; ++i) line += as_unit(codes[i]);
    start = has_end ? end + 1 : end;
    if (line.empty() && has_end) continue;  // an empty line goes
    bool opens_with_mark = false;
    for (const auto& mark : rules.marks) opens_with_mark |= StartsWith(line, mark);
    if (!opens_with_mark) out += rules.indent;
    out += line;
    if (has_end) out += as_unit(0x0D) + as_unit(0x0A);
  }
  return out + odd;
}
