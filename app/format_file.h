#ifndef PARAINDENT_APP_FORMAT_FILE_H_
#define PARAINDENT_APP_FORMAT_FILE_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/input_name.h"
#include "format/manuscript_counts.h"
#include "format/settings.h"
#include "format/text_run.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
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

/// One file's copy on its way into place, in the three steps a run of many
/// files takes each file through, a batch at a time: WriteCopy formats it
/// into its temporary file, SyncCopy puts that on the disk, MoveCopy moves
/// it over the output. Between the steps the copy waits, its temporary file
/// and its output folder open. A step on a copy that failed does nothing.
struct CopyJob {
  // What is asked.
  std::string input_name;
  OutputPlace place;
  const FormatOptions* options = nullptr;
  const FoundAt* found = nullptr;

  // What came of it: kWritten until a step fails; then `err` says why.
  FormatResult result = FormatResult::kWritten;
  Error err;
  FileReport report;
  /// The copy's bytes written so far.
  std::uint64_t bytes = 0;

  // The copy while it waits.
  Folder folder;
  FileHandle temp = NoFile;
  std::string temp_name;
  TempTicket ticket = NoTicket;
  bool moved = false;
  /// What the output must never replace (the input, and the entry that named it).
  FileIdentity input_identity;
  FileIdentity input_entry;
  bool has_input_entry = false;
};

/// Formats the job's input into a temporary file beside its output, with
/// the permissions the output is to have, through `run`: a thread formats
/// each of its files through the same one, whose buffers are then made
/// once. `written`, when given, counts the bytes as they are written, for a
/// progress line.
void WriteCopy(CopyJob* job, TextRun* run, std::atomic<std::uint64_t>* written = nullptr);
/// Puts the temporary file's data on the disk.
void SyncCopy(CopyJob* job);
/// Moves the temporary file over the output; its folder stays open, for
/// FlushFolders to flush.
void MoveCopy(CopyJob* job);
/// Closes what the job holds; a temporary file still waiting is removed.
void EndCopy(CopyJob* job);

/// Formats standard input to standard output; nothing goes under OutData.
FormatResult FormatStandardInput(const FormatOptions& options, Error* err, FileReport* report);

#endif  // PARAINDENT_APP_FORMAT_FILE_H_
