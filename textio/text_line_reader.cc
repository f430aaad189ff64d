#include "textio/text_line_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
// The end-of-file mark of old text files; nothing after it is text.
constexpr unsigned char kEndOfText = 0x1A;

}  // namespace

TextLineReader::TextLineReader(std::size_t read_size)
    : read_size_(std::max<std::size_t>(read_size, 1)),
      // Room for one read on top of the at most LineBufferSize - 1 bytes that
      // Fill keeps from before.
      capacity_(read_size_ + LineBufferSize) {
  // Room to spare past the end for whole-block copies of short lines; zeroed,
  // so that what such a copy reads past the text is a defined value.
  bytes_.reset(new unsigned char[capacity_ + kShortLine]());
}

TextLineReader::~TextLineReader() { Close(); }

bool TextLineReader::Open(const std::string& path, std::string* err) {
  Close();
  begin_ = end_ = 0;
  input_ended_ = false;
  at_line_start_ = true;
  read_error_.clear();
  return OpenInputFile(path, &file_, &identity_, err);
}

void TextLineReader::Close() {
  if (file_ == kNoFile) return;
  // Closing a file that was only read loses nothing, so its result is moot.
  std::string ignored;
  CloseFile(file_, &ignored);
  file_ = kNoFile;
}

void TextLineReader::Fill() {
  if (begin_ > 0) {
    std::memmove(bytes_.get(), bytes_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (!input_ended_ && end_ < LineBufferSize) {
    std::size_t room = std::min(read_size_, capacity_ - end_);
    std::int64_t got = ReadFileBytes(file_, bytes_.get() + end_, room, &read_error_);
    if (got <= 0) {
      input_ended_ = true;
      break;
    }
    unsigned char* fresh = bytes_.get() + end_;
    end_ += static_cast<std::size_t>(got);
    if (void* mark = std::memchr(fresh, kEndOfText, static_cast<std::size_t>(got))) {
      end_ = static_cast<std::size_t>(static_cast<unsigned char*>(mark) - bytes_.get());
      input_ended_ = true;
    }
  }
}

ReadStatus TextLineReader::ReadPiece(unsigned char (&buffer)[LineBufferSize], LinePiece* piece,
                                     std::string* err) {
  // Every byte of the input passes here, one line at a time, so the members
  // are read into locals first: a store through the unsigned char buffer may
  // alias anything, and would make the compiler load them again.
  std::size_t begin = begin_;
  std::size_t available = end_ - begin;
  // A window of LineBufferSize raw bytes always holds a whole piece: at most
  // 1,023 bytes, or 1,022 and a CR LF pair that becomes one LF.
  if (available < LineBufferSize) {
    Fill();
    if (!read_error_.empty()) {
      *err = read_error_;
      return ReadStatus::kError;
    }
    begin = begin_;
    available = end_ - begin;
    if (available == 0) return ReadStatus::kEnd;
  }
  const unsigned char* raw = bytes_.get() + begin;
  const std::size_t window = std::min(available, LineBufferSize);
  const auto* lf = static_cast<const unsigned char*>(std::memchr(raw, kLf, window));
  std::size_t take;  // raw bytes consumed
  std::size_t size;  // bytes in the piece
  bool ends_line = false;
  if (lf) {
    const std::size_t at = static_cast<std::size_t>(lf - raw);
    if (at > 0 && raw[at - 1] == kCr) {
      size = at;
      take = at + 1;
      ends_line = true;
    } else if (at < kMaxPieceSize) {
      size = take = at + 1;
      ends_line = true;
    } else {
      size = take = kMaxPieceSize;
    }
  } else {
    // No line end within reach: the line goes on in the next piece. A CR
    // that ends this piece is a lone CR, since the byte after it is no LF.
    size = take = std::min(window, kMaxPieceSize);
  }
  piece->size = size;
  piece->continues_line = !at_line_start_;
  begin_ = begin + take;
  at_line_start_ = ends_line;
  if (size <= kShortLine) {
    CopyShortLine(buffer, raw);
  } else {
    std::memcpy(buffer, raw, size);
  }
  // Where a CR LF pair ended the line, its CR was copied last: make it the LF.
  if (ends_line) buffer[size - 1] = kLf;
  buffer[size] = 0;
  return ReadStatus::kPiece;
}

bool TextLineReader::StartsWithUtf16Mark() {
  if (end_ - begin_ < 2) Fill();
  if (end_ - begin_ < 2) return false;
  const unsigned char* raw = bytes_.get() + begin_;
  return (raw[0] == 0xFF && raw[1] == 0xFE) || (raw[0] == 0xFE && raw[1] == 0xFF);
}
