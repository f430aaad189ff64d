// The page's entry into the formatter: one run over the bytes that
// paraindent.format was given, the same run the program makes over a file.
// The input stays in JavaScript and passes through the WebAssembly memory a
// block at a time, both ways, so a manuscript of any size fits its few MiB.

#include <emscripten.h>

#include <optional>
#include <string>

#include "app/messages.h"
#include "format/format_text.h"
#include "format/settings.h"
#include "textio/byte_stream.h"
#include "textio/encoding.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

namespace {

/// What a run ends with; api.js turns each into a settled promise.
enum RunStatus {
  kFormatted = 0,
  /// The input is refused as it is (UTF-32): nothing was written.
  kRefused = 1,
  /// The encoding name is not one --encoding takes.
  kUnknownEncoding = 2,
  /// The input or the output failed part-way.
  kFailed = 3,
  /// A setting is unknown, or its value is none it takes.
  kBadSetting = 4,
};

/// The settings of the next run, as SetPageSetting gives them; each run
/// starts again from the defaults.
Settings next_settings;

// Copies up to `size` bytes of the run's input, from where the last read
// stopped, into the memory at `bytes`; the count copied, 0 at the end.
EM_JS(int, ReadPageInput, (void* bytes, int size), {
  const run = Module.paraindentRun;
  const count = Math.min(size, run.input.length - run.position);
  HEAPU8.set(run.input.subarray(run.position, run.position + count), bytes);
  run.position += count;
  return count;
});

// Keeps a copy of `size` bytes of output: the memory at `bytes` is the
// writer's buffer and is used again for the next block.
EM_JS(void, WritePageOutput, (const void* bytes, int size), {
  Module.paraindentRun.output.push(HEAPU8.slice(bytes, bytes + size));
});

EM_JS(void, ReportResult, (const char* encoding, double lines_in, double lines_out), {
  const run = Module.paraindentRun;
  run.encoding = UTF8ToString(encoding);
  run.lines = {in: lines_in, out: lines_out};
});

EM_JS(void, ReportError, (const char* message), {
  Module.paraindentRun.message = UTF8ToString(message);
});

/// The input of the run in progress.
class PageSource : public ByteSource {
 public:
  std::int64_t Read(unsigned char* bytes, std::size_t size, Error*) override {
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

int Fail(RunStatus status, const Error& error) {
  ReportError(Describe(error).c_str());
  return status;
}

}  // namespace

/// Sets one setting of the next run, by the name a settings file gives it
/// ("blank-lines") and its value as text, checked as the command line checks
/// it. Anything but kFormatted is refused, with the program's message.
extern "C" EMSCRIPTEN_KEEPALIVE int SetPageSetting(const char* name, const char* value) {
  Setting setting;
  Error err{Fault::kUnknownSetting, 0, name};
  if (SettingFromName(name, &setting) && SetSetting(setting, value, &next_settings, &err))
    return kFormatted;
  // A refused setting leaves none of the others for the next run.
  next_settings = Settings{};
  return Fail(kBadSetting, err);
}

/// Formats the input of the run in progress into its output, in the encoding
/// named by `encoding_name` (as --encoding takes it) or, when it is empty, in
/// the one the input's head shows, with the settings SetPageSetting gave.
extern "C" EMSCRIPTEN_KEEPALIVE int FormatPageInput(const char* encoding_name) {
  // The settings SetPageSetting gave, for this run only.
  const Settings settings = next_settings;
  next_settings = Settings{};
  std::optional<Encoding> named;
  if (*encoding_name != '\0') {
    Encoding encoding;
    if (!EncodingFromName(encoding_name, &encoding)) {
      return Fail(kUnknownEncoding, Error{Fault::kUnknownEncoding, 0, encoding_name});
    }
    named = encoding;
  }

  // Static: their blocks are the few hundred KiB that the page's memory is
  // sized for, and are set up once rather than for every file.
  static TextLineReader reader;
  static TextLineWriter writer;
  PageSource source;
  PageSink sink;
  reader.Attach(&source);
  writer.Attach(&sink);

  Error err;
  Detection detection;
  if (!ChooseEncoding(&reader, named, &detection, &err)) return Fail(kRefused, err);
  LineTally tally;
  if (!FormatText(&reader, detection, settings, &writer, &tally, &err)) return Fail(kFailed, err);
  if (!writer.Flush(&err)) return Fail(kFailed, err);
  ReportResult(TableOf(detection.encoding).name, static_cast<double>(tally.lines_in),
               static_cast<double>(tally.lines_out()));
  return kFormatted;
}
