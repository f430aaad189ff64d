#ifndef PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_
#define PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_

#include <cstddef>
#include <memory>
#include <string>

#include "textio/file_system.h"

/// Writes text with CR LF line ends, through a buffer of its own. The first
/// failure sticks: later bytes are dropped and Close reports it.
class TextLineWriter {
 public:
  static constexpr std::size_t kDefaultBufferSize = 128 * 1024;

  explicit TextLineWriter(std::size_t buffer_size = kDefaultBufferSize);
  ~TextLineWriter();
  TextLineWriter(const TextLineWriter&) = delete;
  TextLineWriter& operator=(const TextLineWriter&) = delete;

  /// Creates the file at `path`, or truncates it.
  bool Open(const std::string& path, std::string* err);
  /// Creates a new file of its own name in `directory` and says which.
  bool OpenTemp(const std::string& directory, std::string* temp_path, std::string* err);

  /// Appends the bytes, each LF stored as CR LF and every other byte as it is.
  void WriteBytes(const unsigned char* bytes, std::size_t size);

  /// False once a write has failed.
  bool ok() const { return error_.empty(); }

  /// Writes out what the buffer holds and closes the file. False, with `err`
  /// set, when any write or the close failed.
  bool Close(std::string* err);

 private:
  void Append(const unsigned char* bytes, std::size_t size);
  void Flush();

  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  FileHandle file_ = kNoFile;
  std::string error_;
};

#endif  // PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_
