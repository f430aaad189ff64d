#include "textio/text_line_reader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/encoding.h"

namespace {

constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
// The end-of-file mark of old text files; nothing after it is text.
constexpr unsigned char kEndOfText = 0x1A;

/// The most text a piece of two-byte units holds: whole units only.
constexpr std::size_t kMaxUnitPieceSize = kMaxPieceSize / 2 * 2;

/// Where the first LF among `size` bytes is, or `size` when there is none.
/// Lines are short, so a library search's start-up costs more than the
/// search: this one is inlined, and looks at 16 bytes at a time, reading up
/// to 15 bytes past the end (the buffer has room to spare there).
inline std::size_t FindLf(const unsigned char* bytes, std::size_t size) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  for (std::size_t at = 0; at < size; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, lf));
    if (mask != 0) return std::min(size, at + static_cast<std::size_t>(__builtin_ctz(mask)));
  }
  return size;
#else
  const void* lf = std::memchr(bytes, kLf, size);
  return lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes) : size;
#endif
}

/// FindLf for units of two bytes: where the first unit of value `value`
/// (below 0x100) among `size` bytes of whole units begins, or `size`.
/// `low_place` is where a unit's low-order byte sits: 0 in little-endian
/// order, 1 in big-endian.
inline std::size_t FindUnit(const unsigned char* bytes, std::size_t size, unsigned char value,
                            std::size_t low_place) {
#if defined(__SSE2__)
  // The unit read as a little-endian number, which is how x86 loads it.
  const __m128i unit = _mm_set1_epi16(static_cast<short>(value << (8 * low_place)));
  for (std::size_t at = 0; at < size; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, unit));
    if (mask != 0) return std::min(size, at + static_cast<std::size_t>(__builtin_ctz(mask)));
  }
  return size;
#else
  for (std::size_t at = 0; at < size; at += 2) {
    if (bytes[at + low_place] == value && bytes[at + 1 - low_place] == 0) return at;
  }
  return size;
#endif
}

}  // namespace

TextLineReader::TextLineReader(std::size_t read_size)
    : read_size_(std::max<std::size_t>(read_size, 1)),
      // Room for one read, or for the head that decides the encoding, on top
      // of the at most LineBufferSize - 1 bytes that Fill keeps from before.
      capacity_(std::max(read_size_, kDetectionWindow + 1) + LineBufferSize) {
  // Room to spare past the end, as a piece may be read kShortLine bytes from
  // its start, and FindLf and FindUnit 15 bytes past their window; zeroed,
  // so that what is read past the text is a defined value.
  bytes_.reset(new unsigned char[capacity_ + kShortLine]());
}

TextLineReader::~TextLineReader() { Close(); }

bool TextLineReader::Open(const std::string& path, std::string* err) {
  Close();
  FileHandle file;
  if (!OpenInputFile(path, &file, &identity_, &permissions_, err)) return false;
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
  const std::size_t whole = (end_ - scanned_) / 2 * 2;
  const std::size_t at = FindUnit(bytes_.get() + scanned_, whole, kEndOfText, big_endian_ ? 1 : 0);
  if (at < whole) {
    end_ = scanned_ + at;
    input_ended_ = true;
    scanned_ = end_;
    return;
  }
  scanned_ += whole;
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

ReadStatus TextLineReader::Refill(std::string* err) {
  Fill(LineBufferSize);
  if (!read_error_.empty()) {
    *err = read_error_;
    return ReadStatus::kError;
  }
  return end_ == begin_ ? ReadStatus::kEnd : ReadStatus::kPiece;
}

ReadStatus TextLineReader::ReadBytePiece(LinePiece* piece, std::string* err) {
  // Every byte of the input passes here, one line at a time, so the members
  // are read into locals first: a store through an unsigned char pointer may
  // alias anything, and would make the compiler load them again.
  std::size_t begin = begin_;
  std::size_t available = end_ - begin;
  // A window of LineBufferSize raw bytes always holds a whole piece: at most
  // 1,023 bytes, or 1,022 and a CR LF pair that becomes one LF.
  if (available < LineBufferSize) {
    if (!started_) StartText(0, 1, false);
    const ReadStatus status = Refill(err);
    if (status != ReadStatus::kPiece) return status;
    begin = begin_;
    available = end_ - begin;
  }
  unsigned char* raw = bytes_.get() + begin;
  const std::size_t window = std::min(available, LineBufferSize);
  const std::size_t at = FindLf(raw, window);
  std::size_t take;  // raw bytes consumed
  std::size_t size;  // bytes in the piece
  bool ends_line = false;
  if (at < window) {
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
  piece->bytes = raw;
  piece->size = size;
  piece->continues_line = !at_line_start_;
  begin_ = begin + take;
  at_line_start_ = ends_line;
  // Where a CR LF pair ended the line, its CR is the piece's last byte: it
  // becomes the LF, in place, as the pair is handed out as one.
  if (ends_line) raw[size - 1] = kLf;
  return ReadStatus::kPiece;
}

ReadStatus TextLineReader::ReadUnitPiece(LinePiece* piece, std::string* err) {
  // The same steps as ReadBytePiece, on units of two bytes: a LF unit is a
  // 0x0A byte in the unit's low-order place and 0x00 in the other.
  const std::size_t low_place = big_endian_ ? 1 : 0;
  if (end_ - begin_ < LineBufferSize) {
    const ReadStatus status = Refill(err);
    if (status != ReadStatus::kPiece) return status;
  }
  unsigned char* raw = bytes_.get() + begin_;
  const std::size_t available = end_ - begin_;
  const std::size_t window = std::min(available, LineBufferSize) / 2 * 2;
  if (window == 0) {
    // Half a unit is all that is left of the input: it goes out as it is,
    // like the rest of a line, so it is never indented nor taken for a line.
    piece->bytes = raw;
    piece->size = 1;
    piece->continues_line = true;
    begin_ = end_;
    return ReadStatus::kPiece;
  }
  const std::size_t at = FindUnit(raw, window, kLf, low_place);
  std::size_t take, size;
  bool ends_line = false;
  if (at < window) {
    if (at >= 2 && raw[at - 2 + low_place] == kCr && raw[at - 1 - low_place] == 0) {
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
  piece->bytes = raw;
  piece->size = size;
  piece->continues_line = !at_line_start_;
  begin_ += take;
  at_line_start_ = ends_line;
  if (ends_line) {
    raw[size - 2 + low_place] = kLf;
    raw[size - 1 - low_place] = 0;
  }
  return ReadStatus::kPiece;
}
