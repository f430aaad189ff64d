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
/// pair becomes one LF, and the first end mark (0x1A) ends the text for good.
/// It works on code units of one byte, or of two in either byte order for
/// UTF-16, where CR, LF and the end mark are units too. Nothing is decoded
/// further, and how the file is cut into reads never shows in the pieces.
class TextLineReader {
 public:
  /// The size of each read from the file. Tests make it tiny so that CR LF
  /// pairs and end marks fall across reads.
  static constexpr std::size_t kDefaultReadSize = 256 * 1024;

  explicit TextLineReader(std::size_t read_size = kDefaultReadSize);
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  bool Open(const std::string& path, std::string* err);
  /// Reads from a file that is already open, such as standard input. The
  /// reader does not close it.
  void Attach(FileHandle file);

  /// Before the first piece: the first bytes of the input exactly as they are
  /// in the file, at least `want` of them unless `whole` says that is all the
  /// input has. False, with `err` set, when the file could not be read.
  bool Head(std::size_t want, const unsigned char** bytes, std::size_t* size, bool* whole,
            std::string* err);

  /// Before the first piece: passes over `size` bytes of the head (a
  /// byte-order mark) and says how the text is cut into units from there on.
  /// Until this is called the text is read in units of one byte.
  void StartText(std::size_t skip, std::size_t unit, bool big_endian);

  /// Hands out the next piece: a whole line with its LF when it fits, else
  /// the next kMaxPieceSize bytes of it (whole units). kEnd when no byte is
  /// left; kError, with `err` set, when the file could not be read.
  ReadStatus ReadPiece(LinePiece* piece, std::string* err) {
    if (unit_ == 2) return ReadUnitPiece(piece, err);
    return ReadBytePiece(piece, err);
  }

  /// ReadPiece for each kind of unit, for a caller that knows which.
  ReadStatus ReadBytePiece(LinePiece* piece, std::string* err);
  ReadStatus ReadUnitPiece(LinePiece* piece, std::string* err);

  const FileIdentity& identity() const { return identity_; }
  /// The opened file's permission bits (POSIX).
  std::uint32_t permissions() const { return permissions_; }

  void Close();

 private:
  /// Reads until `want` raw bytes are at hand or the input ends.
  void Fill(std::size_t want);
  /// Fill for the next piece: kPiece when bytes are at hand, kEnd when the
  /// input has none left, kError (with `err` set) when it could not be read.
  ReadStatus Refill(std::string* err);
  /// Looks for the end mark in what was read since the last look.
  void ScanForEndMark();
  std::size_t read_size_;
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t capacity_;
  std::size_t begin_ = 0;    // first byte not yet handed out; always on a unit's start
  std::size_t end_ = 0;      // one past the last byte of text read
  std::size_t scanned_ = 0;  // bytes before this were looked at for the end mark
  std::size_t unit_ = 1;     // bytes per code unit
  bool big_endian_ = false;  // for units of two bytes
  bool started_ = false;     // StartText was called, or the first piece read
  bool input_ended_ = false;
  bool at_line_start_ = true;
  std::string read_error_;
  FileHandle file_ = kNoFile;
  bool owns_file_ = false;
  FileIdentity identity_;
  std::uint32_t permissions_ = 0;
};

#endif  // PARAINDENT_TEXTIO_TEXT_LINE_READER_H_
