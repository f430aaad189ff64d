#include "app/format_file.h"

#include "app/input_name.h"
#include "app/interrupt.h"
#include "app/standard_streams.h"
#include "format/format_text.h"
#include "textio/file_system.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

namespace {

/// What the output must never replace: the input file, and the entry the
/// input was named by, should that be a link to it.
struct InputIdentity {
  FileIdentity file;
  FileIdentity entry;
  bool has_entry = false;
  /// The input's permission bits, which a first copy of it takes.
  std::uint32_t permissions = 0;
};

/// Opens the folder the output goes into. Only its OutData is ever created: a
/// folder below it cannot exist when `top` does not, so its absence is found
/// before anything is made, and a failed run has nothing to remove.
bool OpenOutputFolder(const OutputPlace& place, Folder* folder, std::string* err) {
  std::string reason;
  bool created = false;
  if (place.folder == place.directory && !MakeDirectory(place.directory, &created, &reason)) {
    *err = place.directory + ": " + reason;
    return false;
  }
  if (!OpenFolder(place.folder, folder, &reason)) {
    *err = place.folder + ": " + reason;
    return false;
  }
  return true;
}

/// Whatever stands at the output's name now may be replaced: nothing, an
/// earlier output, or a link. Never the input, a folder, or an earlier output
/// its owner made read-only. `earlier` tells what is there.
bool MayReplace(const Folder& folder, const OutputPlace& place, const InputIdentity& input,
                Entry* earlier, std::string* err) {
  std::string reason;
  if (!LookAtEntry(folder, place.name, earlier, &reason)) {
    *err = place.path + ": " + reason;
    return false;
  }
  if (!earlier->exists) return true;
  if (earlier->identity == input.file || (input.has_entry && earlier->identity == input.entry)) {
    *err = place.path + ": this is the input file itself; it is left as it is";
    return false;
  }
  if (earlier->is_directory) {
    *err = place.path + ": Is a directory";
    return false;
  }
  if (earlier->read_only) {
    *err = place.path + ": the earlier output is read-only; it is left as it is";
    return false;
  }
  return true;
}

/// Formats the input into a temporary file beside the output and moves it
/// over the output once it is complete and on the disk, so that the output
/// is always the earlier one or the whole new one, even across a crash.
bool ReplaceOutput(TextLineReader* reader, const Detection& detection, const Folder& folder,
                   const OutputPlace& place, const InputIdentity& input,
                   const std::string& input_name, std::string* err) {
  Entry earlier;
  if (!MayReplace(folder, place, input, &earlier, err)) return false;

  std::string reason, temp_name;
  TextLineWriter writer;
  {
    InterruptsHeld held;
    if (!writer.OpenTemp(folder, &temp_name, &reason)) {
      *err = place.folder + ": " + reason;
      return false;
    }
    RemoveOnInterrupt(folder, writer.file(), temp_name);
  }
  bool ok = true;
  if (!FormatText(reader, detection, &writer, &reason)) {
    *err = input_name + ": " + reason;
    ok = false;
  }
  if (ok && !writer.Commit(&reason)) {
    *err = place.path + ": " + reason;
    ok = false;
  }
  // The file is its owner's alone while it is written; only now, with the
  // text complete, does it take the permissions it is to have. An earlier
  // output keeps its own: a link or a FIFO standing there has none to give,
  // and the copy then gets what a first copy of the input gets.
  if (ok && !(earlier.is_file ? CopyAttributes(writer.file(), earlier, &reason)
                              : GiveNewPermissions(writer.file(), input.permissions, &reason))) {
    *err = place.path + ": " + reason;
    ok = false;
  }
  {
    // From here until the file is forgotten, an interrupt waits: it can no
    // longer remove a name that has just become the output.
    InterruptsHeld held;
    // Looked at again right before the move: the folder may have changed
    // while the text was written.
    if (ok && !MayReplace(folder, place, input, &earlier, err)) ok = false;
    if (ok && !MoveTempOver(folder, writer.file(), temp_name, place.name, &reason)) {
      *err = place.path + ": " + reason;
      ok = false;
    }
    if (!ok) RemoveTemp(folder, writer.file(), temp_name);
    ForgetOnInterrupt();
  }
  // Its data is on the disk already; a failure now loses nothing.
  writer.Close(&reason);
  return ok;
}

}  // namespace

FormatResult FormatFile(const std::string& input_name, const FormatOptions& options,
                        std::string* err) {
  std::string reason;
  TextLineReader reader;
  if (!reader.Open(input_name, &reason)) {
    *err = input_name + ": " + reason;
    return FormatResult::kFileError;
  }
  InputIdentity input;
  input.file = reader.identity();
  input.permissions = reader.permissions();
  input.has_entry = EntryIdentity(input_name, &input.entry);
  // The encoding is settled, or the input refused, before anything is created.
  Detection detection;
  if (!ChooseEncoding(&reader, options.encoding, &detection, &reason)) {
    *err = input_name + ": " + reason;
    return FormatResult::kFileError;
  }

  const OutputPlace place = PlaceOutput(input_name);

  Folder folder;
  if (!OpenOutputFolder(place, &folder, err)) return FormatResult::kFileError;
  bool ok = ReplaceOutput(&reader, detection, folder, place, input, input_name, err);
  reader.Close();
  CloseFolder(&folder);
  return ok ? FormatResult::kWritten : FormatResult::kFileError;
}

FormatResult FormatStandardInput(const FormatOptions& options, std::string* err) {
  // `paraindent - < a.txt >> a.txt` would read its own output for ever.
  FileIdentity input, output;
  if (OpenFileIdentity(StandardInput(), &input) && OpenFileIdentity(StandardOutput(), &output) &&
      input == output) {
    *err = "standard output: this is the input file itself; nothing is written to it";
    return FormatResult::kFileError;
  }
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
