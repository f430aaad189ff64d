#include "textio/text_line_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

TextLineReader::TextLineReader(std::size_t read_size)
    : read_size_(std::max<std::size_t>(read_size, 1)),
      // Room for one read, or for the head that decides the encoding, on top
      // of the less than Window bytes that Fill keeps from before.
      capacity_(std::max(read_size_, HeadLimit) + Window) {
  // Zeroed, so that what is read past the text is a defined value. The
  // searches and copies may read ReadSlack bytes past what was read; what
  // they find there is never taken for text.
  bytes_.reset(static_cast<unsigned char*>(std::calloc(capacity_ + ReadSlack, 1)));
  if (!bytes_) throw std::bad_alloc();
}

void TextLineReader::Attach(ByteSource* source) {
  source_ = source;
  begin_ = end_ = scanned_ = 0;
  consumed_ = 0;
  encoding_ = Encoding::kShiftJis;
  cr_line_ends_ = false;
  started_ = false;
  input_ended_ = false;
  waiting_ = false;
  rest_read_ = false;
  at_line_start_ = true;
  end_mark_ = TextEnd{};
  after_phase_ = 0;
  read_error_ = Error{};
}

bool TextLineReader::Restart() {
  if (!source_->Rewind()) return false;
  Attach(source_);
  return true;
}

void TextLineReader::Fill(std::size_t want) {
  if (begin_ > 0) {
    std::memmove(bytes_.get(), bytes_.get() + begin_, end_ - begin_);
    consumed_ += begin_;
    end_ -= begin_;
    scanned_ -= std::min(scanned_, begin_);
    begin_ = 0;
  }
  while (!input_ended_ && end_ < want) {
    const std::size_t room = std::min(read_size_, capacity_ - end_);
    const std::int64_t got = source_->Read(bytes_.get() + end_, room, &read_error_);
    if (got == ByteSource::ReadLater) {
      waiting_ = true;
      break;
    }
    if (got <= 0) {
      input_ended_ = true;
      break;
    }
    end_ += static_cast<std::size_t>(got);
    if (started_) ScanForEndMark();
  }
}

void TextLineReader::ScanForEndMark() {
  const EncodingTable& table = TableOf(encoding_);
  const std::size_t unit = table.unit;
  // Whole units only: a read may end half-way through one.
  const std::size_t whole = (end_ - scanned_) / unit * unit;
  unsigned char* const bytes = bytes_.get();
  const std::size_t mark = FindEndMark(table, bytes + scanned_, whole);
  if (mark < whole) {
    const std::size_t unit_start = scanned_ + mark;
    // The text ends here; what was read after the mark is counted, and
    // FinishInput counts the rest.
    end_mark_.at_mark = true;
    end_mark_.mark_offset = consumed_ + unit_start;
    CountAfterMark(bytes + unit_start + unit, end_ - (unit_start + unit));
    end_ = unit_start;
    input_ended_ = true;
    scanned_ = end_;
    return;
  }
  scanned_ += whole;
}

void TextLineReader::CountAfterMark(const unsigned char* bytes, std::size_t size) {
  const EncodingTable& table = TableOf(encoding_);
  // The mark's bytes, in the order they come: 1A, or 1A 00, or 00 1A.
  const unsigned char mark[2] = {static_cast<unsigned char>(table.big_endian ? 0 : EndOfText),
                                 static_cast<unsigned char>(table.big_endian ? EndOfText : 0)};
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char expected = table.unit == 1 ? EndOfText : mark[after_phase_];
    if (bytes[i] != expected) end_mark_.only_marks_after = false;
    after_phase_ = (after_phase_ + 1) % table.unit;
  }
  end_mark_.bytes_after += size;
}

ReadStatus TextLineReader::ReadRest(Error* err) {
  if (read_error_.fault != Fault::kNone) {
    *err = read_error_;
    return ReadStatus::kError;
  }
  if (!end_mark_.at_mark || rest_read_) return ReadStatus::kEnd;
  // Every piece is out: the buffer holds nothing needed any more.
  for (;;) {
    const std::int64_t got = source_->Read(bytes_.get(), read_size_, &read_error_);
    if (got == ByteSource::ReadLater) return ReadStatus::kLater;
    if (got < 0) {
      *err = read_error_;
      return ReadStatus::kError;
    }
    if (got == 0) break;
    CountAfterMark(bytes_.get(), static_cast<std::size_t>(got));
  }
  // A unit cut short at the very end is no mark.
  if (after_phase_ != 0) end_mark_.only_marks_after = false;
  rest_read_ = true;
  return ReadStatus::kEnd;
}

bool TextLineReader::FinishInput(TextEnd* end, Error* err) {
  if (ReadRest(err) != ReadStatus::kEnd) {
    // Only a source that may say ReadLater does, and its caller asks ReadRest first.
    if (err->fault == Fault::kNone) *err = Error(Fault::kInputOutput);
    return false;
  }
  *end = end_mark_;
  return true;
}

bool TextLineReader::Head(std::size_t want, const unsigned char** bytes, std::size_t* size,
                          bool* whole, Error* err) {
  bool waiting;
  return Head(want, bytes, size, whole, &waiting, err);
}

bool TextLineReader::Head(std::size_t want, const unsigned char** bytes, std::size_t* size,
                          bool* whole, bool* waiting, Error* err) {
  const std::size_t limit = std::min(want, HeadLimit);
  waiting_ = false;
  Fill(limit);
  if (read_error_.fault != Fault::kNone) {
    *err = read_error_;
    return false;
  }
  *bytes = bytes_.get() + begin_;
  *size = end_ - begin_;
  *whole = input_ended_;
  // Only this look was cut short: the pieces' reads ask the source afresh.
  *waiting = waiting_ && !input_ended_ && *size < limit;
  waiting_ = false;
  return true;
}

void TextLineReader::Discard(std::size_t size) { begin_ += std::min(size, end_ - begin_); }

void TextLineReader::StartText(std::size_t skip, Encoding encoding, bool cr_line_ends) {
  begin_ += std::min(skip, end_ - begin_);
  scanned_ = begin_;
  encoding_ = encoding;
  cr_line_ends_ = cr_line_ends;
  started_ = true;
  ScanForEndMark();
}

ReadStatus TextLineReader::Refill(Error* err) {
  if (!started_) StartText(0, encoding_);
  Fill(Window);
  if (read_error_.fault != Fault::kNone) {
    *err = read_error_;
    return ReadStatus::kError;
  }
  if (waiting_) {
    // Too few bytes for a piece, and the rest not yet at hand.
    waiting_ = false;
    return ReadStatus::kLater;
  }
  return end_ == begin_ ? ReadStatus::kEnd : ReadStatus::kPiece;
}

ReadStatus TextLineReader::ReadPiece(LinePiece* piece, Error* err) {
  // The one piece taken stops the loop: that is a piece read.
  const auto one = [](ReadStatus status) {
    return status == ReadStatus::kStopped ? ReadStatus::kPiece : status;
  };
  const auto take_one = [piece](const LinePiece& cut) {
    *piece = cut;
    return false;  // one piece, and stop there
  };
  if (cr_line_ends_) {
    switch (encoding_) {
      case Encoding::kUtf16Le:
        return one(ForEachPiece<Utf16LeUnits, true>(take_one, err));
      case Encoding::kUtf16Be:
        return one(ForEachPiece<Utf16BeUnits, true>(take_one, err));
      default:
        return one(ForEachPiece<ByteUnits, true>(take_one, err));
    }
  }
  switch (encoding_) {
    case Encoding::kUtf16Le:
      return one(ForEachPiece<Utf16LeUnits>(take_one, err));
    case Encoding::kUtf16Be:
      return one(ForEachPiece<Utf16BeUnits>(take_one, err));
    default:
      return one(ForEachPiece<ByteUnits>(take_one, err));
  }
}
