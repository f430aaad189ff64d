#include "textio/text_line_reader.h"

#include <algorithm>
#include <cstring>

#include "textio/encoding.h"

namespace {

constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
// The end-of-file mark of old text files; nothing after it is text.
constexpr unsigned char kEndOfText = 0x1A;

/// The most text a piece of two-byte units holds: whole units only.
constexpr std::size_t kMaxUnitPieceSize = kMaxPieceSize / 2 * 2;

}  // namespace

TextLineReader::TextLineReader(std::size_t read_size)
    : read_size_(std::max<std::size_t>(read_size, 1)),
      // Room for one read, or for the head that decides the encoding, on top
      // of the at most LineBufferSize - 1 bytes that Fill keeps from before.
      capacity_(std::max(read_size_, kDetectionWindow + 1) + LineBufferSize) {
  // Room to spare past the end for whole-block copies of short lines; zeroed,
  // so that what such a copy reads past the text is a defined value.
  bytes_.reset(new unsigned char[capacity_ + kShortLine]());
}

TextLineReader::~TextLineReader() { Close(); }

bool TextLineReader::Open(const std::string& path, std::string* err) {
  Close();
  FileHandle file;
  if (!OpenInputFile(path, &file, &identity_, err)) return false;
  Attach(file);
  owns_file_ = true;
  return true;
}

void TextLineReader::Attach(FileHandle file) {
  Close();
  file_ = file;
  owns_file_ = false;
  begin_ = end_ = scanned_ = 0;
  unit_ = 1;
  big_endian_ = false;
  started_ = false;
  input_ended_ = false;
  at_line_start_ = true;
  read_error_.clear();
}

void TextLineReader::Close() {
  if (file_ != kNoFile && owns_file_) {
    // Closing a file that was only read loses nothing, so its result is moot.
    std::string ignored;
    CloseFile(file_, &ignored);
  }
  file_ = kNoFile;
}

void TextLineReader::Fill(std::size_t want) {
  if (begin_ > 0) {
    std::memmove(bytes_.get(), bytes_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= std::min(scanned_, begin_);
    begin_ = 0;
  }
  while (!input_ended_ && end_ < want) {
    std::size_t room = std::min(read_size_, capacity_ - end_);
    std::int64_t got = ReadFileBytes(file_, bytes_.get() + end_, room, &read_error_);
    if (got <= 0) {
      input_ended_ = true;
      break;
    }
    end_ += static_cast<std::size_t>(got);
    if (started_) ScanForEndMark();
  }
}

void TextLineReader::ScanForEndMark() {
  if (unit_ == 1) {
    if (void* mark = std::memchr(bytes_.get() + scanned_, kEndOfText, end_ - scanned_)) {
      end_ = static_cast<std::size_t>(static_cast<unsigned char*>(mark) - bytes_.get());
      input_ended_ = true;
    }
    scanned_ = end_;
    return;
  }
  // Whole units only: a read may end half-way through one.
  const unsigned char high = 0, low = kEndOfText;
  const unsigned char first = big_endian_ ? high : low, second = big_endian_ ? low : high;
  const unsigned char* bytes = bytes_.get();
  for (; scanned_ + 2 <= end_; scanned_ += 2) {
    if (bytes[scanned_] == first && bytes[scanned_ + 1] == second) {
      end_ = scanned_;
      input_ended_ = true;
      return;
    }
  }
}

bool TextLineReader::Head(std::size_t want, const unsigned char** bytes, std::size_t* size,
                          bool* whole, std::string* err) {
  Fill(std::min(want, capacity_));
  if (!read_error_.empty()) {
    *err = read_error_;
    return false;
  }
  *bytes = bytes_.get() + begin_;
  *size = end_ - begin_;
  *whole = input_ended_;
  return true;
}

void TextLineReader::StartText(std::size_t skip, std::size_t unit, bool big_endian) {
  begin_ += std::min(skip, end_ - begin_);
  scanned_ = begin_;
  unit_ = unit == 2 ? 2 : 1;
  big_endian_ = big_endian;
  started_ = true;
  ScanForEndMark();
}

ReadStatus TextLineReader::ReadBytePiece(unsigned char (&buffer)[LineBufferSize],
                                         LinePiece* piece, std::string* err) {
  // Every byte of the input passes here, one line at a time, so the members
  // are read into locals first: a store through the unsigned char buffer may
  // alias anything, and would make the compiler load them again.
  std::size_t begin = begin_;
  std::size_t available = end_ - begin;
  // A window of LineBufferSize raw bytes always holds a whole piece: at most
  // 1,023 bytes, or 1,022 and a CR LF pair that becomes one LF.
  if (available < LineBufferSize) {
    if (!started_) StartText(0, 1, false);
    Fill(LineBufferSize);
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

ReadStatus TextLineReader::ReadUnitPiece(unsigned char (&buffer)[LineBufferSize],
                                         LinePiece* piece, std::string* err) {
  // The same steps as ReadBytePiece, on units of two bytes: a LF unit is a
  // 0x0A byte in the unit's low-order place and 0x00 in the other.
  const std::size_t low_place = big_endian_ ? 1 : 0;
  if (end_ - begin_ < LineBufferSize) {
    Fill(LineBufferSize);
    if (!read_error_.empty()) {
      *err = read_error_;
      return ReadStatus::kError;
    }
    if (end_ == begin_) return ReadStatus::kEnd;
  }
  const unsigned char* raw = bytes_.get() + begin_;
  const std::size_t available = end_ - begin_;
  const std::size_t window = std::min(available, LineBufferSize) / 2 * 2;
  if (window == 0) {
    // Half a unit is all that is left of the input: it goes out as it is,
    // like the rest of a line, so it is never indented nor taken for a line.
    buffer[0] = raw[0];
    buffer[1] = 0;
    piece->size = 1;
    piece->continues_line = true;
    begin_ = end_;
    return ReadStatus::kPiece;
  }
  auto is_unit = [&](std::size_t at, unsigned char low) {
    return raw[at + low_place] == low && raw[at + 1 - low_place] == 0;
  };
  std::size_t at = 0;
  for (;;) {
    const void* found = std::memchr(raw + at + low_place, kLf, window - at - low_place);
    if (!found) {
      at = window;
      break;
    }
    at = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - raw) - low_place;
    if (at % 2 == 0 && is_unit(at, kLf)) break;
    at = at / 2 * 2 + 2;
    if (at >= window) {
      at = window;
      break;
    }
  }
  std::size_t take, size;
  bool ends_line = false;
  if (at < window) {
    if (at >= 2 && is_unit(at - 2, kCr)) {
      size = at;
      take = at + 2;
      ends_line = true;
    } else if (at + 2 <= kMaxUnitPieceSize) {
      size = take = at + 2;
      ends_line = true;
    } else {
      size = take = kMaxUnitPieceSize;
    }
  } else {
    size = take = std::min(window, kMaxUnitPieceSize);
  }
  piece->size = size;
  piece->continues_line = !at_line_start_;
  begin_ += take;
  at_line_start_ = ends_line;
  std::memcpy(buffer, raw, size);
  if (ends_line) {
    buffer[size - 2 + low_place] = kLf;
    buffer[size - 1 - low_place] = 0;
  }
  buffer[size] = 0;
  return ReadStatus::kPiece;
}
