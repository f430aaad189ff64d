/*
 * Buffers bytes for a sink, sending the buffer whole when it fills or on Flush, and sending a
 * block bigger than the whole buffer straight on; after the first failed write nothing more
 * reaches the sink.
 */
#include "textio/text_line_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char CrLf[2] = {0x0D, 0x0A};

}  // namespace

TextLineWriter::TextLineWriter(std::size_t buffer_size)
    : capacity_(std::max<std::size_t>(buffer_size, sizeof CrLf)) {
  buffer_.reset(new unsigned char[capacity_ + ReadSlack]);
  // An indent, and CR LF in units of two bytes.
  constexpr std::size_t most_around = MaxCharacterSize + 2 * 2;
  // Room for an indent and a two-unit CR LF is held back; a capacity no bigger than that gives 0,
  // so every piece goes through Append.
  piece_room_ = capacity_ > most_around ? capacity_ - most_around + 1 : 0;
}

void TextLineWriter::Attach(ByteSink* sink) {
  sink_ = sink;
  used_ = 0;
  error_ = Error{};
}

void TextLineWriter::Append(const unsigned char* bytes, std::size_t size) {
  if (capacity_ - used_ < size) {
    WriteOut();
    if (size > capacity_) {
      // Too big to buffer: straight to the sink.
      if (ok()) Send(bytes, size);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes, size);
  used_ += size;
}

void TextLineWriter::Send(const unsigned char* bytes, std::size_t size) {
  // A failure reported without a fault still sticks.
  if (!sink_->Write(bytes, size, &error_) && error_.fault == Fault::kNone)
    error_.fault = Fault::kWriteFailed;
}

void TextLineWriter::WriteOut() {
  if (used_ > 0 && ok()) Send(buffer_.get(), used_);
  // Emptied even after a failure, so dropped bytes never pile up.
  used_ = 0;
}

bool TextLineWriter::Flush(Error* err) {
  WriteOut();
  if (!ok()) {
    *err = error_;
    return false;
  }
  return true;
}
