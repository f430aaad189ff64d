/*
 * Runs one text as a small state machine. Start resets all state and attaches the source. Decide
 * asks the encoding choice until it settles. Format then walks the phases decided, text, rest and
 * done, falling through from one to the next within a call. When the choice or the reader says
 * later, the step returns with its phase kept, so the next call resumes there; Fail records which
 * side failed.
 */
#include "format/text_run.h"

TextRun::TextRun(std::size_t read_size, std::size_t write_size)
    : reader_(read_size), writer_(write_size), formatter_(std::make_unique<TextFormatter>()) {}

void TextRun::Start(ByteSource* source, const RunOptions& options) {
  reader_.Attach(source);
  // Forget the last run's choice and counting sink, so neither leaks into this run.
  choice_.Reset();
  counting_.reset();
  options_ = options;
  phase_ = Phase::kDeciding;
  failed_side_ = Side::kInput;
  detection_ = Detection{};
  end_ = TextEnd{};
  tally_ = LineTally{};
}

TextRun::Status TextRun::Decide(Error* err) {
  if (phase_ != Phase::kDeciding) return Status::kDone;
  switch (choice_.Choose(&reader_, options_.encoding, &detection_, err)) {
    case Choice::kChosen:
      phase_ = Phase::kDecided;
      return Status::kDone;
    case Choice::kLater:
      return Status::kLater;
    case Choice::kRefused:
      break;
  }
  return Fail(Side::kInput);
}

TextRun::Status TextRun::Format(ByteSink* sink, Error* err) {
  switch (phase_) {
    case Phase::kDeciding:
      // Nothing may be written before the encoding is settled.
      *err = Error(Fault::kInputOutput);
      return Fail(Side::kInput);
    case Phase::kDecided:
      if (options_.count) {
        // The counting sink wraps the caller's, so every byte the writer writes is counted.
        counting_ =
            std::make_unique<CountingSink>(sink, detection_.encoding, options_.settings.layout);
        sink = counting_.get();
      }
      writer_.Attach(sink);
      if (!formatter_->Start(&reader_, detection_, options_.settings, &writer_,
                             options_.tally ? &tally_ : nullptr, err)) {
        return Fail(Side::kInput);
      }
      phase_ = Phase::kText;
      [[fallthrough]];
    case Phase::kText:
      switch (formatter_->Continue(err)) {
        case ReadStatus::kLater:
          return Status::kLater;
        case ReadStatus::kError:
          return Fail(Side::kInput);
        default:
          // The text is all written, or a write failed, which Flush reports.
          break;
      }
      phase_ = Phase::kRest;
      [[fallthrough]];
    case Phase::kRest:
      switch (reader_.ReadRest(err)) {
        case ReadStatus::kLater:
          return Status::kLater;
        case ReadStatus::kEnd:
          break;
        default:
          return Fail(Side::kInput);
      }
      // The input is finished before the flush, so a read fault is told as the input's before any
      // output fault.
      if (!reader_.FinishInput(&end_, err)) return Fail(Side::kInput);
      if (!writer_.Flush(err)) return Fail(Side::kOutput);
      phase_ = Phase::kDone;
      [[fallthrough]];
    case Phase::kDone:
      break;
  }
  return Status::kDone;
}

std::optional<ManuscriptCounts> TextRun::counts() const {
  // None unless counting was asked for and Format got past the decided phase.
  if (!counting_) return std::nullopt;
  return counting_->Counts();
}
