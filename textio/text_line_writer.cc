#include "textio/text_line_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCrLf[2] = {0x0D, 0x0A};

}  // namespace

TextLineWriter::TextLineWriter(std::size_t buffer_size)
    : capacity_(std::max<std::size_t>(buffer_size, sizeof kCrLf)) {
  // Room to spare past the end for WritePiece's whole-block copies.
  buffer_.reset(new unsigned char[capacity_ + kShortLine]);
}

TextLineWriter::~TextLineWriter() {
  if (file_ != kNoFile && owns_file_) {
    std::string ignored;
    CloseFile(file_, &ignored);
  }
}

bool TextLineWriter::Open(const std::string& path, std::string* err) {
  used_ = 0;
  error_.clear();
  owns_file_ = true;
  return CreateOutputFile(path, &file_, err);
}

bool TextLineWriter::OpenTemp(const Folder& folder, std::string* temp_name, std::string* err) {
  used_ = 0;
  error_.clear();
  owns_file_ = true;
  return CreateTempFile(folder, &file_, temp_name, err);
}

void TextLineWriter::Attach(FileHandle file) {
  used_ = 0;
  error_.clear();
  file_ = file;
  owns_file_ = false;
}

void TextLineWriter::WriteUnitPiece(const unsigned char* piece, std::size_t size,
                                    bool big_endian) {
  constexpr unsigned char kZero = 0x00, kCr = 0x0D;
  const unsigned char lf[2] = {big_endian ? kZero : kLf, big_endian ? kLf : kZero};
  if (size >= 2 && piece[size - 2] == lf[0] && piece[size - 1] == lf[1]) {
    const unsigned char cr_lf[4] = {big_endian ? kZero : kCr, big_endian ? kCr : kZero, lf[0],
                                    lf[1]};
    Append(piece, size - 2);
    Append(cr_lf, sizeof cr_lf);
    return;
  }
  Append(piece, size);
}

void TextLineWriter::WriteBytes(const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const void* lf = std::memchr(bytes, kLf, size);
    if (!lf) {
      Append(bytes, size);
      return;
    }
    std::size_t run = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes);
    Append(bytes, run);
    Append(kCrLf, sizeof kCrLf);
    bytes += run + 1;
    size -= run + 1;
  }
}

void TextLineWriter::Append(const unsigned char* bytes, std::size_t size) {
  if (capacity_ - used_ < size) {
    Flush();
    if (size > capacity_) {
      // Too big to buffer: straight to the file.
      if (ok() && !WriteFileBytes(file_, bytes, size, &error_) && error_.empty())
        error_ = "write failed";
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes, size);
  used_ += size;
}

void TextLineWriter::Flush() {
  if (used_ > 0 && ok() && !WriteFileBytes(file_, buffer_.get(), used_, &error_) &&
      error_.empty())
    error_ = "write failed";
  used_ = 0;
}

bool TextLineWriter::Commit(std::string* err) {
  if (file_ == kNoFile) {
    *err = "not open";
    return false;
  }
  Flush();
  if (ok()) SyncFile(file_, &error_);
  if (!ok()) {
    *err = error_;
    return false;
  }
  return true;
}

bool TextLineWriter::Close(std::string* err) {
  if (file_ == kNoFile) {
    *err = "not open";
    return false;
  }
  Flush();
  std::string close_error;
  bool closed = !owns_file_ || CloseFile(file_, &close_error);
  file_ = kNoFile;
  if (!ok()) {
    *err = error_;
    return false;
  }
  if (!closed) {
    *err = close_error;
    return false;
  }
  return true;
}
