#ifndef PARAINDENT_TEXTIO_BYTE_STREAM_H_
#define PARAINDENT_TEXTIO_BYTE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "textio/error.h"

// The seam between the text core and the world: the line reader takes its
// bytes from a ByteSource and the writer gives its bytes to a ByteSink, a
// block of a few hundred KiB at a call. Files and standard streams are the
// platform's (platform/file_stream.h); the page, the fuzzer and the tests
// use the ones in memory below.

/// Where the text comes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to `size` bytes: the count read, 0 at the end, -1 with `err`
  /// set, or ReadLater.
  virtual std::int64_t Read(unsigned char* bytes, std::size_t size, Error* err) = 0;
  /// Read's answer when no byte is at hand yet but more will come (the
  /// page's file, read ahead while the text before it is formatted): the
  /// reader stops where it is, its loop says ReadStatus::kLater, and called
  /// again it goes on from there. Files and pipes wait instead.
  static constexpr std::int64_t ReadLater = -2;
  /// Whether Rewind can work: a file, not a pipe.
  virtual bool CanRewind() const { return false; }
  /// Starts again from the first byte, where the source allows it. False,
  /// and nothing changed, where it does not.
  virtual bool Rewind() { return false; }
};

/// Where the formatted text goes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Writes all `size` bytes, or fails with `err` set.
  virtual bool Write(const unsigned char* bytes, std::size_t size, Error* err) = 0;
};

/// Bytes already in memory, handed out at most `chunk` at a time, so that
/// tests can put read boundaries anywhere.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = SIZE_MAX)
      : bytes_(bytes), chunk_(chunk == 0 ? 1 : chunk) {}
  std::int64_t Read(unsigned char* bytes, std::size_t size, Error*) override {
    std::size_t count = bytes_.size() - at_;
    if (count > size) count = size;
    if (count > chunk_) count = chunk_;
    std::memcpy(bytes, bytes_.data() + at_, count);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }
  bool CanRewind() const override { return true; }
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

/// Gathers what is written into a string.
class StringSink : public ByteSink {
 public:
  bool Write(const unsigned char* bytes, std::size_t size, Error*) override {
    bytes_.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

#endif  // PARAINDENT_TEXTIO_BYTE_STREAM_H_
