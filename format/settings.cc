#include "format/settings.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "textio/utf8.h"

namespace {

/// The words each setting of a few values takes, in the order of its enum;
/// openers' words stand for sets, and scene-break's are the numbers it takes,
/// as messages list them.
constexpr const char* OpenersWords[] = {"document", "wide"};
constexpr const char* BlankLinesWords[] = {"drop", "scenes", "keep"};
constexpr const char* SceneBreakWords[] = {"1", "2", "3", "..."};
constexpr const char* LeadingSpacesWords[] = {"keep", "normalise"};
constexpr const char* LineEndsWords[] = {"crlf", "lf"};
// The layouts contests ask for most (any other of the same form is taken
// too), and a length of each form.
constexpr const char* LayoutWords[] = {"20x20", "40x30", "40x34", "42x34", "40x40", "30x40"};
constexpr const char* LengthWords[] = {"80-120", "-100", "80-"};

/// Every setting once: its name, the words it takes, and the fault of a value
/// that is none of them. Messages are keyed by the same table.
struct SettingInfo {
  Setting setting;
  const char* name;
  std::span<const char* const> words;
  Fault refusal;
};

constexpr SettingInfo Infos[] = {
    {Setting::kOpeners, "openers", OpenersWords, Fault::kBadOpeners},
    {Setting::kBlankLines, "blank-lines", BlankLinesWords, Fault::kBadBlankLines},
    {Setting::kSceneBreak, "scene-break", SceneBreakWords, Fault::kBadSceneBreak},
    {Setting::kLeadingSpaces, "leading-spaces", LeadingSpacesWords, Fault::kBadLeadingSpaces},
    {Setting::kLineEnds, "line-ends", LineEndsWords, Fault::kBadLineEnds},
    {Setting::kLayout, "layout", LayoutWords, Fault::kBadLayout},
    {Setting::kLength, "length", LengthWords, Fault::kBadLength},
};
// InfoOf finds a setting's row by its enum's value.
static_assert([] {
  for (std::size_t i = 0; i < std::size(Infos); ++i) {
    if (Infos[i].setting != AllSettings[i]) return false;
  }
  return std::size(Infos) == std::size(AllSettings);
}());

const SettingInfo& InfoOf(Setting setting) { return Infos[static_cast<int>(setting)]; }

/// The words joined as messages list them.
std::string Listed(std::span<const char* const> words) {
  std::string listed;
  for (const char* word : words) listed += (listed.empty() ? "" : ", ") + std::string(word);
  return listed;
}

/// The index of `value` among `words`, or -1.
template <std::size_t N>
int WordIndex(const char* const (&words)[N], std::string_view value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (value == words[i]) return static_cast<int>(i);
  }
  return -1;
}

/// Reads the well-formed UTF-8 character at `text[*at]`, moving past it.
/// False for an ill-formed sequence.
bool NextCharacter(std::string_view text, std::size_t* at, char32_t* code) {
  const Utf8Sequence sequence = DecodeUtf8Strict(
      reinterpret_cast<const unsigned char*>(text.data()) + *at, text.size() - *at);
  if (sequence.status != Utf8Status::kWellFormed) return false;
  *code = sequence.code;
  *at += sequence.size;
  return true;
}

}  // namespace

const char* SettingName(Setting setting) { return InfoOf(setting).name; }

std::string SettingValues(Setting setting) { return Listed(InfoOf(setting).words); }

std::string SettingNames() {
  std::vector<const char*> names;
  for (const SettingInfo& info : Infos) names.push_back(info.name);
  names.push_back(EncodingSettingName);
  return Listed(names);
}

bool SettingRefused(Fault fault, Setting* setting) {
  for (const SettingInfo& info : Infos) {
    if (info.refusal == fault) {
      *setting = info.setting;
      return true;
    }
  }
  return false;
}

bool SettingFromName(std::string_view name, Setting* setting) {
  for (const SettingInfo& info : Infos) {
    if (name == info.name) {
      *setting = info.setting;
      return true;
    }
  }
  return false;
}

namespace {

/// The words that stand for a set of openers.
constexpr std::string_view DocumentWord = OpenersWords[0], WideWord = OpenersWords[1];

/// The word, document or wide, that `openers` opens with, after any spaces,
/// in another case or in fullwidth letters ("Wide", "ｗｉｄｅ"): a word meant,
/// whose letters as openers would leave every bracketed line indented.
std::optional<std::string_view> OpenersWordInOtherCaseOrWidth(std::string_view openers) {
  while (!openers.empty() && openers.front() == ' ') openers.remove_prefix(1);
  for (std::string_view word : {DocumentWord, WideWord}) {
    std::size_t at = 0;
    bool same = true;
    for (char letter : word) {
      char32_t code;
      if (at >= openers.size() || !NextCharacter(openers, &at, &code)) {
        same = false;
        break;
      }
      if (code >= U'Ａ' && code <= U'Ｚ') code = code - U'Ａ' + U'a';
      if (code >= U'ａ' && code <= U'ｚ') code = code - U'ａ' + U'a';
      if (code >= U'A' && code <= U'Z') code = code - U'A' + U'a';
      if (code != static_cast<char32_t>(letter)) {
        same = false;
        break;
      }
    }
    if (same && openers.substr(0, word.size()) != word) return word;
  }
  return std::nullopt;
}

}  // namespace

bool SetSetting(Setting setting, std::string_view value, Settings* settings, Error* err) {
  int index = -1;
  switch (setting) {
    case Setting::kOpeners: {
      std::u32string characters;
      if (const std::optional<std::string_view> word = OpenersWordInOtherCaseOrWidth(value)) {
        // The value as a refusal shows it, and the word it stands for.
        const Error refusal = SettingRefusal(setting, value);
        *err = Error(Fault::kOpenersWordCase, {refusal.args.at(0), std::string(*word)});
        return false;
      }
      if (!OpenerCharacters(value, &characters)) break;
      settings->openers = std::string(value);
      return true;
    }
    case Setting::kBlankLines:
      index = WordIndex(BlankLinesWords, value);
      if (index >= 0) settings->blank_lines = static_cast<BlankLines>(index);
      break;
    case Setting::kSceneBreak: {
      // Digits alone: no sign, no space, no fraction; from 1 up.
      std::uint32_t number = 0;
      const char* end = value.data() + value.size();
      const auto [stop, error] = std::from_chars(value.data(), end, number);
      const bool digits = !value.empty() && value[0] >= '0' && value[0] <= '9';
      if (digits && error == std::errc() && stop == end && number >= 1) {
        settings->scene_break = number;
        return true;
      }
      break;
    }
    case Setting::kLeadingSpaces:
      index = WordIndex(LeadingSpacesWords, value);
      // The spelling most of the world writes, taken as well.
      if (value == "normalize") index = static_cast<int>(LeadingSpaces::kNormalise);
      if (index >= 0) settings->leading_spaces = static_cast<LeadingSpaces>(index);
      break;
    case Setting::kLineEnds:
      index = WordIndex(LineEndsWords, value);
      if (index >= 0) settings->line_ends = static_cast<LineEnds>(index);
      break;
    case Setting::kLayout:
      if (const std::optional<PageLayout> layout = ParsePageLayout(value)) {
        settings->layout = *layout;
        return true;
      }
      break;
    case Setting::kLength:
      if (const std::optional<PageLength> length = ParsePageLength(value)) {
        settings->length = *length;
        return true;
      }
      break;
  }
  if (index >= 0) return true;
  *err = SettingRefusal(setting, value);
  return false;
}

Error SettingRefusal(Setting setting, std::string_view value) {
  // The value as the message can show it: bytes that are no UTF-8 character
  // are written as \xHH, so that the line stays readable text.
  std::string shown;
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t start = at;
    char32_t code;
    if (NextCharacter(value, &at, &code)) {
      shown.append(value.substr(start, at - start));
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(value[start]));
      shown += escaped;
      at = start + 1;
    }
  }
  return Error(InfoOf(setting).refusal, {shown});
}

std::string SettingText(const Settings& settings, Setting setting) {
  switch (setting) {
    case Setting::kOpeners:
      return settings.openers;
    case Setting::kBlankLines:
      return BlankLinesWords[static_cast<int>(settings.blank_lines)];
    case Setting::kSceneBreak:
      return std::to_string(settings.scene_break);
    case Setting::kLeadingSpaces:
      return LeadingSpacesWords[static_cast<int>(settings.leading_spaces)];
    case Setting::kLineEnds:
      return LineEndsWords[static_cast<int>(settings.line_ends)];
    case Setting::kLayout:
      return PageLayoutText(settings.layout);
    case Setting::kLength:
      return PageLengthText(settings.length);
  }
  return {};
}

bool OpenerCharacters(std::string_view openers, std::u32string* characters) {
  characters->assign(1, U'\u3000');
  if (OpenersWordInOtherCaseOrWidth(openers)) return false;
  // A word first stands for its set, spaces before it standing for nothing;
  // what follows it adds to the set.
  std::string_view rest = openers;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  std::size_t named = 0;  // characters of a word's set
  for (const auto& [word, set] :
       {std::pair<std::string_view, std::u32string_view>{DocumentWord, DocumentOpeners},
        {WideWord, WideOpeners}}) {
    if (rest.substr(0, word.size()) != word) continue;
    *characters += DocumentOpeners;
    if (set != DocumentOpeners) *characters += set;
    named = characters->size();
    rest.remove_prefix(word.size());
    break;
  }
  std::size_t at = 0;
  while (at < rest.size()) {
    char32_t code;
    if (!NextCharacter(rest, &at, &code)) return false;
    if (code == U' ') continue;
    characters->push_back(code);
  }
  return characters->size() - (named > 0 ? named : 1) <= MaxOpeners;
}
