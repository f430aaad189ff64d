#include "textio/text_line_writer.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textio/byte_stream.h"
#include "textio/units.h"

namespace {

/// Pieces through WritePiece in the given units, each after the indent; a
/// LF unit at a piece's end is its line end.
template <class Units>
std::string WrittenPieces(const std::vector<std::string>& pieces, const std::string& indent,
                          std::size_t buffer_size) {
  StringSink sink;
  TextLineWriter writer(buffer_size);
  writer.Attach(&sink);
  for (const auto& piece : pieces) {
    // A piece may be read past its end, as in the reader's buffer.
    std::vector<unsigned char> buffer(piece.begin(), piece.end());
    buffer.resize(piece.size() + ReadSlack);
    unsigned char mark[MaxCharacterSize] = {};
    std::memcpy(mark, indent.data(), indent.size());
    const std::size_t unit = Units::Size;
    const bool ends_line =
        piece.size() >= unit && Units::Is(buffer.data() + piece.size() - unit, 0x0A);
    writer.WritePiece<Units>(
        LinePiece{buffer.data(), piece.size() - (ends_line ? unit : 0), ends_line}, mark,
        indent.size());
  }
  Error err;
  EXPECT_TRUE(writer.Flush(&err));
  return sink.bytes();
}

/// Writes cut into pieces at each LF, as the reader cuts lines, and written
/// with no indent.
std::vector<std::string> LinesOf(const std::vector<std::string>& writes) {
  std::vector<std::string> pieces;
  for (const auto& bytes : writes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t lf = bytes.find('\n', at);
      const std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
      pieces.push_back(bytes.substr(at, end - at));
      at = end;
    }
  }
  return pieces;
}

std::string Written(const std::vector<std::string>& writes, std::size_t buffer_size) {
  return WrittenPieces<ByteUnits>(LinesOf(writes), "", buffer_size);
}

/// `text` with each LF made CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

TEST(TextLineWriter, EveryLfBecomesCrLf) {
  struct Case {
    std::vector<std::string> writes;
    std::string file;
  } cases[] = {
      {{"A\n"}, "A\r\n"},
      {{"A\r\n"}, "A\r\r\n"},
      {{"A"}, "A"},
      {{}, ""},
      {{"\n\n", "a\nb", "\n"}, "\r\n\r\na\r\nb\r\n"},
      {{std::string("\0\n\0", 3)}, std::string("\0\r\n\0", 4)},
      {{std::string(5000, 'x') + "\n" + std::string(7000, 'y')},
       std::string(5000, 'x') + "\r\n" + std::string(7000, 'y')},
  };
  // Small buffers make every write cross a flush, and the largest write bypass the buffer.
  for (std::size_t buffer_size : {1, 2, 3, 64, 4096, 1 << 20}) {
    for (const auto& c : cases) {
      EXPECT_EQ(Written(c.writes, buffer_size), c.file) << "buffer of " << buffer_size;
    }
  }
}

/// A sink whose every write fails, as a full disk's.
class FullSink : public ByteSink {
 public:
  bool Write(const unsigned char*, std::size_t, Error* err) override {
    ++writes;
    *err = Error{Fault::kSystem, 28, "No space left on device"};
    return false;
  }
  int writes = 0;
};

TEST(TextLineWriter, TheFirstFailedWriteSticks) {
  // Small buffers: the first write fails at once, and the later ones are not
  // tried and do not hide it; large: the failure only shows when the buffer
  // goes out.
  for (std::size_t buffer_size : {4, 1 << 20}) {
    FullSink sink;
    TextLineWriter writer(buffer_size);
    writer.Attach(&sink);
    unsigned char line[7 + ReadSlack] = "abcdef";
    for (int i = 0; i < 3; ++i) writer.WritePiece<ByteUnits>(LinePiece{line, 6, true});
    EXPECT_EQ(writer.ok(), buffer_size > 7) << "buffer of " << buffer_size;
    Error err;
    EXPECT_FALSE(writer.Flush(&err)) << "buffer of " << buffer_size;
    EXPECT_EQ(err.text, "No space left on device");
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(sink.writes, 1);
  }
}

TEST(TextLineWriter, IndentedPiecesComeOutWithCrLf) {
  const std::vector<std::string> pieces = {"a\n",
                                           "\n",
                                           std::string(64, 'x') + "\n",
                                           std::string(63, 'y') + "\n",
                                           std::string(65, 'z'),
                                           "tail",
                                           std::string(1022, 'w') + "\n"};
  std::string joined;
  for (const auto& piece : pieces) joined += "\x81\x40" + piece;
  for (std::size_t buffer_size : {1, 2, 3, 65, 66, 1024, 1 << 20}) {
    EXPECT_EQ(WrittenPieces<ByteUnits>(pieces, "\x81\x40", buffer_size), WithCrLf(joined))
        << "buffer of " << buffer_size;
  }
}

TEST(TextLineWriter, UnitPiecesEndWithTheUnitsCrLf) {
  struct Case {
    std::string piece;
    std::string file;
  } little[] =
      {
          {std::string("a\0\n\0", 4), std::string("a\0\r\0\n\0", 6)},
          {std::string("\0\n", 2), std::string("\0\n", 2)},  // U+0A00 is no line end
          {std::string("a\0\r\0", 4), std::string("a\0\r\0", 4)},
          {"z", "z"},  // the odd byte at the end of an input
      },
    big[] = {
        {std::string("\0a\0\n", 4), std::string("\0a\0\r\0\n", 6)},
        {std::string("\n\0", 2), std::string("\n\0", 2)},
    };
  for (std::size_t buffer_size : {1, 3, 4096}) {
    for (const auto& c : little)
      EXPECT_EQ(WrittenPieces<Utf16LeUnits>({c.piece}, "", buffer_size), c.file);
    for (const auto& c : big)
      EXPECT_EQ(WrittenPieces<Utf16BeUnits>({c.piece}, "", buffer_size), c.file);
  }
}

}  // namespace
