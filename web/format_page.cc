// The page's entry into the formatter: one run over the bytes that
// paraindent.format was given, the same run the program makes over a file.

#include <emscripten.h>

#include <optional>
#include <string>

#include "format/format_text.h"
#include "textio/encoding.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"
#include "web/page_io.h"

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
};

EM_JS(void, ReportEncoding, (const char* name), {
  Module.paraindentRun.encoding = UTF8ToString(name);
});

EM_JS(void, ReportError, (const char* message), {
  Module.paraindentRun.message = UTF8ToString(message);
});

int Fail(RunStatus status, const std::string& message) {
  ReportError(message.c_str());
  return status;
}

}  // namespace

/// Formats the input of the run in progress into its output, in the encoding
/// named by `encoding_name` (as --encoding takes it) or, when it is empty, in
/// the one the input's head shows.
extern "C" EMSCRIPTEN_KEEPALIVE int FormatPageInput(const char* encoding_name) {
  std::optional<Encoding> named;
  if (*encoding_name != '\0') {
    Encoding encoding;
    if (!EncodingFromName(encoding_name, &encoding)) {
      return Fail(kUnknownEncoding, std::string("unknown encoding '") + encoding_name +
                                        "'; the names are " + kEncodingNames);
    }
    named = encoding;
  }

  // Static: their blocks are the few hundred KiB that the page's memory is
  // sized for, and are set up once rather than for every file.
  static TextLineReader reader;
  static TextLineWriter writer;
  reader.Attach(kPageInput);
  writer.Attach(kPageOutput);

  std::string err;
  Detection detection;
  if (!ChooseEncoding(&reader, named, &detection, &err)) {
    reader.Close();
    std::string ignored;  // nothing was written
    writer.Close(&ignored);
    return Fail(kRefused, err);
  }
  ReportEncoding(TableOf(detection.encoding).name);
  const bool read = FormatText(&reader, detection, &writer, &err);
  reader.Close();
  std::string write_err;
  const bool written = writer.Close(&write_err);
  if (!read) return Fail(kFailed, err);
  if (!written) return Fail(kFailed, write_err);
  return kFormatted;
}
