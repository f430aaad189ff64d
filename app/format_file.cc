#include "app/format_file.h"

#include "app/input_name.h"
#include "app/interrupt.h"
#include "app/standard_streams.h"
#include "format/format_text.h"
#include "textio/file_system.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

FormatResult FormatFile(const std::string& input_name, const FormatOptions& options,
                        std::string* err) {
  std::string reason;
  TextLineReader reader;
  if (!reader.Open(input_name, &reason)) {
    *err = input_name + ": " + reason;
    return FormatResult::kFileError;
  }
  // The encoding is settled, or the input refused, before anything is created.
  Detection detection;
  if (!ChooseEncoding(&reader, options.encoding, &detection, &reason)) {
    *err = input_name + ": " + reason;
    return FormatResult::kFileError;
  }

  const OutputPlace place = PlaceOutput(input_name);
  const std::string& directory_name = place.directory;
  bool created_directory = false;
  if (!MakeDirectory(directory_name, &created_directory, &reason)) {
    *err = directory_name + ": " + reason;
    return FormatResult::kFileError;
  }
  const std::string& output_path = place.path;
  if (PathIsFile(output_path, reader.identity())) {
    *err = output_path + ": this is the input file itself; it is left as it is";
    return FormatResult::kFileError;
  }

  // The output is written under a name of its own beside the target and moved
  // over it only when complete, so a failure never leaves a half file behind.
  const std::string directory = output_path.substr(0, DirectoryPartSize(output_path));
  TextLineWriter writer;
  std::string temp_path;
  {
    InterruptsHeld held;
    if (!writer.OpenTemp(directory, &temp_path, &reason)) {
      *err = directory + ": " + reason;
      // A folder below OutData is missing: leave things as they were.
      if (created_directory) RemoveEmptyFolder(directory_name);
      return FormatResult::kFileError;
    }
    RemoveOnInterrupt(temp_path);
  }

  bool ok = FormatText(&reader, detection, &writer, &reason);
  reader.Close();
  if (!ok) *err = input_name + ": " + reason;
  // Closed in any case, so that the temporary file can be removed.
  if (!writer.Close(&reason) && ok) {
    *err = output_path + ": " + reason;
    ok = false;
  }
  if (ok && !MoveFileOver(temp_path, output_path, &reason)) {
    *err = output_path + ": " + reason;
    ok = false;
  }
  if (!ok) RemoveFile(temp_path);
  ForgetOnInterrupt();
  return ok ? FormatResult::kWritten : FormatResult::kFileError;
}

FormatResult FormatStandardInput(const FormatOptions& options, std::string* err) {
  std::string reason;
  TextLineReader reader;
  reader.Attach(StandardInput());
  Detection detection;
  if (!ChooseEncoding(&reader, options.encoding, &detection, &reason)) {
    *err = "standard input: " + reason;
    return FormatResult::kFileError;
  }
  TextLineWriter writer;
  writer.Attach(StandardOutput());
  bool ok = FormatText(&reader, detection, &writer, &reason);
  if (!ok) *err = "standard input: " + reason;
  if (!writer.Close(&reason)) {
    if (IsBrokenPipe(reason)) return FormatResult::kOutputClosed;
    if (ok) *err = "standard output: " + reason;
    ok = false;
  }
  return ok ? FormatResult::kWritten : FormatResult::kFileError;
}
