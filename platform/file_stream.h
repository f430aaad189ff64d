#ifndef PARAINDENT_PLATFORM_FILE_STREAM_H_
#define PARAINDENT_PLATFORM_FILE_STREAM_H_

#include <cstdint>

#include "platform/file_system.h"
#include "textio/byte_stream.h"

/// An open file, or a standard stream, as the line reader's source. It can
/// start again where the system lets a file go back (a file, not a pipe).
class FileSource : public ByteSource {
 public:
  explicit FileSource(FileHandle file) : file_(file) { can_rewind_ = FilePosition(file, &start_); }
  std::int64_t Read(unsigned char* bytes, std::size_t size, Error* err) override {
    return ReadFileBytes(file_, bytes, size, err);
  }
  bool CanRewind() const override { return can_rewind_; }
  bool Rewind() override { return can_rewind_ && SeekFile(file_, start_); }

 private:
  FileHandle file_;
  std::uint64_t start_ = 0;  // where the text began: standard input may be part-read
  bool can_rewind_ = false;
};

/// An open file, or standard output, as the line writer's sink. For the
/// copy of a file, which is flushed to the disk before it is moved into
/// place, `write_behind` has the system write each few MiB to the disk as
/// soon as they are written, while the formatting goes on, so that the
/// flush at the end waits for little; without it, for a large file, the run
/// would spend a third of its time waiting there (bench/README.md).
class FileSink : public ByteSink {
 public:
  explicit FileSink(FileHandle file, bool write_behind = false)
      : file_(file), write_behind_(write_behind) {}
  bool Write(const unsigned char* bytes, std::size_t size, Error* err) override {
    if (!WriteFileBytes(file_, bytes, size, err)) return false;
    written_ += size;
    if (write_behind_ && written_ - started_ >= WriteBehindStep) {
      StartWriteBack(file_, started_, written_ - started_);
      started_ = written_;
    }
    return true;
  }

 private:
  /// How much is written before the system is asked to start on it.
  static constexpr std::uint64_t WriteBehindStep = 4 << 20;
  FileHandle file_;
  bool write_behind_;
  std::uint64_t written_ = 0;  // bytes written so far
  std::uint64_t started_ = 0;  // bytes before this are on their way to the disk
};

#endif  // PARAINDENT_PLATFORM_FILE_STREAM_H_
