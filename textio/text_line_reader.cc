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
  bytes_.reset(new unsigned char[capacity_]);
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
  // A window of LineBufferSize raw bytes always holds a whole piece: at most
  // 1,023 bytes, or 1,022 and a CR LF pair that becomes one LF.
  if (end_ - begin_ < LineBufferSize) Fill();
  if (!read_error_.empty()) {
    *err = read_error_;
    return ReadStatus::kError;
  }
  const unsigned char* raw = bytes_.get() + begin_;
  std::size_t window = std::min(end_ - begin_, LineBufferSize);
  if (window == 0) return ReadStatus::kEnd;

  std::size_t take;      // raw bytes consumed
  std::size_t size;      // bytes in the piece
  bool ends_line;
  const void* lf = std::memchr(raw, kLf, window);
  std::size_t at = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - raw)
                      : window;
  if (lf && at > 0 && raw[at - 1] == kCr) {
    take = at + 1;
    size = at;
    std::memcpy(buffer, raw, at - 1);
    buffer[at - 1] = kLf;
    ends_line = true;
  } else if (lf && at < kMaxPieceSize) {
    take = size = at + 1;
    std::memcpy(buffer, raw, size);
    ends_line = true;
  } else {
    // No line end within reach: the line goes on in the next piece. A CR
    // that ends this piece is a lone CR, since the byte after it is no LF.
    take = size = std::min(window, kMaxPieceSize);
    std::memcpy(buffer, raw, size);
    ends_line = false;
  }
  buffer[size] = 0;
  begin_ += take;
  piece->size = size;
  piece->continues_line = !at_line_start_;
  at_line_start_ = ends_line;
  return ReadStatus::kPiece;
}

bool TextLineReader::StartsWithUtf16Mark() {
  if (end_ - begin_ < 2) Fill();
  if (end_ - begin_ < 2) return false;
  const unsigned char* raw = bytes_.get() + begin_;
  return (raw[0] == 0xFF && raw[1] == 0xFE) || (raw[0] == 0xFE && raw[1] == 0xFF);
}
