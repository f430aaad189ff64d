#include "format/settings_file.h"

#include <algorithm>

#include "format/settings.h"
#include "textio/encoding.h"
#include "textio/utf8.h"

// toml++ as a header-only library, in this one file: parse results as values
// rather than exceptions, no writer, and none of its own Windows name
// handling (names are UTF-8 here on every system).
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#define TOML_ENABLE_WINDOWS_COMPAT 0
#include <toml++/toml.h>

namespace {

/// The bytes of the byte-order mark Notepad puts before UTF-8 text, when
/// `text` begins with it; else 0.
std::size_t ByteOrderMarkSize(std::string_view text) {
  const EncodingTable& utf8 = TableOf(Encoding::kUtf8);
  const bool marked =
      utf8.StartsWithBom(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return marked ? utf8.bom_size : 0;
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

/// Where byte `at` of the file lies, as "path:line:column"; columns count
/// characters, as the TOML parser counts them, and the mark is none.
std::string PlaceOf(std::string_view text, std::size_t at, const std::string& path) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if (!IsContinuation(text[i]) && !(i == 0 && ByteOrderMarkSize(text) > 0)) {
      ++column;
    }
  }
  return path + ":" + std::to_string(line) + ":" + std::to_string(column);
}

std::string PlaceOf(const toml::source_position& position, const std::string& path) {
  return path + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

/// The offset of the first byte that is not well-formed UTF-8, or the size.
std::size_t FirstNonUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Sequence sequence = DecodeUtf8Strict(bytes + at, text.size() - at);
    if (sequence.status != Utf8Status::kWellFormed) return at;
    at += sequence.size;
  }
  return at;
}

/// The text of `region` in the file, for a value of the wrong kind: from its
/// start to its end when that is on the same line, else to the line's end.
std::string SourceText(std::string_view text, const toml::source_region& region) {
  std::size_t at = 0;
  for (toml::source_index line = 1; line < region.begin.line && at < text.size(); ++at) {
    if (text[at] == '\n') ++line;
  }
  if (region.begin.line == 1) at = ByteOrderMarkSize(text);
  const auto skip_characters = [&](std::size_t count, std::size_t from) {
    while (count > 0 && from < text.size() && text[from] != '\n') {
      ++from;
      while (from < text.size() && IsContinuation(text[from])) ++from;
      --count;
    }
    return from;
  };
  const std::size_t begin = skip_characters(region.begin.column - 1, at);
  std::size_t end = region.end.line == region.begin.line && region.end.column > region.begin.column
                        ? skip_characters(region.end.column - region.begin.column, begin)
                        : skip_characters(SIZE_MAX, begin);
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return std::string(text.substr(begin, end - begin));
}

/// The value as the command line would give it: a string's text, a number's
/// digits, or else what the file holds there (an array, a date, ...), which
/// no setting takes.
std::string ValueText(std::string_view text, const toml::node& node) {
  if (const auto* string = node.as_string()) return string->get();
  if (const auto* integer = node.as_integer()) return std::to_string(integer->get());
  return SourceText(text, node.source());
}

}  // namespace

bool ParseSettings(std::string_view text, const std::string& path, SettingsFile* file, Error* err) {
  *file = SettingsFile{path, {}};
  // Said plainly, before the parser: a file saved in the system's own
  // encoding (Shift_JIS on a Japanese Windows) is the likely mistake.
  if (const std::size_t bad = FirstNonUtf8(text); bad < text.size()) {
    *err = Error{Fault::kSettingsNotUtf8};
    err->subject = PlaceOf(text, bad, path);
    return false;
  }
  toml::parse_result parsed = toml::parse(text, std::string_view{});
  if (!parsed) {
    // The parser's own words cannot be translated; where it stopped says enough.
    *err = Error{Fault::kSettingsSyntax};
    err->subject = PlaceOf(parsed.error().source().begin, path);
    return false;
  }
  // The table is kept in key order; faults are told in the order of lines.
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  for (const auto& [key, node] : parsed.table()) entries.emplace_back(&key, &node);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.first->source().begin < b.first->source().begin;
  });
  for (const auto& [key, node] : entries) {
    const std::string name(key->str());
    FileSetting setting{name, ValueText(text, *node), key->source().begin.line};
    Setting known;
    Settings checked;
    NamedEncoding encoding;
    bool ok;
    if (name == EncodingSettingName) {
      ok = node->is_string() && EncodingFromLabel(setting.value, &encoding);
      if (!ok) *err = Error(Fault::kUnknownEncoding, {setting.value});
    } else if (SettingFromName(name, &known)) {
      // Each takes a string; scene-break a number as well.
      if (node->is_string() || (known == Setting::kSceneBreak && node->is_integer())) {
        ok = SetSetting(known, setting.value, &checked, err);
      } else {
        ok = false;
        *err = SettingRefusal(known, setting.value);
      }
    } else {
      *err = Error(Fault::kUnknownSetting, {name});
      err->subject = PlaceOf(key->source().begin, path);
      return false;
    }
    if (!ok) {
      err->subject = PlaceOf(node->source().begin, path);
      return false;
    }
    file->settings.push_back(std::move(setting));
  }
  return true;
}

std::optional<std::size_t> SettingsFileThatApplies(
    std::size_t places, const std::function<SettingsPlace(std::size_t)>& place) {
  for (std::size_t i = 0; i < places; ++i) {
    if (place(i) == SettingsPlace::kUsable) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> SettingsFileThatApplies(std::span<const SettingsPlace> places,
                                                   std::vector<std::size_t>* passed_over) {
  passed_over->clear();
  return SettingsFileThatApplies(places.size(), [&](std::size_t i) {
    if (places[i] == SettingsPlace::kPassedOver) passed_over->push_back(i);
    return places[i];
  });
}

std::vector<std::string> SettingsPlacesInFolder(std::string_view name) {
  std::vector<std::string> places;
  for (std::size_t slash; (slash = name.rfind('/')) != std::string_view::npos;) {
    name = name.substr(0, slash);
    places.push_back(std::string(name) + "/" + SettingsFileName);
  }
  places.push_back(SettingsFileName);
  return places;
}
