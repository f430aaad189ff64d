#include "tests/reference_format.h"

#include <algorithm>
#include <vector>

#include "textio/detection.h"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

struct Plan {
  Encoding encoding;
  std::size_t mark;  // bytes of byte-order mark at the head
};

/// The encoding a byte-order mark says, if any; UTF-32 refused.
std::optional<Encoding> Marked(const std::string& input, bool* utf32) {
  *utf32 = StartsWith(input, std::string("\xFF\xFE\0\0", 4)) ||
           StartsWith(input, std::string("\0\0\xFE\xFF", 4));
  if (StartsWith(input, "\xFF\xFE")) return Encoding::kUtf16Le;
  if (StartsWith(input, "\xFE\xFF")) return Encoding::kUtf16Be;
  if (StartsWith(input, "\xEF\xBB\xBF")) return Encoding::kUtf8;
  return std::nullopt;
}

bool Refuse(bool* refused) {
  *refused = true;
  return false;
}

bool Choose(const std::string& input, std::optional<NamedEncoding> named, Plan* plan,
            bool* refused) {
  bool utf32;
  const std::optional<Encoding> marked = Marked(input, &utf32);
  if (utf32) return Refuse(refused);
  const std::string head = input.substr(0, 65536);
  const bool has_nul = head.find('\0') != std::string::npos;
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  if (named) {
    Encoding encoding = named->encoding;
    if (named->order_from_mark && (marked == Encoding::kUtf16Le || marked == Encoding::kUtf16Be)) {
      encoding = *marked;
    }
    if (marked && *marked != encoding) return Refuse(refused);
    const bool wide = encoding == Encoding::kUtf16Le || encoding == Encoding::kUtf16Be;
    if (!marked && !wide && has_nul) return Refuse(refused);
    *plan = {encoding, marked ? (encoding == Encoding::kUtf8 ? 3u : 2u) : 0u};
    return true;
  }
  if (marked) {
    *plan = {*marked, *marked == Encoding::kUtf8 ? 3u : 2u};
    return true;
  }
  if (has_nul) {
    switch (LookForNul(bytes, head.size())) {
      case NulReading::kUtf16Le:
        *plan = {Encoding::kUtf16Le, 0};
        return true;
      case NulReading::kUtf16Be:
        *plan = {Encoding::kUtf16Be, 0};
        return true;
      default:
        return Refuse(refused);
    }
  }
  // The window: from the first byte of 0x80 or more of the text, which ends
  // at its first end mark; ASCII to its end is Shift_JIS.
  const std::size_t text = std::min(input.find('\x1A'), input.size());
  std::size_t first = 0;
  while (first < text && static_cast<unsigned char>(input[first]) < 0x80) ++first;
  if (first == text) {
    *plan = {Encoding::kShiftJis, 0};
    return true;
  }
  const std::size_t size = std::min<std::size_t>(text - first, 65536 + 3);
  *plan = {JudgeWindow(bytes + first, size, first + size == text).encoding, 0};
  return true;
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

std::string ReferenceFormat(const std::string& input, std::optional<NamedEncoding> named,
                            bool* refused) {
  bool refused_here = false;
  Plan plan;
  const bool usable = Choose(input, named, &plan, &refused_here);
  if (refused) *refused = refused_here;
  if (!usable) return "";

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
  // CR alone ends lines in a text whose first 64 KiB (from its start, in its
  // units) hold a CR and no LF.
  bool cr_line_ends = false, lf_seen = false;
  for (std::size_t i = 0; i < units.size() && i * unit < 65536; ++i) {
    cr_line_ends = cr_line_ends || code(units[i]) == 0x0D;
    lf_seen = lf_seen || code(units[i]) == 0x0A;
  }
  cr_line_ends = cr_line_ends && !lf_seen;
  // Every line end becomes one LF code: CR LF always, a CR alone when CR ends lines.
  std::vector<unsigned> codes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool pair = code(units[i]) == 0x0D && i + 1 < units.size() && code(units[i + 1]) == 0x0A;
    if (pair) continue;
    codes.push_back(cr_line_ends && code(units[i]) == 0x0D ? 0x0A : code(units[i]));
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
