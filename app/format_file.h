#ifndef PARAINDENT_APP_FORMAT_FILE_H_
#define PARAINDENT_APP_FORMAT_FILE_H_

#include <optional>
#include <string>
#include <vector>

#include "textio/encoding.h"
#include "textio/error.h"

enum class FormatResult {
  kWritten,       // the output is in place
  kFileError,     // a file could not be read or written; nothing was replaced
  kOutputClosed,  // standard output's reader has gone: the run ends, quietly
};

/// What the command line says about every file of a run.
struct FormatOptions {
  /// The encoding the user named; detected from each input when unset.
  std::optional<NamedEncoding> encoding;
};

/// Formats the file `input_name` into the place PlaceOutput gives it; the
/// copy there is only replaced once the new content is completely written
/// and on the disk. The name must have passed CheckInputName. On failure
/// `err` says why, and what about; `warnings` gets what the user is to be
/// told of the file, failed or not; `copy_path`, where the copy went.
FormatResult FormatFile(const std::string& input_name, const FormatOptions& options, Error* err,
                        std::vector<Error>* warnings, std::string* copy_path = nullptr);

/// Formats standard input to standard output; nothing goes under OutData.
FormatResult FormatStandardInput(const FormatOptions& options, Error* err,
                                 std::vector<Error>* warnings);

#endif  // PARAINDENT_APP_FORMAT_FILE_H_
