#ifndef PARAINDENT_APP_FORMAT_FILE_H_
#define PARAINDENT_APP_FORMAT_FILE_H_

#include <optional>
#include <string>

#include "app/input_name.h"
#include "format/settings.h"
#include "textio/encoding.h"
#include "textio/error.h"

enum class FormatResult {
  kWritten,       // the output is in place
  kFileError,     // a file could not be read or written; nothing was replaced
  kOutputClosed,  // standard output's reader has gone: the run ends, quietly
};

/// What the command line and the settings file say about one input.
struct FormatOptions {
  /// The encoding the user named; detected from each input when unset.
  std::optional<Encoding> encoding;
  /// The writer's conventions the copy follows.
  Settings settings;
};

/// Formats the file `input_name` into `place` (as PlaceOutput or
/// PlaceOutputInFolder gives it); the copy there is only replaced once the
/// new content is completely written and on the disk. The name must have
/// passed CheckInputName. On failure `err` says why, and what about.
FormatResult FormatFile(const std::string& input_name, const OutputPlace& place,
                        const FormatOptions& options, Error* err);

/// Formats standard input to standard output; nothing goes under OutData.
FormatResult FormatStandardInput(const FormatOptions& options, Error* err);

#endif  // PARAINDENT_APP_FORMAT_FILE_H_
