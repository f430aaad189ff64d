// The page's entry into the formatter: one run over the bytes that
// paraindent.format was given, the same run the program makes over a file.
// The input stays in JavaScript and passes through the WebAssembly memory a
// block at a time, both ways, so a manuscript of any size fits its few MiB.

#include <emscripten.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/messages.h"
#include "format/manuscript_counts.h"
#include "format/manuscript_sheet.h"
#include "format/page_layout.h"
#include "format/paragraph_rules.h"
#include "format/settings.h"
#include "format/settings_file.h"
#include "format/text_run.h"
#include "textio/byte_stream.h"
#include "textio/encoding.h"
#include "textio/jis_symbols.h"
#include "textio/utf8.h"

namespace {

/// What a run ends with; api.js turns each into a settled promise.
enum RunStatus {
  kFormatted = 0,
  /// The input is refused as it is (UTF-32, not text, a mark the named
  /// encoding contradicts): nothing was written.
  kRefused = 1,
  /// The encoding name is not one --encoding takes.
  kUnknownEncoding = 2,
  /// The input or the output failed part-way.
  kFailed = 3,
  /// A setting is unknown, or its value is none it takes.
  kBadSetting = 4,
  /// The run is under way and has formatted all the input at hand:
  /// ContinuePageInput goes on once more of it is.
  kLater = 5,
};

/// The settings of the next run, as SetPageSetting gives them; each run
/// starts again from the defaults.
Settings next_settings;

// Copies up to `size` bytes of the run's input, from where the last read
// stopped, into the memory at `bytes`: the count copied, 0 at the end, or -2
// (ByteSource::ReadLater) when the next bytes are not at hand yet. The input
// is a Uint8Array, or anything with its length and a `subarray` that gives
// what it has at hand of what is asked (null for none).
// JavaScript, as emscripten takes it: laid out by hand.
// clang-format off
EM_JS(int, ReadPageInput, (void* bytes, int size), {
  const run = Module.paraindentRun;
  const count = Math.min(size, run.input.length - run.position);
  if (count === 0) return 0;
  const got = run.input.subarray(run.position, run.position + count);
  if (!got || got.length === 0) return -2;
  HEAPU8.set(got, bytes);
  run.position += got.length;
  return got.length;
});

// Keeps a copy of `size` bytes of output: the memory at `bytes` is the
// writer's buffer and is used again for the next block.
EM_JS(void, WritePageOutput, (const void* bytes, int size), {
  Module.paraindentRun.output.push(HEAPU8.slice(bytes, bytes + size));
});

EM_JS(void, ReportResult, (const char* encoding, const char* copy_encoding, double lines_in,
                           double lines_out, double indented, double kept, double removed), {
  const run = Module.paraindentRun;
  run.encoding = UTF8ToString(encoding);
  run.copyEncoding = UTF8ToString(copy_encoding);
  run.lines = {in: lines_in, out: lines_out};
  run.changes = {indented: indented, kept: kept, removed: removed};
});

// The copy's figures as a manuscript, as --count gives them.
EM_JS(void, ReportCounts, (double characters, double lines, double paragraphs, double pages), {
  Module.paraindentRun.counts = {characters: characters, lines: lines, paragraphs: paragraphs,
                                 pages: pages};
});

// The copy's pages in the layout of the run's settings, and where they stand
// against its length: `verdict` is 'within', 'over', 'under' or '' (no
// length), `by` the pages over or under, `text` the program's words for it in
// English and Japanese, as --count ends its line with them.
EM_JS(void, ReportLayout, (const char* layout, double pages, const char* length,
                           const char* verdict, double by, const char* english,
                           const char* japanese), {
  Module.paraindentRun.layout = {layout: UTF8ToString(layout), pages: pages,
                                 length: UTF8ToString(length), verdict: UTF8ToString(verdict),
                                 by: by, text: {en: UTF8ToString(english),
                                                ja: UTF8ToString(japanese)}};
});

EM_JS(void, ReportError, (const char* message), {
  Module.paraindentRun.message = UTF8ToString(message);
});

// A warning, as the program would print it (without its subject), and its
// kind and what it names, for pages that word it themselves.
EM_JS(void, ReportWarning, (const char* code, const char* message, const char* arg0,
                            const char* arg1, const char* arg2), {
  const run = Module.paraindentRun;
  run.warnings = run.warnings || [];
  run.warnings.push({code: UTF8ToString(code), message: UTF8ToString(message),
                     args: [UTF8ToString(arg0), UTF8ToString(arg1), UTF8ToString(arg2)]});
});

// Which refusal, for pages that word it themselves.
EM_JS(void, ReportReason, (const char* reason), {
  Module.paraindentRun.reason = UTF8ToString(reason);
});
// clang-format on

/// The input of the run in progress.
class PageSource : public ByteSource {
 public:
  std::int64_t Read(unsigned char* bytes, std::size_t size, Error*) override {
    static_assert(ReadLater == -2, "ReadPageInput says -2 for bytes not at hand");
    return ReadPageInput(bytes, static_cast<int>(size));
  }
};

/// The output of the run in progress, gathered in JavaScript.
class PageSink : public ByteSink {
 public:
  bool Write(const unsigned char* bytes, std::size_t size, Error*) override {
    WritePageOutput(bytes, static_cast<int>(size));
    return true;
  }
};

/// The name a page's script tells a warning by.
const char* WarningCode(Fault fault) {
  switch (fault) {
    case Fault::kGuessedEncoding:
      return "guessed-encoding";
    case Fault::kUtf16WithoutMark:
      return "utf-16-without-mark";
    case Fault::kIllFormedBytes:
      return "ill-formed-bytes";
    case Fault::kTextCutAtEndMark:
      return "text-cut-at-end-mark";
    case Fault::kNoJapanese:
      return "no-japanese";
    case Fault::kNamedEncodingContradicted:
      return "named-encoding-contradicted";
    default:
      return "warning";
  }
}

/// The name a page's script tells a refusal by.
const char* RefusalReason(Fault fault) {
  switch (fault) {
    case Fault::kUtf32:
      return "utf-32";
    case Fault::kNotText:
      return "not-text";
    case Fault::kMarkContradicts:
      return "mark-contradicts";
    case Fault::kNoFormInEncoding:
      return "no-form-in-encoding";
    case Fault::kIllFormedInput:
      return "ill-formed-input";
    default:
      return "";
  }
}

int Fail(RunStatus status, const Error& error) {
  // A place in the text goes first, as the program puts it after the name.
  const std::string place = PlaceOf(error);
  ReportError(((place.empty() ? "" : place + ": ") + Describe(error)).c_str());
  ReportReason(RefusalReason(error.fault));
  return status;
}

}  // namespace

namespace {

/// `code` in UTF-8, as a JSON string's character: quotes, backslashes and
/// control characters (a CR alone is a character of the sheet) escaped.
void AppendJsonCharacter(char32_t code, std::string* out) {
  if (code == U'"' || code == U'\\') {
    out->push_back('\\');
    out->push_back(static_cast<char>(code));
  } else if (code < 0x20) {
    static constexpr char Hex[] = "0123456789abcdef";
    out->append("\\u00");
    out->push_back(Hex[code >> 4]);
    out->push_back(Hex[code & 0xF]);
  } else {
    AppendUtf8(code, out);
  }
}

void AppendJsonString(std::u32string_view text, std::string* out) {
  out->push_back('"');
  for (char32_t code : text) AppendJsonCharacter(code, out);
  out->push_back('"');
}

/// `text`, valid UTF-8 (as toml++ has checked a settings file's to be), as a
/// JSON string.
void AppendJsonUtf8(std::string_view text, std::string* out) {
  out->push_back('"');
  for (char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      AppendJsonCharacter(code, out);
    } else {
      out->push_back(byte);
    }
  }
  out->push_back('"');
}

/// The settings of the last settings file ReadPageSettingsFile read, as JSON.
std::string& SettingsFileText() {
  static std::string json;
  return json;
}

/// The sheet being laid out for the page: its text comes a block at a time
/// through SheetLayoutBlock, so that a long beginning needs no more memory.
struct PageSheet {
  static constexpr int BlockSize = 16 * 1024;
  unsigned char block[BlockSize];
  std::optional<ManuscriptReader<LayoutSheet>> reader;
  std::string json;
};

PageSheet& CurrentSheet() {
  static PageSheet sheet;
  return sheet;
}

}  // namespace

/// The paragraph indent, in UTF-8.
extern "C" EMSCRIPTEN_KEEPALIVE const char* IndentText() {
  static const std::string text = [] {
    std::string indent;
    AppendJsonCharacter(IndentMark, &indent);
    return indent;
  }();
  return text.c_str();
}

/// The encodings, as JSON: [{"name": "shift_jis", "label": "Shift_JIS"}, ...],
/// the name as --encoding takes it and a run reports it, the label as the
/// program's messages show it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* EncodingsJson() {
  static const std::string text = [] {
    std::string json = "[";
    for (Encoding encoding : {Encoding::kShiftJis, Encoding::kUtf8, Encoding::kUtf16Le,
                              Encoding::kUtf16Be, Encoding::kEucJp}) {
      const EncodingTable& table = TableOf(encoding);
      if (json.size() > 1) json.push_back(',');
      json.append("{\"name\":\"").append(table.name);
      json.append("\",\"label\":\"").append(table.display_name).append("\"}");
    }
    json.push_back(']');
    return json;
  }();
  return text.c_str();
}

/// Starts laying out a text in UTF-8 on columns of `squares` squares,
/// keeping the first `column_limit`: as the counts take it, ruby beside its
/// base and annotations nowhere. The text follows in blocks: written at
/// SheetLayoutBlock, then passed to FeedSheetLayout. Gives the block's size.
extern "C" EMSCRIPTEN_KEEPALIVE int StartSheetLayout(int squares, int column_limit) {
  PageSheet& sheet = CurrentSheet();
  const PageLayout layout{squares > 0 ? squares : SquaresPerRow, RowsPerPage};
  sheet.reader.emplace(
      Encoding::kUtf8,
      LayoutSheet(layout, static_cast<std::uint64_t>(column_limit > 0 ? column_limit : 0)));
  return PageSheet::BlockSize;
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* SheetLayoutBlock() { return CurrentSheet().block; }

/// Lays out the next `size` bytes written at SheetLayoutBlock.
extern "C" EMSCRIPTEN_KEEPALIVE void FeedSheetLayout(int size) {
  PageSheet& sheet = CurrentSheet();
  if (!sheet.reader || size <= 0 || size > PageSheet::BlockSize) return;
  sheet.reader->Feed(sheet.block, static_cast<std::size_t>(size));
}

/// The layout of the text fed, taken as the whole text, as JSON:
/// {"count": columns it fills in all, "columns": [{"squares": "...", "hang":
/// "...", "rubies": [{"square": 0, "length": 2, "reading": "..."}]}, ...]}.
/// Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* SheetLayoutJson() {
  PageSheet& sheet = CurrentSheet();
  if (!sheet.reader) return "{\"count\":0,\"columns\":[]}";
  sheet.reader->Finish();
  const SheetLayout layout = sheet.reader->sheet().Layout();
  sheet.reader.reset();
  std::string& json = sheet.json;
  json = "{\"count\":" + std::to_string(layout.column_count) + ",\"columns\":[";
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    const SheetColumn& column = layout.columns[i];
    if (i > 0) json.push_back(',');
    json.append("{\"squares\":");
    AppendJsonString(column.squares, &json);
    json.append(",\"hang\":");
    AppendJsonString(column.hang, &json);
    json.append(",\"rubies\":[");
    for (std::size_t r = 0; r < column.rubies.size(); ++r) {
      const SheetRuby& ruby = column.rubies[r];
      if (r > 0) json.push_back(',');
      json.append("{\"square\":").append(std::to_string(ruby.square));
      json.append(",\"length\":").append(std::to_string(ruby.length));
      json.append(",\"reading\":");
      AppendJsonString(ruby.reading, &json);
      json.push_back('}');
    }
    json.append("]}");
  }
  json.append("]}");
  return json.c_str();
}

// ---- The whole text on the pages of a layout, for the page's views and its
// print (see format/manuscript_sheet.h for what each number means).

namespace {

// Hands the laid-out text to JavaScript a part at a time, as the lines end,
// so that the WebAssembly memory holds no more than a block's lines: typed
// arrays copied out of it, and strings. ReportSheetEnd joins the parts into
// Module.paraindentSheet, so that a manuscript of 160,000 characters costs a
// few arrays, not an object a square.
// clang-format off
EM_JS(void, ReportSheetPart, (const void* text, int text_units, const int* cells, int cell_count,
                              const int* rubies, int ruby_count, const void* readings,
                              int reading_units), {
  const decoder = new TextDecoder('utf-16le');
  const parts = Module.paraindentSheetParts;
  parts.text.push(decoder.decode(HEAPU8.subarray(text, text + 2 * text_units)));
  parts.cells.push(HEAP32.slice(cells >> 2, (cells >> 2) + 4 * cell_count));
  parts.rubies.push(HEAP32.slice(rubies >> 2, (rubies >> 2) + 4 * ruby_count));
  parts.readings.push(decoder.decode(HEAPU8.subarray(readings, readings + 2 * reading_units)));
});

EM_JS(void, StartSheetParts, (), {
  Module.paraindentSheetParts = {text: [], cells: [], rubies: [], readings: []};
});

EM_JS(void, ReportSheetEnd, (int characters, int lines, double columns, double pages), {
  const parts = Module.paraindentSheetParts;
  const join = (arrays) => {
    const all = new Int32Array(arrays.reduce((size, part) => size + part.length, 0));
    let at = 0;
    for (const part of arrays) {
      all.set(part, at);
      at += part.length;
    }
    return all;
  };
  Module.paraindentSheet = {characters: characters, lines: lines, columns: columns, pages: pages,
                            text: parts.text.join(""), cells: join(parts.cells),
                            rubies: join(parts.rubies), readings: parts.readings.join("")};
  Module.paraindentSheetParts = null;
});
// clang-format on

/// `code` appended to `out` in UTF-16: the units it took.
int AppendUtf16(char32_t code, std::u16string* out) {
  if (code < 0x10000) {
    out->push_back(static_cast<char16_t>(code));
    return 1;
  }
  code -= 0x10000;
  out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  return 2;
}

/// The pages being laid out: the text comes a block at a time through
/// SheetPagesBlock, as the first columns' does; the squares of the lines
/// that ended go to JavaScript after each block. Where each character of
/// the text so far starts in UTF-16 units is counted here, so that a part's
/// cells say where their characters lie in the whole text.
struct PagePages {
  std::optional<ManuscriptReader<LayoutSheet>> reader;
  int text_units = 0;
  int reading_units = 0;
  std::vector<SheetCell> cells;
  std::vector<SheetRubySpan> rubies;
};

PagePages& CurrentPages() {
  static PagePages pages;
  return pages;
}

/// Sends `cells` and `rubies` to JavaScript as a part of the sheet.
void ReportPart(PagePages& pages, const std::vector<SheetCell>& cells,
                const std::vector<SheetRubySpan>& rubies) {
  std::u16string text, readings;
  std::vector<int> cell_numbers, ruby_numbers;
  cell_numbers.reserve(4 * cells.size());
  for (const SheetCell& cell : cells) {
    const int start = pages.text_units + static_cast<int>(text.size());
    int units = AppendUtf16(cell.first, &text);
    if (cell.flags & SheetCell::kUpright) units += AppendUtf16(cell.second, &text);
    cell_numbers.insert(cell_numbers.end(), {static_cast<int>(cell.column), cell.square, start,
                                             units | static_cast<int>(cell.flags) << 8});
  }
  for (const SheetRubySpan& ruby : rubies) {
    const int start = pages.reading_units + static_cast<int>(readings.size());
    int units = 0;
    for (char32_t code : ruby.reading) units += AppendUtf16(code, &readings);
    ruby_numbers.insert(ruby_numbers.end(),
                        {static_cast<int>(ruby.first_cell), ruby.cells, start, units});
  }
  pages.text_units += static_cast<int>(text.size());
  pages.reading_units += static_cast<int>(readings.size());
  ReportSheetPart(text.data(), static_cast<int>(text.size()), cell_numbers.data(),
                  static_cast<int>(cells.size()), ruby_numbers.data(),
                  static_cast<int>(rubies.size()), readings.data(),
                  static_cast<int>(readings.size()));
}

}  // namespace

/// Starts laying out a text in UTF-8 on the pages of `layout` ("42x34", as
/// the layout setting takes it): the size of the blocks the text follows in,
/// or -1 for a layout it refuses. Each block is written at SheetLayoutBlock
/// and passed to FeedSheetPages; FinishSheetPages then reports the pages.
extern "C" EMSCRIPTEN_KEEPALIVE int StartSheetPages(const char* layout_text) {
  const std::optional<PageLayout> layout = ParsePageLayout(layout_text);
  if (!layout) return -1;
  PagePages& pages = CurrentPages();
  pages.reader.emplace(Encoding::kUtf8,
                       LayoutSheet(*layout, std::numeric_limits<std::uint64_t>::max()));
  pages.text_units = pages.reading_units = 0;
  StartSheetParts();
  return PageSheet::BlockSize;
}

extern "C" EMSCRIPTEN_KEEPALIVE void FeedSheetPages(int size) {
  PagePages& pages = CurrentPages();
  if (!pages.reader || size <= 0 || size > PageSheet::BlockSize) return;
  pages.reader->Feed(CurrentSheet().block, static_cast<std::size_t>(size));
  pages.reader->sheet().TakeEnded(&pages.cells, &pages.rubies);
  if (!pages.cells.empty() || !pages.rubies.empty()) ReportPart(pages, pages.cells, pages.rubies);
}

/// Takes the text fed as the whole text and reports its pages as
/// Module.paraindentSheet.
extern "C" EMSCRIPTEN_KEEPALIVE void FinishSheetPages() {
  PagePages& current = CurrentPages();
  if (!current.reader) return;
  current.reader->Finish();
  const SheetPages pages = current.reader->sheet().Pages();
  current.reader.reset();
  ReportPart(current, pages.cells, pages.rubies);
  current.cells = {};
  current.rubies = {};
  ReportSheetEnd(pages.layout.characters, pages.layout.lines, static_cast<double>(pages.columns),
                 static_cast<double>(pages.pages));
}

/// Sets one setting of the next run, by the name a settings file gives it
/// ("blank-lines") and its value as text, checked as the command line checks
/// it. Anything but kFormatted is refused, with the program's message.
extern "C" EMSCRIPTEN_KEEPALIVE int SetPageSetting(const char* name, const char* value) {
  Setting setting;
  Error err(Fault::kUnknownSetting, {name});
  if (SettingFromName(name, &setting) && SetSetting(setting, value, &next_settings, &err))
    return kFormatted;
  // A refused setting leaves none of the others for the next run.
  next_settings = Settings{};
  return Fail(kBadSetting, err);
}

/// Checks one setting as SetPageSetting does, keeping nothing and formatting
/// nothing, so that a page can show a refusal beside its control before any
/// copy is made with it: the program's message, in Japanese when `japanese`
/// is not 0, else in English. Anything but kFormatted is refused.
extern "C" EMSCRIPTEN_KEEPALIVE int CheckPageSetting(const char* name, const char* value,
                                                     int japanese) {
  Setting setting;
  Settings scratch;
  Error err(Fault::kUnknownSetting, {name});
  if (SettingFromName(name, &setting) && SetSetting(setting, value, &scratch, &err))
    return kFormatted;
  // The language of the runs stays the program's own: only this message is asked for in another.
  const Language language = CurrentLanguage();
  SetLanguage(japanese != 0 ? Language::kJapanese : Language::kEnglish);
  ReportError(Describe(err).c_str());
  SetLanguage(language);
  return kBadSetting;
}

/// Reads the `size` bytes at `text` as the settings file `path` of a chosen
/// folder (named as the folder's files are, "novel/part1/paraindent.toml"),
/// as the program reads one: kFormatted, and SettingsFileJson gives its
/// settings as [["name", "value"], ...] in the order of their lines (the
/// encoding among them by its name); else kBadSetting, with the program's
/// message, which names the line and column at fault, in Japanese when
/// `japanese` is not 0, else in English.
extern "C" EMSCRIPTEN_KEEPALIVE int ReadPageSettingsFile(const unsigned char* text, int size,
                                                         const char* path, int japanese) {
  std::string& json = SettingsFileText();
  SettingsFile file;
  Error err;
  bool read = false;
  if (size < 0 || static_cast<std::size_t>(size) > MaxSettingsFileSize) {
    err = Error{Fault::kSettingsTooLarge};
    err.subject = path;
  } else {
    read = ParseSettings(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)), path,
        &file, &err);
  }
  if (!read) {
    const Language language = CurrentLanguage();
    SetLanguage(japanese != 0 ? Language::kJapanese : Language::kEnglish);
    // As the program names it: "path:line:column: reason".
    const std::string reason = Describe(err);
    ReportError((err.subject.empty() ? reason : err.subject + ": " + reason).c_str());
    SetLanguage(language);
    return kBadSetting;
  }
  json = "[";
  for (const FileSetting& setting : file.settings) {
    if (json.size() > 1) json.push_back(',');
    json.push_back('[');
    AppendJsonUtf8(setting.name, &json);
    json.push_back(',');
    AppendJsonUtf8(setting.value, &json);
    json.push_back(']');
  }
  json.push_back(']');
  return kFormatted;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* SettingsFileJson() {
  return SettingsFileText().c_str();
}

/// Which of a chosen folder's settings files applies to its file `name`
/// (named as the folder's files are, relative to the folder that holds it,
/// '/' between the parts), as the program finds it: the nearest of those in
/// `present` (their names, one a line) in the file's folder or above, up to
/// the chosen folder. A page obeys every settings file of the folder it was
/// given. The name of the one that applies, or "" for none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* PageSettingsFileFor(const char* name,
                                                                const char* present) {
  static std::string found;
  found.clear();
  const std::string_view listed(present);
  const auto is_present = [listed](const std::string& place) {
    for (std::size_t at = 0; at <= listed.size();) {
      std::size_t end = listed.find('\n', at);
      if (end == std::string_view::npos) end = listed.size();
      if (listed.substr(at, end - at) == place) return true;
      at = end + 1;
    }
    return false;
  };
  const std::vector<std::string> places = SettingsPlacesInFolder(name);
  std::vector<SettingsPlace> held;
  for (const std::string& place : places) {
    held.push_back(is_present(place) ? SettingsPlace::kUsable : SettingsPlace::kAbsent);
  }
  std::vector<std::size_t> passed_over;
  if (const std::optional<std::size_t> applies = SettingsFileThatApplies(held, &passed_over)) {
    found = places[*applies];
  }
  return found.c_str();
}

/// The characters an openers value stands for, in UTF-8, the ideographic
/// space first, as the rules will take them; null for a value they refuse.
/// Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* OpenerCharactersText(const char* openers) {
  static std::string text;
  std::u32string characters;
  if (!OpenerCharacters(openers, &characters)) return nullptr;
  text.clear();
  for (char32_t code : characters) {
    SymbolBytes symbol;
    if (EncodeSymbol(code, Encoding::kUtf8, &symbol)) {
      text.append(reinterpret_cast<const char*>(symbol.bytes), symbol.size);
    }
  }
  return text.c_str();
}

/// The run in progress, between the calls that carry it on. Its blocks
/// are the few hundred KiB that the page's memory is sized for, set up once
/// rather than for every file.
struct PageRun {
  PageSource source;
  PageSink sink;
  TextRun text;
};

PageRun& CurrentRun() {
  static PageRun run;
  return run;
}

extern "C" int ContinuePageInput();

/// Starts formatting the input of the run in progress into its output, in
/// the encoding named by `encoding_name` (as --encoding takes it) or, when
/// it is empty, in the one the input's head shows, with the settings
/// SetPageSetting gave; goes on as ContinuePageInput does.
extern "C" EMSCRIPTEN_KEEPALIVE int StartPageInput(const char* encoding_name) {
  // The settings SetPageSetting gave, for this run only.
  RunOptions options;
  options.settings = next_settings;
  next_settings = Settings{};
  if (*encoding_name != '\0') {
    NamedEncoding encoding;
    if (!EncodingFromLabel(encoding_name, &encoding)) {
      return Fail(kUnknownEncoding, Error(Fault::kUnknownEncoding, {encoding_name}));
    }
    options.encoding = encoding;
  }
  // The page shows every copy's figures and what became of its lines.
  options.count = true;
  options.tally = true;
  PageRun& run = CurrentRun();
  run.text.Start(&run.source, options);
  return ContinuePageInput();
}

/// Carries the run in progress on through the input at hand: kLater when it
/// needs more, else how it ended, its figures and warnings reported.
extern "C" EMSCRIPTEN_KEEPALIVE int ContinuePageInput() {
  PageRun& run = CurrentRun();
  Error err;
  switch (run.text.Decide(&err)) {
    case TextRun::Status::kLater:
      return kLater;
    case TextRun::Status::kFailed:
      return Fail(kRefused, err);
    case TextRun::Status::kDone:
      break;
  }
  switch (run.text.Format(&run.sink, &err)) {
    case TextRun::Status::kLater:
      return kLater;
    case TextRun::Status::kFailed:
      return Fail(kFailed, err);
    case TextRun::Status::kDone:
      break;
  }
  if (const std::optional<ManuscriptCounts> counts = run.text.counts()) {
    ReportCounts(static_cast<double>(counts->characters), static_cast<double>(counts->lines),
                 static_cast<double>(counts->paragraphs), static_cast<double>(counts->pages));
    const Settings& settings = run.text.options().settings;
    const std::uint64_t pages = counts->PagesOfLayout(settings.layout);
    const LengthVerdict verdict = JudgeLength(pages, settings.length);
    const char* kind = verdict.kind == LengthVerdict::Kind::kWithin  ? "within"
                       : verdict.kind == LengthVerdict::Kind::kOver  ? "over"
                       : verdict.kind == LengthVerdict::Kind::kUnder ? "under"
                                                                     : "";
    const Language language = CurrentLanguage();
    SetLanguage(Language::kEnglish);
    const std::string english = LengthVerdictText(verdict, settings.length);
    SetLanguage(Language::kJapanese);
    const std::string japanese = LengthVerdictText(verdict, settings.length);
    SetLanguage(language);
    ReportLayout(PageLayoutText(settings.layout).c_str(), static_cast<double>(pages),
                 PageLengthText(settings.length).c_str(), kind, static_cast<double>(verdict.by),
                 english.c_str(), japanese.c_str());
  }
  const LineTally& tally = run.text.tally();
  ReportResult(TableOf(run.text.detection().encoding).name,
               TableOf(run.text.copy_encoding().encoding).name, static_cast<double>(tally.lines_in),
               static_cast<double>(tally.lines_out()), static_cast<double>(tally.indented),
               static_cast<double>(tally.kept), static_cast<double>(tally.dropped));
  for (const Error& warning : run.text.warnings()) {
    const auto arg = [&warning](std::size_t i) {
      return i < warning.args.size() ? warning.args[i].c_str() : "";
    };
    ReportWarning(WarningCode(warning.fault), Describe(warning).c_str(), arg(0), arg(1), arg(2));
  }
  return kFormatted;
}

// ---- What the run does to the first lines of a text, for the page's
// "what changed" view: the core's own decisions, line by line.

#include "format/line_changes.h"

namespace {

/// The head being looked at, and what ChangesOfLines made of it: the lines'
/// bytes one after another, and JSON that says where each one lies.
struct PageChanges {
  std::string head;
  std::string bytes;
  std::string json;
};

PageChanges& CurrentChanges() {
  static PageChanges changes;
  return changes;
}

const char* KindName(LineKind kind) {
  switch (kind) {
    case LineKind::kSame:
      return "same";
    case LineKind::kIndented:
      return "indent";
    case LineKind::kChanged:
      return "changed";
    case LineKind::kRemoved:
      break;
  }
  return "removed";
}

}  // namespace

/// Room for the `size` bytes of an input's head, to be written there before
/// PageLineChanges; null when there is not room enough for them.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* LineChangesHead(int size) {
  std::string& head = CurrentChanges().head;
  if (size < 0 || static_cast<std::size_t>(size) > TextLineReader::HeadLimit) return nullptr;
  head.assign(static_cast<std::size_t>(size), '\0');
  return reinterpret_cast<unsigned char*>(head.data());
}

/// What a run would do to the first `limit` lines of the head written at
/// LineChangesHead (the whole input when `whole` is not 0), in the encoding
/// named (as --encoding takes it; the head's own when empty), with the
/// settings SetPageSetting gave, which it uses up as a run does. Anything but
/// kFormatted is refused, with the program's message. Then
/// LineChangesJson and LineChangesBytes say what it found.
extern "C" EMSCRIPTEN_KEEPALIVE int PageLineChanges(const char* encoding_name, int whole,
                                                    int limit) {
  const Settings settings = next_settings;
  next_settings = Settings{};
  std::optional<NamedEncoding> named;
  if (*encoding_name != '\0') {
    NamedEncoding encoding;
    if (!EncodingFromLabel(encoding_name, &encoding)) {
      return Fail(kUnknownEncoding, Error(Fault::kUnknownEncoding, {encoding_name}));
    }
    named = encoding;
  }
  PageChanges& page = CurrentChanges();
  LineChanges changes;
  Error err;
  const bool found =
      ChangesOfLines(page.head, whole != 0, named, settings,
                     static_cast<std::size_t>(limit > 0 ? limit : 0), &changes, &err);
  page.head = std::string();
  if (!found) return Fail(kRefused, err);
  page.bytes.clear();
  page.json = "{\"encoding\":\"";
  page.json.append(TableOf(changes.encoding).name).append("\",\"lines\":[");
  const auto place = [&page](const std::string& text) {
    page.json.append("[").append(std::to_string(page.bytes.size())).append(",");
    page.json.append(std::to_string(text.size())).append("]");
    page.bytes.append(text);
  };
  for (std::size_t i = 0; i < changes.lines.size(); ++i) {
    const LineChange& line = changes.lines[i];
    if (i > 0) page.json.push_back(',');
    page.json.append("{\"kind\":\"").append(KindName(line.kind)).append("\",\"before\":");
    place(line.before);
    if (line.kind != LineKind::kRemoved) {
      page.json.append(",\"after\":");
      place(line.after);
    }
    page.json.push_back('}');
  }
  page.json.append("]}");
  return kFormatted;
}

/// After PageLineChanges: {"encoding": "...", "lines": [{"kind": "same",
/// "indent", "changed" or "removed", "before": [at, size], "after": [at,
/// size]}, ...]}, each line's bytes where they lie in LineChangesBytes, in
/// the encoding named; a removed line has no "after".
extern "C" EMSCRIPTEN_KEEPALIVE const char* LineChangesJson() {
  return CurrentChanges().json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const unsigned char* LineChangesBytes() {
  return reinterpret_cast<const unsigned char*>(CurrentChanges().bytes.data());
}
