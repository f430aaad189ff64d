#include "tests/reference_format.h"

#include <algorithm>
#include <vector>

#include "textio/detection.h"
#include "textio/jis_symbols.h"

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

/// A NUL in the 64 KiB after a UTF-8 mark: no text, as without a mark.
bool NulAfterUtf8Mark(const std::string& input) {
  return input.substr(3, 65536).find('\0') != std::string::npos;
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
    if (marked == Encoding::kUtf8 && NulAfterUtf8Mark(input)) return Refuse(refused);
    *plan = {encoding, marked ? (encoding == Encoding::kUtf8 ? 3u : 2u) : 0u};
    return true;
  }
  if (marked) {
    if (marked == Encoding::kUtf8 && NulAfterUtf8Mark(input)) return Refuse(refused);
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
  const Judgement judgement = JudgeWindow(bytes + first, size, first + size == text);
  *plan = {judgement.encoding, 0};
  // Bytes that read as no Japanese: UTF-16 with no NUL and no line end when
  // its characters say so, from the input's start.
  if (judgement.weak || judgement.ill_formed.count > 0 || !judgement.evidence) {
    switch (ReadUtf16ByCharacters(bytes, head.size())) {
      case NulReading::kUtf16Le:
        *plan = {Encoding::kUtf16Le, 0};
        break;
      case NulReading::kUtf16Be:
        *plan = {Encoding::kUtf16Be, 0};
        break;
      default:
        break;
    }
  }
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
      return {"\xE3\x80\x80", {"\xE3\x80\x80", "\xE3\x80\x8C", "\xEF\xBC\x88", "\xE3\x80\x8E"}};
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

/// The characters of UTF-8 text; false when it is not well-formed.
bool Decode(const std::string& text, std::u32string* codes) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80       ? 1
                               : lead >> 5 == 6  ? 2
                               : lead >> 4 == 14 ? 3
                               : lead >> 3 == 30 ? 4
                                                 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned byte = static_cast<unsigned char>(text[i + k]);
      if (byte >> 6 != 2) return false;
      code = code << 6 | (byte & 0x3F);
    }
    const char32_t minimum = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    codes->push_back(code);
    i += length;
  }
  return true;
}

/// The character's bytes in the encoding, if it has any: UTF-8 and UTF-16
/// written out here, Shift_JIS and EUC-JP from the symbol table.
bool Bytes(char32_t code, Encoding encoding, std::string* bytes) {
  bytes->clear();
  switch (encoding) {
    case Encoding::kUtf8:
      if (code < 0x80) {
        *bytes += static_cast<char>(code);
      } else if (code < 0x800) {
        *bytes += static_cast<char>(0xC0 | code >> 6);
        *bytes += static_cast<char>(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        *bytes += static_cast<char>(0xE0 | code >> 12);
        *bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *bytes += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        *bytes += static_cast<char>(0xF0 | code >> 18);
        *bytes += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *bytes += static_cast<char>(0x80 | (code & 0x3F));
      }
      return true;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
      std::u16string units;
      if (code < 0x10000) {
        units += static_cast<char16_t>(code);
      } else {
        units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      }
      for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        *bytes += encoding == Encoding::kUtf16Be ? std::string{high, low} : std::string{low, high};
      }
      return true;
    }
    case Encoding::kShiftJis:
    case Encoding::kEucJp: {
      SymbolBytes symbol;
      if (!EncodeSymbol(code, encoding, &symbol)) return false;
      bytes->assign(reinterpret_cast<const char*>(symbol.bytes), symbol.size);
      return true;
    }
  }
  return false;
}

/// The characters that leave a line flush, spelled out again: the
/// ideographic space, then what the setting names.
std::u32string OpenerSet(const std::string& openers) {
  const std::u32string document = U"\u3000\u300C\u300E\uFF08";
  const std::u32string wide = U"(【《〈≪〔［[｛{〝“‘＜<｢※◇◆□■○●☆★＊*";
  std::u32string set = U"\u3000";
  std::string rest = openers;
  if (StartsWith(rest, "document")) {
    set += document;
    rest = rest.substr(8);
  } else if (StartsWith(rest, "wide")) {
    set += document + wide;
    rest = rest.substr(4);
  }
  std::u32string named;
  if (!Decode(rest, &named)) return set;
  for (char32_t code : named) {
    if (code != U' ') set += code;
  }
  return set;
}

/// The character that Shift_JIS and EUC-JP texts hold as one with `code`,
/// or `code` itself.
char32_t Twin(char32_t code) {
  static constexpr char32_t Pairs[][2] = {{0x2014, 0x2015}, {0x301C, 0xFF5E}, {0x2016, 0x2225},
                                          {0x2212, 0xFF0D}, {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1},
                                          {0x00A6, 0xFFE4}, {0x00AC, 0xFFE2}};
  for (const auto& pair : Pairs) {
    if (pair[0] == code) return pair[1];
    if (pair[1] == code) return pair[0];
  }
  return code;
}

/// A line of scene marks and spaces alone, a mark among them.
bool IsSceneMarkLine(std::string line, const std::vector<std::string>& marks,
                     const std::vector<std::string>& spaces) {
  bool mark = false;
  while (!line.empty()) {
    bool found = false;
    for (const std::string& space : spaces) {
      if (!found && StartsWith(line, space)) line.erase(0, space.size()), found = true;
    }
    for (const std::string& m : marks) {
      if (!found && StartsWith(line, m)) line.erase(0, m.size()), found = mark = true;
    }
    if (!found) return false;
  }
  return mark;
}

}  // namespace

std::string ReferenceFormat(const std::string& input, std::optional<NamedEncoding> named,
                            bool* refused, const Settings& settings) {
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

  // The openers' bytes: the four of "document" as spelled out above, any
  // others as each character and its twin.
  std::vector<std::string> openers = rules.marks;
  const std::u32string set = OpenerSet(settings.openers);
  const std::u32string document = U"\u3000\u300C\u300E\uFF08";
  const bool is_document =
      std::all_of(set.begin(), set.end(),
                  [&](char32_t c) { return document.find(c) != std::u32string::npos; }) &&
      std::all_of(document.begin(), document.end(),
                  [&](char32_t c) { return set.find(c) != std::u32string::npos; });
  if (!is_document) {
    openers.clear();
    std::string bytes;
    for (char32_t character : set) {
      if (Bytes(character, plan.encoding, &bytes)) openers.push_back(bytes);
      if (Bytes(Twin(character), plan.encoding, &bytes)) openers.push_back(bytes);
    }
  }
  const std::vector<std::string> spaces = {as_unit(' '), as_unit('\t'), rules.indent};
  const bool normalise = settings.leading_spaces == LeadingSpaces::kNormalise;
  const std::string line_end =
      settings.line_ends == LineEnds::kLf ? as_unit(0x0A) : as_unit(0x0D) + as_unit(0x0A);

  std::string out = input.substr(0, plan.mark);
  std::uint64_t empty_run = 0;   // empty lines since the last line with text
  bool after_text = false;       // a line with text was written
  bool after_mark_line = false;  // and it was scene marks alone
  std::vector<std::string> scene_marks;
  {
    std::string bytes;
    for (char32_t mark : std::u32string_view(U"◇◆□■○●☆★＊*※")) {
      if (Bytes(mark, plan.encoding, &bytes)) scene_marks.push_back(bytes);
    }
  }
  std::size_t start = 0;
  while (start < codes.size()) {
    std::size_t end = start;
    while (end < codes.size() && codes[end] != 0x0A) ++end;
    const bool has_end = end < codes.size();
    std::string line;
    for (std::size_t i = start; i < end; ++i) line += as_unit(codes[i]);
    start = has_end ? end + 1 : end;
    const std::size_t raw_size = line.size();
    const std::string raw_line = line;
    if (normalise) {
      for (bool stripped = true; stripped;) {
        stripped = false;
        for (const std::string& space : spaces) {
          if (StartsWith(line, space)) {
            line.erase(0, space.size());
            stripped = true;
          }
        }
      }
    }
    if (line.empty()) {
      if (!has_end) continue;  // spaces alone at the end, with no line end
      if (settings.blank_lines == BlankLines::kKeep) out += line_end;
      ++empty_run;
      continue;
    }
    if (settings.blank_lines == BlankLines::kScenes) {
      // A scene break is written as scene-break empty lines; a shorter run
      // beside a line of scene marks alone as one.
      // At most 64 bytes, an indent that opens the line aside.
      const std::size_t measured =
          raw_size - (StartsWith(raw_line, rules.indent) ? rules.indent.size() : 0);
      const bool mark_line =
          has_end && measured <= 64 && IsSceneMarkLine(line, scene_marks, spaces);
      std::uint64_t written = 0;
      if (after_text && empty_run >= settings.scene_break) {
        written = settings.scene_break;
      } else if (after_text && empty_run > 0 && (mark_line || after_mark_line)) {
        written = 1;
      }
      for (std::uint64_t i = 0; i < written; ++i) out += line_end;
      after_mark_line = mark_line;
    }
    empty_run = 0;
    after_text = true;
    bool opens_with_mark = false;
    for (const auto& mark : openers) opens_with_mark |= StartsWith(line, mark);
    if (!opens_with_mark) out += rules.indent;
    out += line;
    if (has_end) out += line_end;
  }
  return out + odd;
}
