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

/// The copy's file, with its bytes counted as they go: its own count, and
/// the run's, for a progress line.
class CountingFileSink : public FileSink {
 public:
  CountingFileSink(FileHandle file, std::atomic<std::uint64_t>* run_count)
      : FileSink(file, /*write_behind=*/true), run_count_(run_count) {}
  bool Write(const unsigned char* bytes, std::size_t size, Error* err) override {
    if (!FileSink::Write(bytes, size, err)) return false;
    written_ += size;
    if (run_count_) run_count_->fetch_add(size, std::memory_order_relaxed);
    return true;
  }
  std::uint64_t written() const { return written_; }

 private:
  std::atomic<std::uint64_t>* run_count_;
  std::uint64_t written_ = 0;
};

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

void WriteCopy(CopyJob* job, TextRun* run, std::atomic<std::uint64_t>* written) {
  if (job->result != FormatResult::kWritten) return;
  const FormatOptions& options = *job->options;
  const std::string& input_name = job->input_name;
  const OutputPlace& place = job->place;
  Error* err = &job->err;
  const auto fail = [job](const std::string& subject) {
    job->err.subject = subject;
    job->result = FormatResult::kFileError;
  };
  Input input;
  input.folder = FolderOf(input_name);
  if (input.folder.empty()) input.folder.push_back('.');
  if (!(job->found
            ? OpenFound(*job->found, input_name, &input, err)
            : OpenInputFile(input_name, &input.file, &input.identity, &input.permissions, err))) {
    fail(input_name);
    return;
  }
  input.has_entry = EntryIdentity(input_name, &input.entry);
  job->input_identity = input.identity;
  job->input_entry = input.entry;
  job->has_input_entry = input.has_entry;
  FileSource source(input.file);
  run->Start(&source, RunOptionsOf(options));
  // The input is closed as soon as its copy is written, not held while the
  // copy waits for its batch; closing a file that was only read loses
  // nothing, so its result is moot.
  const auto close_input = [&input] {
    Error ignored;
    CloseFile(input.file, &ignored);
  };
  // The encoding is settled, or the input refused, before anything is created.
  if (run->Decide(err) != TextRun::Status::kDone) {
    NameWhoNamedIt(options, err);
    fail(input_name);
    close_input();
    return;
  }
  Entry earlier;
  if (!OpenOutputFolder(place, &job->folder, err) ||
      !MayReplace(job->folder, place, input, &earlier, err)) {
    job->result = FormatResult::kFileError;
    close_input();
    return;
  }
  {
    InterruptsHeld held;
    if (!CreateTempFile(job->folder, &job->temp, &job->temp_name, err)) {
      fail(place.folder);
      close_input();
      return;
    }
    job->ticket = RemoveOnInterrupt(job->folder, job->temp, job->temp_name);
  }
  CountingFileSink file_sink(job->temp, written);
  // A file waits for its bytes: the run is done, or failed, at once.
  bool ok = run->Format(&file_sink, err) == TextRun::Status::kDone;
  job->bytes = file_sink.written();
  if (!ok) fail(run->failed_side() == TextRun::Side::kInput ? input_name : place.path);
  // The file is its owner's alone while it is written; only now, with the
  // text complete, does it take the permissions it is to have. An earlier
  // output of the user's own keeps its own, as far as the input allows
  // them; one another user made lends nothing (they could have made it
  // readable by all to read the copy), and a link or a FIFO standing there
  // has nothing to give: the copy then gets what a first copy gets.
  if (ok && !((earlier.is_file && earlier.owned_by_user
                   ? CopyAttributes(job->temp, earlier, input.permissions, err)
                   : GiveNewPermissions(job->temp, input.permissions, err)) &&
              LimitToInput(job->temp, input.file, input.folder, job->folder, err))) {
    fail(place.path);
    ok = false;
  }
  if (ok) {
    AddWarnings(*run, options, input_name, &job->report);
    job->report.copy_path = place.path;
    job->report.counts = run->counts();
  }
  close_input();
}

void SyncCopy(CopyJob* job) {
  if (job->result != FormatResult::kWritten) return;
  if (!SyncFile(job->temp, &job->err)) {
    job->err.subject = job->place.path;
    job->result = FormatResult::kFileError;
  }
}

void MoveCopy(CopyJob* job) {
  if (job->result != FormatResult::kWritten) return;
  // From here until the file is forgotten, an interrupt waits: it can no
  // longer remove a name that has just become the output.
  InterruptsHeld held;
  Input input;
  input.identity = job->input_identity;
  input.entry = job->input_entry;
  input.has_entry = job->has_input_entry;
  Entry earlier;
  // Looked at again right before the move: the folder may have changed
  // while the text was written.
  bool ok = MayReplace(job->folder, job->place, input, &earlier, &job->err);
  if (ok && !MoveTempOver(job->folder, job->temp, job->temp_name, job->place.name, &job->err)) {
    job->err.subject = job->place.path;
    ok = false;
  }
  if (!ok) {
    job->result = FormatResult::kFileError;
    RemoveTemp(job->folder, job->temp, job->temp_name);
  }
  job->moved = ok;
  ForgetOnInterrupt(job->ticket);
  job->ticket = NoTicket;
  // Its data is on the disk already; a failure now loses nothing.
  Error ignored;
  CloseFile(job->temp, &ignored);
  job->temp = NoFile;
}

void EndCopy(CopyJob* job) {
  if (job->temp != NoFile) {
    InterruptsHeld held;
    RemoveTemp(job->folder, job->temp, job->temp_name);
    ForgetOnInterrupt(job->ticket);
    job->ticket = NoTicket;
    Error ignored;
    CloseFile(job->temp, &ignored);
    job->temp = NoFile;
  }
  if (job->folder.handle != NoFile) CloseFolder(&job->folder);
}

FormatResult FormatFile(const std::string& input_name, const OutputPlace& place,
                        const FormatOptions& options, Error* err, FileReport* report,
                        const FoundAt* found) {
  // The copy is complete and on the disk before it is moved over the
  // output, so that the output is always the earlier one or the whole new
  // one, even across a crash.
  CopyJob job;
  job.input_name = input_name;
  job.place = place;
  job.options = &options;
  job.found = found;
  TextRun run;
  WriteCopy(&job, &run);
  SyncCopy(&job);
  MoveCopy(&job);
  EndCopy(&job);
  *err = job.err;
  *report = job.report;
  return job.result;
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
