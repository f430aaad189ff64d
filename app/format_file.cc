#include "app/format_file.h"

#include <algorithm>

#include "app/input_name.h"
#include "format/text_run.h"
#include "messages/messages.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
#include "platform/names.h"
#include "platform/standard_streams.h"

namespace {

/// `error`, said about `subject`.
Error About(const std::string& subject, Error error) {
  error.subject = subject;
  return error;
}

/// The input, open, and what the output must never replace: the input
/// file, and the entry the input was named by, should that be a link to it.
struct Input {
  FileHandle file = NoFile;
  FileIdentity identity;
  FileIdentity entry;
  bool has_entry = false;
  /// The input's permission bits, which a first copy of it takes.
  std::uint32_t permissions = 0;
  /// The folder the input is in, by name, whose bits a copy in another
  /// user's folder keeps to.
  std::string folder;
};

/// Opens the folder the output goes into, making OutData and the folders
/// below it as mkdir -p would, each in the folder held open before it, and
/// nothing above OutData. A link met on the way is followed only when its
/// owner is trusted (OpenFolderIn). It runs only once the input is open and
/// its encoding settled, so that a run that fails early makes nothing.
bool OpenOutputFolder(const OutputPlace& place, Folder* folder, Error* err) {
  // OutData is made in the folder that holds it, opened first: the current
  // folder, or the folder of an absolute input.
  std::size_t separator = place.out_data.size();
  while (separator > 0 && !IsNameSeparator(place.out_data[separator - 1])) --separator;
  const std::string parent_path =
      separator == 0 ? std::string(".")
                     : place.out_data.substr(0, std::max(separator - 1, RootSize(place.out_data)));
  const std::string out_data_name = place.out_data.substr(separator);
  Folder parent;
  bool created = false;
  if (!OpenFolder(parent_path, &parent, err)) {
    if (err->subject.empty()) err->subject = parent_path;
    return false;
  }
  // A folder the run makes takes the bits of the folder it stands for: OutData
  // those of the folder that holds it, each folder below it those of the
  // input's folder of the same name, so that a private folder's copies are
  // not put where others may read them.
  bool ok = MakeFolderIn(parent, out_data_name, &created, err) &&
            OpenFolderIn(parent, out_data_name, place.out_data, folder, err) &&
            (!created || MirrorFolderPermissions(*folder, parent, ".", err));
  if (!ok) err->subject = place.out_data;
  if (ok) RemoveLeftoverTemps(*folder);
  const std::string below = place.folder.size() > place.out_data.size()
                                ? place.folder.substr(place.out_data.size() + 1)
                                : std::string();
  for (std::string_view part : NameParts(below)) {
    if (!ok) break;
    if (part.empty() || part == ".") continue;
    const std::string name(part);
    const std::size_t end = static_cast<std::size_t>(part.data() + part.size() - below.data());
    // The folder's name as given, up to this part, for messages.
    const std::string path = place.folder.substr(0, place.out_data.size() + 1 + end);
    Folder next;
    ok = MakeFolderIn(*folder, name, &created, err) &&
         OpenFolderIn(*folder, name, path, &next, err) &&
         (!created || MirrorFolderPermissions(next, parent, below.substr(0, end), err));
    if (!ok) {
      err->subject = path;
      if (next.handle != NoFile) CloseFolder(&next);
      CloseFolder(folder);
      break;
    }
    CloseFolder(folder);
    *folder = next;
    RemoveLeftoverTemps(*folder);
  }
  CloseFolder(&parent);
  return ok;
}

/// Opens the file a folder's walk found, through the folders' descriptors
/// from the folder named down, as FoundAt says.
bool OpenFound(const FoundAt& found, const std::string& input_name, Input* input, Error* err) {
  Folder folder;
  if (!OpenFolder(found.top, &folder, err)) return false;
  std::string path = found.top;
  for (const std::string& name : found.folders) {
    path = JoinName(path, name);
    Folder next;
    const bool opened = OpenFolderIn(folder, name, path, &next, err, FollowLinks::kNever);
    CloseFolder(&folder);
    if (!opened) return false;
    folder = next;
  }
  FileIdentity identity;
  bool ok = FolderIdentity(folder, &identity) && identity == found.folder;
  if (!ok) *err = Error{Fault::kListedFolderChanged};
  ok = ok && OpenInputFileIn(folder, found.name, input_name, &input->file, &input->identity,
                             &input->permissions, err);
  CloseFolder(&folder);
  return ok;
}

/// Whatever stands at the output's name now may be replaced: nothing, an
/// earlier output, or a link. Never the input, a folder, or an earlier output
/// its owner made read-only. `earlier` tells what is there.
bool MayReplace(const Folder& folder, const OutputPlace& place, const Input& input, Entry* earlier,
                Error* err) {
  Fault refusal = Fault::kNone;
  if (!LookAtEntry(folder, place.name, earlier, err)) {
    refusal = err->fault;
  } else if (!earlier->exists) {
    return true;
  } else if (earlier->identity == input.identity ||
             (input.has_entry && earlier->identity == input.entry)) {
    refusal = Fault::kIsInputItself;
  } else if (earlier->is_folder) {
    refusal = Fault::kIsDirectory;
  } else if (earlier->read_only) {
    refusal = Fault::kReadOnlyOutput;
  } else {
    return true;
  }
  if (refusal != err->fault) *err = Error{refusal};
  err->subject = place.path;
  return false;
}

/// Formats the input into a temporary file beside the output and moves it
/// over the output once it is complete and on the disk, so that the output
/// is always the earlier one or the whole new one, even across a crash.
bool ReplaceOutput(TextRun* run, const Folder& folder, const OutputPlace& place, const Input& input,
                   const std::string& input_name, Error* err) {
  Entry earlier;
  if (!MayReplace(folder, place, input, &earlier, err)) return false;

  std::string temp_name;
  FileHandle temp;
  {
    InterruptsHeld held;
    if (!CreateTempFile(folder, &temp, &temp_name, err)) {
      err->subject = place.folder;
      return false;
    }
    RemoveOnInterrupt(folder, temp, temp_name);
  }
  FileSink file_sink(temp, /*write_behind=*/true);
  // A file waits for its bytes: the run is done, or failed, at once.
  bool ok = run->Format(&file_sink, err) == TextRun::Status::kDone;
  if (!ok) {
    err->subject = run->failed_side() == TextRun::Side::kInput ? input_name : place.path;
  }
  if (ok && !SyncFile(temp, err)) {
    err->subject = place.path;
    ok = false;
  }
  // The file is its owner's alone while it is written; only now, with the
  // text complete, does it take the permissions it is to have. An earlier
  // output of the user's own keeps its own, as far as the input allows
  // them; one another user made lends nothing (they could have made it
  // readable by all to read the copy), and a link or a FIFO standing there
  // has nothing to give: the copy then gets what a first copy gets.
  if (ok && !((earlier.is_file && earlier.owned_by_user
                   ? CopyAttributes(temp, earlier, input.permissions, err)
                   : GiveNewPermissions(temp, input.permissions, err)) &&
              LimitToInput(temp, input.file, input.folder, folder, err))) {
    err->subject = place.path;
    ok = false;
  }
  {
    // From here until the file is forgotten, an interrupt waits: it can no
    // longer remove a name that has just become the output.
    InterruptsHeld held;
    // Looked at again right before the move: the folder may have changed
    // while the text was written.
    if (ok && !MayReplace(folder, place, input, &earlier, err)) ok = false;
    if (ok && !MoveTempOver(folder, temp, temp_name, place.name, err)) {
      err->subject = place.path;
      ok = false;
    }
    if (!ok) RemoveTemp(folder, temp, temp_name);
    ForgetOnInterrupt();
  }
  // Its data is on the disk already; a failure now loses nothing.
  Error ignored;
  CloseFile(temp, &ignored);
  return ok;
}

/// The run the command line and the settings file ask for.
RunOptions RunOptionsOf(const FormatOptions& options) {
  RunOptions run;
  run.encoding = options.encoding;
  run.settings = options.settings;
  run.count = options.count;
  return run;
}

/// A mark, or a text, that contradicts the encoding a settings file named:
/// the user is told which file, since the command line did not name it.
void NameWhoNamedIt(const FormatOptions& options, Error* err) {
  if ((err->fault == Fault::kMarkContradicts || err->fault == Fault::kNamedEncodingContradicted) &&
      !options.encoding_named_by.empty()) {
    err->args.push_back(options.encoding_named_by);
  }
}

/// The warnings of a file, about it.
void AddWarnings(const TextRun& run, const FormatOptions& options, const std::string& subject,
                 FileReport* report) {
  for (Error warning : run.warnings()) {
    NameWhoNamedIt(options, &warning);
    warning.subject = subject;
    report->warnings.push_back(warning);
  }
}

}  // namespace

FormatResult FormatFile(const std::string& input_name, const OutputPlace& place,
                        const FormatOptions& options, Error* err, FileReport* report,
                        const FoundAt* found) {
  Input input;
  input.folder = FolderOf(input_name);
  if (input.folder.empty()) input.folder.push_back('.');
  if (!(found ? OpenFound(*found, input_name, &input, err)
              : OpenInputFile(input_name, &input.file, &input.identity, &input.permissions, err))) {
    err->subject = input_name;
    return FormatResult::kFileError;
  }
  input.has_entry = EntryIdentity(input_name, &input.entry);
  FileSource source(input.file);
  TextRun run;
  run.Start(&source, RunOptionsOf(options));
  bool ok = true;
  // The encoding is settled, or the input refused, before anything is created.
  if (run.Decide(err) != TextRun::Status::kDone) {
    NameWhoNamedIt(options, err);
    err->subject = input_name;
    ok = false;
  }
  Folder folder;
  if (ok && !OpenOutputFolder(place, &folder, err)) ok = false;
  if (ok) ok = ReplaceOutput(&run, folder, place, input, input_name, err);
  if (ok) {
    AddWarnings(run, options, input_name, report);
    report->copy_path = place.path;
    report->counts = run.counts();
  }
  CloseFolder(&folder);
  // Closing a file that was only read loses nothing, so its result is moot.
  Error ignored;
  CloseFile(input.file, &ignored);
  return ok ? FormatResult::kWritten : FormatResult::kFileError;
}

FormatResult FormatStandardInput(const FormatOptions& options, Error* err, FileReport* report) {
  // `paraindent - < a.txt >> a.txt` would read its own output for ever.
  FileIdentity input, output;
  if (OpenFileIdentity(StandardInput(), &input) && OpenFileIdentity(StandardOutput(), &output) &&
      input == output) {
    *err = About(Say(Text::kStandardOutput), Error{Fault::kStandardOutputIsInput});
    return FormatResult::kFileError;
  }
  FileSource source(StandardInput());
  TextRun run;
  run.Start(&source, RunOptionsOf(options));
  if (run.Decide(err) != TextRun::Status::kDone) {
    NameWhoNamedIt(options, err);
    err->subject = Say(Text::kStandardInput);
    return FormatResult::kFileError;
  }
  FileSink standard_output(StandardOutput());
  const bool ok = run.Format(&standard_output, err) == TextRun::Status::kDone;
  if (!ok && run.failed_side() == TextRun::Side::kOutput) {
    if (err->fault == Fault::kBrokenPipe) return FormatResult::kOutputClosed;
    err->subject = Say(Text::kStandardOutput);
  } else if (!ok) {
    err->subject = Say(Text::kStandardInput);
    // What was formatted before the read failed still goes out; a text
    // refused for another encoding sends no more of its copy.
    const bool refused =
        err->fault == Fault::kNoFormInEncoding || err->fault == Fault::kIllFormedInput;
    Error write_error;
    if (!refused && !run.FlushFormatted(&write_error) && write_error.fault == Fault::kBrokenPipe) {
      return FormatResult::kOutputClosed;
    }
  }
  if (ok) {
    AddWarnings(run, options, Say(Text::kStandardInput), report);
    report->counts = run.counts();
  }
  return ok ? FormatResult::kWritten : FormatResult::kFileError;
}
