#include "textio/text_line_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textio/byte_stream.h"

namespace {

struct Piece {
  std::string bytes;
  bool continues_line;
  bool operator==(const Piece& other) const {
    return bytes == other.bytes && continues_line == other.continues_line;
  }
};

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
  return out << piece.bytes.size() << " bytes" << (piece.continues_line ? " (continued)" : "");
}

/// `text`, one byte a unit, in the units of `encoding`: as it is for single
/// bytes, each byte widened to a 16-bit unit in UTF-16.
std::string Widened(const std::string& text, Encoding encoding) {
  if (TableOf(encoding).unit == 1) return text;
  const bool big_endian = TableOf(encoding).big_endian;
  std::string out;
  for (char byte : text) {
    out += big_endian ? '\0' : byte;
    out += big_endian ? byte : '\0';
  }
  return out;
}

/// Every piece the reader makes of `file_bytes`, read `read_size` bytes at a
/// time, in the units of `encoding` after the first `skip` bytes.
std::vector<Piece> Pieces(const std::string& file_bytes, std::size_t read_size,
                          Encoding encoding = Encoding::kShiftJis, std::size_t skip = 0,
                          bool cr_line_ends = false) {
  MemorySource source(file_bytes, read_size);
  TextLineReader reader(read_size);
  reader.Attach(&source);
  Error err;
  // As a run does: look at the head, then start the text after the mark.
  const unsigned char* head;
  std::size_t size;
  bool whole;
  EXPECT_TRUE(reader.Head(skip + 1, &head, &size, &whole, &err));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), size), file_bytes.substr(0, size));
  reader.StartText(skip, encoding, cr_line_ends);
  const std::size_t unit = TableOf(encoding).unit;
  std::vector<Piece> pieces;
  LinePiece piece;
  ReadStatus status;
  while ((status = reader.ReadPiece(&piece, &err)) == ReadStatus::kPiece) {
    // The line end, written here as the LF unit it is handed out as, counts
    // as a unit of the piece.
    std::string bytes(reinterpret_cast<const char*>(piece.bytes), piece.size);
    if (piece.ends_line) bytes += Widened("\n", encoding);
    EXPECT_GE(bytes.size(), 1u);
    EXPECT_LE(bytes.size(), MaxPieceSize);
    EXPECT_TRUE(bytes.size() % unit == 0 || bytes.size() == 1) << "a piece cuts a unit";
    pieces.push_back({bytes, piece.continues_line});
  }
  EXPECT_EQ(status, ReadStatus::kEnd);
  // Once ended, it stays ended.
  EXPECT_EQ(reader.ReadPiece(&piece, &err), ReadStatus::kEnd);
  return pieces;
}

// Read sizes that put a read boundary at every offset of the short cases, and
// on either side of the piece size.
const std::size_t ReadSizes[] = {1, 2, 3, 5, 1023, 1024, 1025, TextLineReader::DefaultReadSize};

TEST(TextLineReader, OneCutterForEveryWidthOfUnit) {
  // Each case in units (one byte each here), read in single bytes and in
  // UTF-16 of either order; `max` is the most units a piece holds: 1,023
  // bytes, or 511 units of two bytes.
  for (Encoding encoding : {Encoding::kShiftJis, Encoding::kUtf16Le, Encoding::kUtf16Be}) {
    const std::size_t max = MaxPieceSize / TableOf(encoding).unit;
    const std::string x(max - 1, 'x'), full(max, 'x');
    struct Case {
      std::string file;
      std::vector<Piece> pieces;
    } cases[] = {
        {"A\r\nB\r\n", {{"A\n", false}, {"B\n", false}}},
        {"A\nB\n", {{"A\n", false}, {"B\n", false}}},
        {"A\nB", {{"A\n", false}, {"B", false}}},
        {"A\rB\n", {{"A\rB\n", false}}},
        {"A\r\r\n", {{"A\r\n", false}}},
        {"A\r", {{"A\r", false}}},
        {"A\n\x1A"
         "B\n",
         {{"A\n", false}}},
        {"\x1A"
         "A\n",
         {}},
        {"\r\n\r\n", {{"\n", false}, {"\n", false}}},
        {"", {}},
        {"A\r\x1A\n", {{"A\r", false}}},  // the CR before the end mark stays a CR
        {"\r\r\r\n\n", {{"\r\r\n", false}, {"\n", false}}},
        // Long lines come in pieces of at most `max` units.
        {x + "\n", {{x + "\n", false}}},
        {x + "\r\n", {{x + "\n", false}}},
        {full + "\n", {{full, false}, {"\n", true}}},
        {full + "\r\n", {{full, false}, {"\n", true}}},
        {x + "\r\r\n", {{x + "\r", false}, {"\n", true}}},
        {full, {{full, false}}},
        {full + "y", {{full, false}, {"y", true}}},
        {full + full + "xy\nz\n", {{full, false}, {full, true}, {"xy\n", true}, {"z\n", false}}},
        {full + full + "\n" + "z\n", {{full, false}, {full, true}, {"\n", true}, {"z\n", false}}},
        {full + "xy\x1A" + "z\n", {{full, false}, {"xy", true}}},
    };
    for (std::size_t read_size : ReadSizes) {
      for (const auto& c : cases) {
        std::vector<Piece> expected;
        for (const auto& piece : c.pieces)
          expected.push_back({Widened(piece.bytes, encoding), piece.continues_line});
        EXPECT_EQ(Pieces(Widened(c.file, encoding), read_size, encoding), expected)
            << TableOf(encoding).name << ", file of " << c.file.size() << " units, read size "
            << read_size;
      }
    }
  }
}

TEST(TextLineReader, CrAloneEndsLinesWhenToldSo) {
  // Each case in units, read in single bytes and in UTF-16 of either order.
  for (Encoding encoding : {Encoding::kShiftJis, Encoding::kUtf16Le, Encoding::kUtf16Be}) {
    const std::size_t max = MaxPieceSize / TableOf(encoding).unit;
    const std::string full(max, 'x');
    struct Case {
      std::string file;
      std::vector<Piece> pieces;
    } cases[] = {
        {"A\rB\r", {{"A\n", false}, {"B\n", false}}},
        {"A\r\rB", {{"A\n", false}, {"\n", false}, {"B", false}}},
        {"A\r\nB\nC", {{"A\n", false}, {"B\n", false}, {"C", false}}},
        {"A\r", {{"A\n", false}}},
        {full + "\r\n", {{full, false}, {"\n", true}}},
        {full.substr(1) + "\r\n", {{full.substr(1) + "\n", false}}},
    };
    for (std::size_t read_size : ReadSizes) {
      for (const auto& c : cases) {
        std::vector<Piece> expected;
        for (const auto& piece : c.pieces)
          expected.push_back({Widened(piece.bytes, encoding), piece.continues_line});
        EXPECT_EQ(Pieces(Widened(c.file, encoding), read_size, encoding, 0, true), expected)
            << TableOf(encoding).name << ", file of " << c.file.size() << " units, read size "
            << read_size;
      }
    }
  }
  // A CR unit, then an odd byte that is a LF unit's first half: no pair.
  EXPECT_EQ(Pieces(std::string("a\0\r\0\n", 5), 2, Encoding::kUtf16Le, 0, true),
            (std::vector<Piece>{{std::string("a\0\n\0", 4), false}, {"\n", true}}));
}

TEST(TextLineReader, SingleBytesAreNotLookedAtButLfCrAndTheEndMark) {
  struct Case {
    std::string file;
    std::vector<std::string> pieces;
  } cases[] = {
      {std::string("a\0b\r\n", 5), {std::string("a\0b\n", 4)}},
      {"\xFF\xFE"
       "A\n",
       {"\xFF\xFE"
        "A\n"}},
      {"\x81\r\n\x82\x0A", {"\x81\n", "\x82\n"}},
  };
  for (std::size_t read_size : ReadSizes) {
    for (const auto& c : cases) {
      std::vector<Piece> expected;
      for (const auto& bytes : c.pieces) expected.push_back({bytes, false});
      EXPECT_EQ(Pieces(c.file, read_size), expected)
          << "file of " << c.file.size() << " bytes, read size " << read_size;
    }
  }
}

TEST(TextLineReader, Utf16BytesThatOnlyLookLikeLineEnds) {
  // In UTF-16 LE, 0A 0D is U+0D0A and 1A 30 is U+301A: text, not line ends
  // or an end mark; the same bytes one place over are. A final odd byte goes
  // out as it is, as the rest of the line before it.
  struct Case {
    std::string file;
    std::vector<Piece> pieces;
  } cases[] = {
      {std::string("\x0A\x0D\x1A\x30", 4), {{std::string("\x0A\x0D\x1A\x30", 4), false}}},
      {std::string("a\0\x0D\x0A\x0A\0", 6), {{std::string("a\0\x0D\x0A\x0A\0", 6), false}}},
      {std::string("a\0\x0D\0\x0A\0", 6), {{std::string("a\0\x0A\0", 4), false}}},
      {std::string("a\0\x0A\0z", 5), {{std::string("a\0\x0A\0", 4), false}, {"z", true}}},
      {std::string("a\0z", 3), {{std::string("a\0", 2), false}, {"z", true}}},
      {std::string("a\0\x1A\0z", 5), {{std::string("a\0", 2), false}}},
      {std::string("\x1A", 1), {{"\x1A", true}}},
  };
  for (std::size_t read_size : ReadSizes) {
    for (const auto& c : cases) {
      EXPECT_EQ(Pieces(c.file, read_size, Encoding::kUtf16Le), c.pieces)
          << "file of " << c.file.size() << " bytes, read size " << read_size;
    }
  }
}

TEST(FindEndMark, OnlyAWholeUnitOf1AIsTheMark) {
  // The bytes as one encoding holds them; where the mark's unit begins, or
  // the size when there is none. A 1A byte beside a 00 of the next unit is
  // no mark: units are found whole, not as any two bytes in a row.
  struct Case {
    Encoding encoding;
    std::string bytes;
    std::size_t mark;
  } cases[] = {
      {Encoding::kShiftJis,
       "ab\x1A"
       "c\x1A",
       2},
      {Encoding::kShiftJis, "abc", 3},
      {Encoding::kUtf16Le, std::string("a\0\x1A\0", 4), 2},
      {Encoding::kUtf16Le, std::string("\x1A\x30\x30\x1A", 4), 4},  // U+301A, U+1A30
      {Encoding::kUtf16Le, std::string("\x30\x1A\0\x30", 4), 4},    // 1A 00 across two units
      {Encoding::kUtf16Le, std::string("\x1A\x1A\x1A\0", 4), 2},    // U+1A1A, then the mark
      {Encoding::kUtf16Be, std::string("\0a\0\x1A", 4), 2},
      {Encoding::kUtf16Be, std::string("\x1A\0", 2), 2},          // U+1A00
      {Encoding::kUtf16Be, std::string("\x30\0\x1A\x30", 4), 4},  // 00 1A across two units
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(FindEndMark(TableOf(c.encoding), bytes, c.bytes.size()), c.mark)
        << TableOf(c.encoding).name << ", " << c.bytes.size() << " bytes";
  }
}

TEST(TextLineReader, TheHeadIsRawAndTheMarkIsPassedOver) {
  // An end-mark byte in the head is no end before the encoding is known.
  const std::string file = std::string("\xFF\xFE\x1A\x30\n\0", 6);
  for (std::size_t read_size : ReadSizes) {
    EXPECT_EQ(Pieces(file, read_size, Encoding::kUtf16Le, 2),
              (std::vector<Piece>{{std::string("\x1A\x30\n\0", 4), false}}));
    EXPECT_EQ(Pieces("\xEF\xBB\xBF"
                     "a\r\n\x1A",
                     read_size, Encoding::kUtf8, 3),
              (std::vector<Piece>{{"a\n", false}}));
  }
}

/// A source whose reads fail after `good` bytes.
class FailingSource : public ByteSource {
 public:
  explicit FailingSource(std::size_t good) : good_(good) {}
  std::int64_t Read(unsigned char* bytes, std::size_t size, Error* err) override {
    if (given_ == good_) {
      *err = Error{Fault::kSystem, 5, "Input/output error"};
      return -1;
    }
    const std::size_t count = std::min(size, good_ - given_);
    std::memset(bytes, 'x', count);
    given_ += count;
    return static_cast<std::int64_t>(count);
  }

 private:
  std::size_t good_, given_ = 0;
};

TEST(TextLineReader, AFailedReadIsAnErrorNotAnEnd) {
  for (std::size_t good : {0, 10, 300000}) {
    FailingSource source(good);
    TextLineReader reader;
    reader.Attach(&source);
    reader.StartText(0, Encoding::kShiftJis);
    LinePiece piece;
    Error err;
    ReadStatus status;
    while ((status = reader.ReadPiece(&piece, &err)) == ReadStatus::kPiece) {
    }
    EXPECT_EQ(status, ReadStatus::kError) << good;
    EXPECT_EQ(err.text, "Input/output error");
  }
}

}  // namespace
