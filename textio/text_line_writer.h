#ifndef PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_
#define PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "textio/encoding.h"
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

  /// Appends the bytes as they are, with no translation: for bytes that hold
  /// no line end, such as a byte-order mark.
  void WriteVerbatim(const unsigned char* bytes, std::size_t size) {
    if (capacity_ - used_ >= size) {
      std::memcpy(buffer_.get() + used_, bytes, size);
      used_ += size;
      return;
    }
    Append(bytes, size);
  }

  // WriteMark, WritePiece and WriteUnitPiece say false once a write has
  // failed. Only a flush to the file can fail, so when the bytes fit in the
  // buffer they say true at once, and a caller's check of it costs nothing.

  /// WriteVerbatim for a mark of at most kMaxMarkSize bytes, such as the
  /// indent: the whole array is copied at once (the buffer has room to
  /// spare) and `size` bytes of it counted, with no library call.
  bool WriteMark(const unsigned char (&mark)[kMaxMarkSize], std::size_t size) {
    if (capacity_ - used_ >= size) {
      std::memcpy(buffer_.get() + used_, mark, kMaxMarkSize);
      used_ += size;
      return true;
    }
    Append(mark, size);
    return ok();
  }

  /// WriteBytes for a line piece as the reader hands it out: LF can only be
  /// its last byte, so only that byte is looked at. Every byte of a run
  /// passes here, so it must stay cheap.
  bool WritePiece(const LinePiece& piece) {
    const unsigned char* const bytes = piece.bytes;
    const std::size_t size = piece.size;
    // Locals, not members, across the stores: a store through unsigned char
    // may alias anything and would make the compiler load the members again.
    unsigned char* const out = buffer_.get();
    const std::size_t used = used_;
    if (capacity_ - used > size) {
      const bool ends_line = bytes[size - 1] == 0x0A;
      if (size <= kShortLine) {
        CopyShortLine(out + used, bytes);  // both sides have room to spare
      } else {
        std::memcpy(out + used, bytes, size);
      }
      if (ends_line) {
        out[used + size - 1] = 0x0D;
        out[used + size] = 0x0A;
      }
      used_ = used + size + ends_line;
      return true;
    }
    WriteBytes(bytes, size);
    return ok();
  }

  /// WritePiece for a piece of two-byte units: a LF unit at its end is
  /// stored as the units CR LF, in the byte order given.
  bool WriteUnitPiece(const LinePiece& piece, bool big_endian) {
    const unsigned char* const bytes = piece.bytes;
    const std::size_t size = piece.size;
    // Where in a unit its low-order byte sits: first in little-endian order.
    const std::size_t low = big_endian ? 1 : 0;
    const bool ends_line = size >= 2 && bytes[size - 2 + low] == 0x0A && bytes[size - 1 - low] == 0;
    unsigned char* const out = buffer_.get();
    const std::size_t used = used_;
    if (capacity_ - used >= size + 2) {
      if (size <= kShortLine) {
        CopyShortLine(out + used, bytes);
      } else {
        std::memcpy(out + used, bytes, size);
      }
      if (ends_line) {
        // The LF unit moves on by one unit, and a CR unit takes its place.
        out[used + size - 2 + low] = 0x0D;
        out[used + size + low] = 0x0A;
        out[used + size + 1 - low] = 0;
      }
      used_ = used + size + (ends_line ? 2 : 0);
      return true;
    }
    if (ends_line) {
      const unsigned char cr_lf[4] = {static_cast<unsigned char>(low ? 0 : 0x0D),
                                      static_cast<unsigned char>(low ? 0x0D : 0),
                                      static_cast<unsigned char>(low ? 0 : 0x0A),
                                      static_cast<unsigned char>(low ? 0x0A : 0)};
      Append(bytes, size - 2);
      Append(cr_lf, sizeof cr_lf);
      return ok();
    }
    Append(bytes, size);
    return ok();
  }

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
