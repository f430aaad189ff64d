#include "textio/text_line_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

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

/// Every piece the reader makes of `file_bytes`, reading `read_size` bytes at
/// a time, in units of `unit` bytes after the first `skip` bytes.
std::vector<Piece> Pieces(const std::string& file_bytes, std::size_t read_size,
                          std::size_t unit = 1, bool big_endian = false, std::size_t skip = 0) {
  ScratchDir dir;
  WriteBytesToFile(dir / "in", file_bytes);
  TextLineReader reader(read_size);
  std::string err;
  EXPECT_TRUE(reader.Open(dir / "in", &err)) << err;
  if (unit != 1 || skip != 0) {
    // As a run does: look at the head, then start the text after the mark.
    const unsigned char* head;
    std::size_t size;
    bool whole;
    EXPECT_TRUE(reader.Head(skip + 1, &head, &size, &whole, &err)) << err;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), size), file_bytes.substr(0, size));
    reader.StartText(skip, unit, big_endian);
  }
  std::vector<Piece> pieces;
  LinePiece piece;
  ReadStatus status;
  while ((status = reader.ReadPiece(&piece, &err)) == ReadStatus::kPiece) {
    EXPECT_GE(piece.size, 1u);
    EXPECT_LE(piece.size, kMaxPieceSize);
    EXPECT_TRUE(piece.size % unit == 0 || piece.size == 1) << "a piece cuts a unit";
    pieces.push_back({std::string(reinterpret_cast<const char*>(piece.bytes), piece.size),
                      piece.continues_line});
  }
  EXPECT_EQ(status, ReadStatus::kEnd) << err;
  // Once ended, it stays ended.
  EXPECT_EQ(reader.ReadPiece(&piece, &err), ReadStatus::kEnd);
  return pieces;
}

// Read sizes that put a read boundary at every offset of the short cases, and
// on either side of the piece size.
const std::size_t kReadSizes[] = {1, 2, 3, 5, 1023, 1024, 1025, TextLineReader::kDefaultReadSize};

TEST(TextLineReader, LineEndsAndEndMark) {
  struct Case {
    std::string file;
    std::vector<std::string> pieces;
  } cases[] = {
      {"A\r\nB\r\n", {"A\n", "B\n"}},
      {"A\nB\n", {"A\n", "B\n"}},
      {"A\rB\n", {"A\rB\n"}},
      {"A\r\r\n", {"A\r\n"}},
      {"A\r", {"A\r"}},
      {"A\n\x1A" "B\n", {"A\n"}},
      {"\x1A" "A\n", {}},
      {"AB", {"AB"}},
      {"\r\n\r\n", {"\n", "\n"}},
      {"", {}},
      {"A\r\x1A\n", {"A\r"}},               // the CR before the end mark stays a CR
      {"\r\r\r\n\n", {"\r\r\n", "\n"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b\n", 4)}},
      {"\xFF\xFE" "A\n", {"\xFF\xFE" "A\n"}},  // no byte is special but LF, CR, 0x1A
      {"\x81\r\n\x82\x0A", {"\x81\n", "\x82\n"}},
  };
  for (std::size_t read_size : kReadSizes) {
    for (const auto& c : cases) {
      std::vector<Piece> expected;
      for (const auto& bytes : c.pieces) expected.push_back({bytes, false});
      EXPECT_EQ(Pieces(c.file, read_size), expected)
          << "file of " << c.file.size() << " bytes, read size " << read_size;
    }
  }
}

TEST(TextLineReader, LongLinesComeInPiecesOfAtMost1023Bytes) {
  const std::string x1022(1022, 'x'), x1023(1023, 'x');
  struct Case {
    std::string file;
    std::vector<Piece> pieces;
  } cases[] = {
      {x1022 + "\n", {{x1022 + "\n", false}}},
      {x1022 + "\r\n", {{x1022 + "\n", false}}},
      {x1023 + "\n", {{x1023, false}, {"\n", true}}},
      {x1023 + "\r\n", {{x1023, false}, {"\n", true}}},
      {x1022 + "\r\r\n", {{x1022 + "\r", false}, {"\n", true}}},
      {x1023, {{x1023, false}}},
      {x1023 + "y", {{x1023, false}, {"y", true}}},
      {std::string(2500, 'x') + "\nz\n",
       {{x1023, false}, {x1023, true}, {std::string(454, 'x') + "\n", true}, {"z\n", false}}},
      {x1023 + x1023 + "\n" + "z\n", {{x1023, false}, {x1023, true}, {"\n", true}, {"z\n", false}}},
  };
  for (std::size_t read_size : kReadSizes) {
    for (const auto& c : cases) {
      EXPECT_EQ(Pieces(c.file, read_size), c.pieces)
          << "file of " << c.file.size() << " bytes, read size " << read_size;
    }
  }
}

TEST(TextLineReader, EndMarkInALongLine) {
  std::string file = std::string(3000, 'x');
  file[1500] = 0x1A;
  for (std::size_t read_size : kReadSizes) {
    EXPECT_EQ(Pieces(file, read_size),
              (std::vector<Piece>{{std::string(1023, 'x'), false}, {std::string(477, 'x'), true}}))
        << "read size " << read_size;
  }
}

/// The same text in UTF-16 of either byte order: each byte of `text` becomes
/// one unit.
std::string Units(const std::string& text, bool big_endian) {
  std::string out;
  for (char byte : text) {
    out += big_endian ? '\0' : byte;
    out += big_endian ? byte : '\0';
  }
  return out;
}

TEST(TextLineReader, Utf16LineEndsAndEndMarkAreUnits) {
  struct Case {
    std::string file;  // one byte per unit, widened for each byte order
    std::vector<Piece> pieces;
  } cases[] = {
      {"A\r\nB\r\n", {{"A\n", false}, {"B\n", false}}},
      {"A\nB", {{"A\n", false}, {"B", false}}},
      {"A\rB\n", {{"A\rB\n", false}}},
      {"A\r\r\n", {{"A\r\n", false}}},
      {"A\r", {{"A\r", false}}},
      {"A\n\x1A" "B\n", {{"A\n", false}}},
      {"\x1A" "A\n", {}},
      {"\r\n\r\n", {{"\n", false}, {"\n", false}}},
      {"", {}},
      {std::string(510, 'x') + "\r\n", {{std::string(510, 'x') + "\n", false}}},
      {std::string(511, 'x') + "\n", {{std::string(511, 'x'), false}, {"\n", true}}},
      {std::string(1200, 'x') + "\nz",
       {{std::string(511, 'x'), false}, {std::string(511, 'x'), true},
        {std::string(178, 'x') + "\n", true}, {"z", false}}},
  };
  for (bool big_endian : {false, true}) {
    for (std::size_t read_size : kReadSizes) {
      for (const auto& c : cases) {
        std::vector<Piece> expected;
        for (const auto& piece : c.pieces)
          expected.push_back({Units(piece.bytes, big_endian), piece.continues_line});
        EXPECT_EQ(Pieces(Units(c.file, big_endian), read_size, 2, big_endian), expected)
            << (big_endian ? "BE" : "LE") << ", file of " << c.file.size()
            << " units, read size " << read_size;
      }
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
  for (std::size_t read_size : kReadSizes) {
    for (const auto& c : cases) {
      EXPECT_EQ(Pieces(c.file, read_size, 2, false), c.pieces)
          << "file of " << c.file.size() << " bytes, read size " << read_size;
    }
  }
}

TEST(TextLineReader, TheHeadIsRawAndTheMarkIsPassedOver) {
  // An end-mark byte in the head is no end before the encoding is known.
  const std::string file = std::string("\xFF\xFE\x1A\x30\n\0", 6);
  for (std::size_t read_size : kReadSizes) {
    EXPECT_EQ(Pieces(file, read_size, 2, false, 2),
              (std::vector<Piece>{{std::string("\x1A\x30\n\0", 4), false}}));
    EXPECT_EQ(Pieces("\xEF\xBB\xBF" "a\r\n\x1A", read_size, 1, false, 3),
              (std::vector<Piece>{{"a\n", false}}));
  }
}

TEST(TextLineReader, RefusesWhatIsNotARegularFile) {
  ScratchDir dir;
  TextLineReader reader;
  std::string err;
  EXPECT_FALSE(reader.Open(dir / "missing", &err));
  EXPECT_FALSE(err.empty());
  err.clear();
  EXPECT_FALSE(reader.Open(dir.path().string(), &err));
  EXPECT_FALSE(err.empty());
}

}  // namespace
