#ifndef PARAINDENT_APP_FORMAT_FILE_H_
#define PARAINDENT_APP_FORMAT_FILE_H_

#include <optional>
#include <string>
#include <vector>

#include "app/input_name.h"
#include "format/manuscript_counts.h"
#include "format/settings.h"
#include "platform/file_system.h"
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
  std::optional<NamedEncoding> encoding;
  /// The settings file, and its line, that named `encoding`; empty when the
  /// command line did, or nothing did.
  std::string encoding_named_by;
  /// Count each copy as a manuscript (--count, or a length to hold it to).
  bool count = false;
  /// The writer's conventions the copy follows.
  Settings settings;
};

/// What the user is told of one file besides a failure.
struct FileReport {
  /// The warnings, each with the file as its subject.
  std::vector<Error> warnings;
  /// Where the copy went; empty for standard output.
  std::string copy_path;
  /// The copy's figures, when asked for.
  std::optional<ManuscriptCounts> counts;
};

/// Where a folder's walk found a file. It is opened again the same way,
/// through each folder's descriptor, never a link, and the folder it is in
/// checked to be the one that was listed: a folder swapped for a link in
/// between leads nowhere else.
struct FoundAt {
  /// The folder named, as given.
  std::string top;
  /// The sub-folders below it, in order, and the file's name in the last.
  std::vector<std::string> folders;
  std::string name;
  /// The folder that was listed.
  FileIdentity folder;
};

/// Formats the file `input_name` into `place` (as PlaceOutput or
/// PlaceOutputInFolder gives it); the copy there is only replaced once the
/// new content is completely written and on the disk. The name must have
/// passed CheckInputName. On failure `err` says why, and what about;
/// `report` gets what the user is to be told of a file that was written.
/// A file a folder's walk found is opened as `found` says.
FormatResult FormatFile(const std::string& input_name, const OutputPlace& place,
                        const FormatOptions& options, Error* err, FileReport* report,
                        const FoundAt* found = nullptr);

/// Formats standard input to standard output; nothing goes under OutData.
FormatResult FormatStandardInput(const FormatOptions& options, Error* err, FileReport* report);

#endif  // PARAINDENT_APP_FORMAT_FILE_H_
