#ifndef PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_
#define PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "textio/file_system.h"
#include "textio/line_piece.h"

/// Writes text with CR LF line ends, through a buffer of its own. The first
/// failure sticks: later bytes are dropped and Close reports it.
class TextLineWriter {
 public:
  static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

  explicit TextLineWriter(std::size_t buffer_size = kDefaultBufferSize);
  ~TextLineWriter();
  TextLineWriter(const TextLineWriter&) = delete;
  TextLineWriter& operator=(const TextLineWriter&) = delete;

  /// Creates the file at `path`, or truncates it.
  bool Open(const std::string& path, std::string* err);
  /// Creates a new file of its own name in `folder` and says which.
  bool OpenTemp(const Folder& folder, std::string* temp_name, std::string* err);
  /// Writes to a file that is already open, such as standard output. Close
  /// then writes out the buffer but leaves the file open.
  void Attach(FileHandle file);

  /// Appends the bytes, each LF stored as CR LF and every other byte as it is.
  void WriteBytes(const unsigned char* bytes, std::size_t size);

  /// WriteBytes for bytes that hold no LF, such as a mark: nothing to translate.
  void WriteText(const unsigned char* text, std::size_t size) {
    if (capacity_ - used_ >= size) {
      std::memcpy(buffer_.get() + used_, text, size);
      used_ += size;
      return;
    }
    WriteBytes(text, size);
  }

  /// WriteBytes for a line piece as the reader leaves it in the line buffer:
  /// LF can only be its last byte, so only that byte is looked at. Every byte
  /// of a run passes here, so it must stay cheap.
  void WritePiece(const unsigned char (&buffer)[LineBufferSize], std::size_t size) {
    // Locals, not members, across the stores: a store through unsigned char
    // may alias anything and would make the compiler load the members again.
    unsigned char* const out = buffer_.get();
    const std::size_t used = used_;
    if (capacity_ - used > size && size > 0) {
      const bool ends_line = buffer[size - 1] == 0x0A;
      if (size <= kShortLine) {
        CopyShortLine(out + used, buffer);  // the output has room to spare
      } else {
        std::memcpy(out + used, buffer, size);
      }
      if (ends_line) {
        out[used + size - 1] = 0x0D;
        out[used + size] = 0x0A;
      }
      used_ = used + size + ends_line;
      return;
    }
    WriteBytes(buffer, size);
  }

  /// WritePiece for a piece of two-byte units: a LF unit at its end is
  /// stored as the units CR LF, in the byte order given.
  void WriteUnitPiece(const unsigned char* piece, std::size_t size, bool big_endian);

  /// False once a write has failed.
  bool ok() const { return error_.empty(); }

  /// Writes out what the buffer holds and has the system put the file's data
  /// on the disk, leaving the file open. False, with `err` set, when any write
  /// so far or the flush failed.
  bool Commit(std::string* err);

  /// The open file, for what is done to it as a whole (its permissions, its move).
  FileHandle file() const { return file_; }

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
  bool owns_file_ = true;
  std::string error_;
};

#endif  // PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_
