#ifndef PARAINDENT_FORMAT_TEXT_RUN_H_
#define PARAINDENT_FORMAT_TEXT_RUN_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "format/format_text.h"
#include "format/manuscript_counts.h"
#include "format/settings.h"
#include "textio/byte_stream.h"
#include "textio/choose_encoding.h"
#include "textio/detection.h"
#include "textio/encoding.h"
#include "textio/error.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

/// How a text is to be run: in the encoding named, or the one its head shows
/// when none is; with the writer's conventions; and what is counted on the
/// way.
struct RunOptions {
  std::optional<NamedEncoding> encoding;
  Settings settings;
  /// The copy's figures as a manuscript (ManuscriptCounts).
  bool count = false;
  /// What happened to the input's lines (LineTally).
  bool tally = false;
};

/// One text's run, the same wherever a text is formatted: the encoding
/// chosen from the input's head (or the input refused), then the text
/// formatted into a sink, what follows an end mark read, and the sink
/// flushed. Two steps, so that the program settles the encoding before it
/// makes any folder or file for the output.
///
/// A source that waits for its bytes (a file, a pipe) makes each step say
/// kDone or kFailed. One that may say ByteSource::ReadLater (the page's file,
/// read ahead) makes any step say kLater wherever it pauses, the encoding's
/// choice included: asked again, the step goes on from there, and the run
/// comes out as it would have without a pause.
class TextRun {
 public:
  enum class Status { kDone, kLater, kFailed };
  /// What a failure was about: reading the input (or the input refused), or
  /// writing the output.
  enum class Side { kInput, kOutput };

  /// Reads and writes in blocks of these sizes (tests make them tiny).
  explicit TextRun(std::size_t read_size = TextLineReader::DefaultReadSize,
                   std::size_t write_size = TextLineWriter::DefaultBufferSize);

  /// Starts a new run over `source`, which must outlive it; whatever an
  /// earlier run left is forgotten.
  void Start(ByteSource* source, const RunOptions& options);

  /// Chooses the encoding: kFailed, with `err` set, when the input is
  /// refused (see ChooseEncoding) or cannot be read. Nothing is written.
  /// Once it said kDone, it says so again at once.
  Status Decide(Error* err);

  /// After Decide said kDone: formats the text into `sink` (the same one at
  /// every call of a run, which must outlive it), reads past an end mark and
  /// flushes. kFailed, with `err` set and failed_side() saying which, when
  /// the input could not be read or the output written.
  Status Format(ByteSink* sink, Error* err);

  /// After a failed read: writes out what was formatted before it, for a
  /// reader on the other end that wants all it can get. False, with `err`
  /// set, when that write fails too.
  bool FlushFormatted(Error* err) { return writer_.Flush(err); }

  Side failed_side() const { return failed_side_; }
  /// How the text is run, as Start was told.
  const RunOptions& options() const { return options_; }
  /// How the text is read, once Decide said kDone.
  const Detection& detection() const { return detection_; }
  /// Once Format said kDone: how the text ended, the figures asked for, and
  /// the warnings the user is given (as WarningsOf words them).
  const TextEnd& end() const { return end_; }
  const LineTally& tally() const { return tally_; }
  std::optional<ManuscriptCounts> counts() const;
  std::vector<Error> warnings() const { return WarningsOf(detection_, end_); }

 private:
  enum class Phase { kDeciding, kDecided, kText, kRest, kDone };
  Status Fail(Side side) {
    failed_side_ = side;
    return Status::kFailed;
  }

  TextLineReader reader_;
  TextLineWriter writer_;
  EncodingChoice choice_;
  /// On the heap: it holds a line's worth of bytes, and the page and the
  /// program run on threads of small stacks too.
  std::unique_ptr<TextFormatter> formatter_;
  std::unique_ptr<CountingSink> counting_;
  RunOptions options_;
  Phase phase_ = Phase::kDeciding;
  Side failed_side_ = Side::kInput;
  Detection detection_;
  TextEnd end_;
  LineTally tally_;
};

#endif  // PARAINDENT_FORMAT_TEXT_RUN_H_
