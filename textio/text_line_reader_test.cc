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

/// Every piece the reader makes of `file_bytes`, reading `read_size` bytes at a time.
std::vector<Piece> Pieces(const std::string& file_bytes, std::size_t read_size) {
  ScratchDir dir;
  WriteBytesToFile(dir / "in", file_bytes);
  TextLineReader reader(read_size);
  std::string err;
  EXPECT_TRUE(reader.Open(dir / "in", &err)) << err;
  std::vector<Piece> pieces;
  unsigned char buffer[LineBufferSize];
  LinePiece piece;
  ReadStatus status;
  while ((status = reader.ReadPiece(buffer, &piece, &err)) == ReadStatus::kPiece) {
    EXPECT_GE(piece.size, 1u);
    EXPECT_LE(piece.size, kMaxPieceSize);
    EXPECT_EQ(buffer[piece.size], 0) << "no NUL after the piece";
    pieces.push_back({std::string(reinterpret_cast<char*>(buffer), piece.size),
                      piece.continues_line});
  }
  EXPECT_EQ(status, ReadStatus::kEnd) << err;
  // Once ended, it stays ended.
  EXPECT_EQ(reader.ReadPiece(buffer, &piece, &err), ReadStatus::kEnd);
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
