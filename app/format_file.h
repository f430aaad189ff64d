#ifndef PARAINDENT_APP_FORMAT_FILE_H_
#define PARAINDENT_APP_FORMAT_FILE_H_

#include <cstddef>
#include <optional>
#include <string>

#include "textio/encoding.h"

#include "textio/line_piece.h"

/// Where the formatted copy goes: this, then the input name as given.
inline constexpr char OutputDirectory[] = "OutData/";

/// The longest input name whose output path, with its NUL, fits LineBufferSize.
constexpr std::size_t kMaxInputNameSize = LineBufferSize - (sizeof OutputDirectory - 1) - 1;

enum class FormatResult {
  kWritten,          // the output is in place
  kFileError,        // a file could not be read or written; nothing was replaced
  kBadName,          // the name cannot be placed under OutData; nothing was touched
  kLooksLikeOption,  // no such file, and the name reads as an option: show the usage
};

/// What the command line says about every file of a run.
struct FormatOptions {
  /// The encoding the user named; detected from each input when unset.
  std::optional<Encoding> encoding;
};

/// One whole run: formats the file `input_name` into OutData/`input_name`,
/// which is only replaced once the new content is completely written and on
/// the disk. On
/// failure `err` holds the message, without the program's name.
FormatResult FormatFile(const std::string& input_name, const FormatOptions& options,
                        std::string* err);

#endif  // PARAINDENT_APP_FORMAT_FILE_H_
