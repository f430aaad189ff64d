#include "app/options.h"

#include "textio/encoding.h"

namespace {

/// The help's width, and the column where each option's meaning starts.
constexpr std::size_t HelpWidth = 79;
constexpr std::size_t MeaningColumn = 23;

/// The words of a list as messages give it, "a, b, c, ...": the trailing
/// "..." of an open-ended list is no word.
std::vector<std::string> ListWords(std::string_view list) {
  std::vector<std::string> words;
  while (!list.empty()) {
    const std::size_t comma = list.find(", ");
    const std::string_view word = list.substr(0, comma);
    if (word != "...") words.emplace_back(word);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 2);
  }
  return words;
}

/// Reads the UTF-8 character at `text[*at]`, moving past it; a byte that
/// starts none is taken alone.
char32_t NextCharacter(std::string_view text, std::size_t* at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(*at);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (text.size() - *at < length) length = 1;
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = code << 6 | (byte(*at + i) & 0x3F);
  *at += length;
  return code;
}

/// Two columns for the wide characters of East Asian text; punctuation,
/// arrows and the like of general use are given one, as most terminals do.
std::size_t CharacterWidth(char32_t code) {
  if (code < 0x1100 || (code >= 0x2000 && code < 0x2E80)) return 1;
  if (code >= 0xFF61 && code <= 0xFFDC) return 1;  // halfwidth katakana and Hangul
  return 2;
}

/// Where Japanese text may break with no space: after a comma, a full stop
/// or a closing bracket, and before an opening one, so that a line never
/// parts a word from itself or from its particle.
bool EndsPhrase(char32_t code) {
  return std::u32string_view(U"、。）」』】〕〉》").find(code) != std::u32string_view::npos;
}
bool OpensPhrase(char32_t code) {
  return std::u32string_view(U"（「『【〔〈《").find(code) != std::u32string_view::npos;
}

/// A piece of text no line is broken inside: a run of characters below
/// 0x80 with no space, or one other character.
struct Piece {
  std::string_view text;
  bool space_before;  // spaces stood before it
  bool wide;          // a character of 0x80 and up
  char32_t code;      // that character
};

std::string Replace(std::string text, std::string_view placeholder, std::string_view value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

std::string Join(const std::vector<std::string>& words, std::string_view between) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += between;
    joined += word;
  }
  return joined;
}

/// The names an option's entry in the help opens with: "-e, --encoding=NAME",
/// "--blank-lines=drop|scenes|keep".
std::string HelpNames(const Option& option, bool japanese) {
  if (option.kind == OptionKind::kEndOfOptions) return "--";
  std::string names;
  if (option.short_name) {
    names += '-';
    names += option.short_name;
    names += ", ";
  } else {
    names += "    ";
  }
  names += "--";
  names += option.long_name;
  if (TakesValue(option)) {
    names += '=';
    const char* value = japanese ? option.value_japanese : option.value_english;
    names += value ? value : Join(OptionWords(option), "|");
  }
  return names;
}

}  // namespace

const Option* FindLongOption(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const Option& option : Options) {
    if (name == option.long_name) return &option;
  }
  return nullptr;
}

const Option* FindShortOption(char letter) {
  if (!letter) return nullptr;
  for (const Option& option : Options) {
    if (letter == option.short_name) return &option;
  }
  return nullptr;
}

std::vector<std::string> OptionWords(const Option& option) {
  switch (option.kind) {
    case OptionKind::kEncoding:
      return ListWords(EncodingNames);
    case OptionKind::kSetting:
      return ListWords(SettingValues(option.setting));
    default:
      return {};
  }
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) width += CharacterWidth(NextCharacter(text, &at));
  return width;
}

std::vector<std::string> WrapText(std::string_view text, std::size_t width) {
  std::vector<Piece> pieces;
  bool space = false;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte == ' ') {
      space = true;
      ++at;
      continue;
    }
    const std::size_t start = at;
    char32_t code = byte;
    if (byte < 0x80) {
      while (at < text.size() && text[at] != ' ' && static_cast<unsigned char>(text[at]) < 0x80)
        ++at;
    } else {
      code = NextCharacter(text, &at);
    }
    pieces.push_back({text.substr(start, at - start), space, byte >= 0x80, code});
    space = false;
  }
  // A line may break before piece i at a space, or between Japanese phrases;
  // never between a Latin word and the Japanese that follows it ("BOM に"),
  // which is its particle.
  const auto may_break_before = [&](std::size_t i) {
    const Piece &before = pieces[i - 1], &piece = pieces[i];
    if (piece.space_before) {
      if (before.wide) return !OpensPhrase(before.code);
      return !piece.wide || OpensPhrase(piece.code);
    }
    return (before.wide && EndsPhrase(before.code)) || (piece.wide && OpensPhrase(piece.code));
  };
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < pieces.size();) {
    std::size_t end = start + 1, used = DisplayWidth(pieces[start].text);
    std::size_t last_break = 0;  // the last place the line may end, if any
    for (; end < pieces.size(); ++end) {
      const std::size_t more = (pieces[end].space_before ? 1 : 0) + DisplayWidth(pieces[end].text);
      if (may_break_before(end)) last_break = end;
      if (used + more > width) break;
      used += more;
    }
    if (end < pieces.size() && last_break > start) {
      end = last_break;
    } else {
      // Nowhere to break within the width: the line runs on to the first place.
      while (end < pieces.size() && !may_break_before(end)) ++end;
    }
    std::string line(pieces[start].text);
    for (std::size_t i = start + 1; i < end; ++i) {
      if (pieces[i].space_before) line += ' ';
      line += pieces[i].text;
    }
    lines.push_back(line);
    start = end;
  }
  return lines;
}

std::string OptionsHelp(bool japanese) {
  const std::string indent(MeaningColumn, ' ');
  std::string help;
  for (const Option& option : Options) {
    std::string line = "  " + HelpNames(option, japanese);
    const std::size_t names_width = DisplayWidth(line);
    if (names_width < MeaningColumn) {
      line.append(MeaningColumn - names_width, ' ');
    } else {
      help += line + "\n";
      line = indent;
    }
    std::string meaning = japanese ? option.meaning_japanese : option.meaning_english;
    meaning = Replace(meaning, "{values}", Join(OptionWords(option), ", "));
    if (option.kind == OptionKind::kSetting) {
      meaning = Replace(meaning, "{default}", SettingText(Settings{}, option.setting));
    }
    std::vector<std::string> lines = WrapText(meaning, HelpWidth - MeaningColumn);
    if (lines.empty()) lines.emplace_back();  // the names stand alone
    for (std::size_t i = 0; i < lines.size(); ++i)
      help += (i == 0 ? line : indent) + lines[i] + "\n";
  }
  return help;
}

std::string CompletionOptions() {
  std::string lines;
  for (const Option& option : Options) {
    std::string names;
    if (option.short_name) {
      names += '-';
      names += option.short_name;
      names += ' ';
    }
    names += "--";
    names += option.long_name;
    std::string values;
    for (const std::string& word : OptionWords(option)) values += " " + word;
    lines += "        \"" + names + ":" + values + "\"\n";
  }
  return lines;
}
