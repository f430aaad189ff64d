#ifndef PARAINDENT_TEXTIO_TEXT_LINE_READER_H_
#define PARAINDENT_TEXTIO_TEXT_LINE_READER_H_

#include <cstddef>
#include <memory>
#include <string>

#include "textio/file_system.h"
#include "textio/line_piece.h"

/// What ReadPiece has to say.
enum class ReadStatus { kPiece, kEnd, kError };

/// Reads a text file as line pieces, the way a text-mode stream would: a CR LF
/// pair becomes one LF, and the first 0x1A byte ends the text for good. Bytes
/// are never decoded, and how the file is cut into reads never shows in the
/// pieces.
class TextLineReader {
 public:
  /// The size of each read from the file. Tests make it tiny so that CR LF
  /// pairs and 0x1A bytes fall across reads.
  static constexpr std::size_t kDefaultReadSize = 256 * 1024;

  explicit TextLineReader(std::size_t read_size = kDefaultReadSize);
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  bool Open(const std::string& path, std::string* err);

  /// Puts the next piece in `buffer`, NUL after it: a whole line with its LF
  /// when it fits, else the next 1,023 bytes of it. kEnd when no byte is left;
  /// kError, with `err` set, when the file could not be read.
  ReadStatus ReadPiece(unsigned char (&buffer)[LineBufferSize], LinePiece* piece,
                       std::string* err);

  /// True when the file opens with a UTF-16 byte-order mark (FF FE or FE FF).
  /// Neither byte occurs in Shift_JIS text.
  bool StartsWithUtf16Mark();

  const FileIdentity& identity() const { return identity_; }

  void Close();

 private:
  /// Reads until a whole piece's worth of raw bytes is at hand or the input ends.
  void Fill();

  std::size_t read_size_;
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t capacity_;
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // one past the last byte read
  bool input_ended_ = false;
  bool at_line_start_ = true;
  std::string read_error_;
  FileHandle file_ = kNoFile;
  FileIdentity identity_;
};

#endif  // PARAINDENT_TEXTIO_TEXT_LINE_READER_H_
