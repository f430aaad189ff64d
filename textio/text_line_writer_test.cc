#include "textio/text_line_writer.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

namespace {

std::string Written(const std::vector<std::string>& writes, std::size_t buffer_size) {
  ScratchDir dir;
  TextLineWriter writer(buffer_size);
  std::string err;
  EXPECT_TRUE(writer.Open(dir / "out", &err)) << err;
  for (const auto& bytes : writes)
    writer.WriteBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  EXPECT_TRUE(writer.Close(&err)) << err;
  return ReadBytesFromFile(dir / "out");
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
      EXPECT_EQ(Written(c.writes, static_cast<std::size_t>(buffer_size)), c.file)
          << "buffer of " << buffer_size;
    }
  }
}

TEST(TextLineWriter, TempFilesAreNewAndDistinct) {
  ScratchDir dir;
  Folder folder;
  std::string err;
  ASSERT_TRUE(OpenFolder(dir.path().string(), &folder, &err)) << err;
  TextLineWriter first, second;
  std::string first_name, second_name;
  ASSERT_TRUE(first.OpenTemp(folder, &first_name, &err)) << err;
  ASSERT_TRUE(second.OpenTemp(folder, &second_name, &err)) << err;
  EXPECT_NE(first_name, second_name);
  EXPECT_EQ(first_name.rfind(".paraindent-", 0), 0u) << first_name;
  first.WriteBytes(reinterpret_cast<const unsigned char*>("a\n"), 2);
  EXPECT_TRUE(first.Commit(&err)) << err;
  EXPECT_TRUE(first.Close(&err)) << err;
  EXPECT_TRUE(second.Close(&err)) << err;
  CloseFolder(&folder);
  EXPECT_EQ(ReadBytesFromFile(dir / first_name), "a\r\n");
  EXPECT_EQ(ReadBytesFromFile(dir / second_name), "");
}

TEST(TextLineWriter, OpenFailsInAMissingDirectory) {
  ScratchDir dir;
  Folder folder;
  std::string err;
  EXPECT_FALSE(OpenFolder(dir / "missing", &folder, &err));
  EXPECT_FALSE(err.empty());
  err.clear();
  TextLineWriter writer;
  EXPECT_FALSE(writer.Open(dir / "missing/out", &err));
  EXPECT_FALSE(err.empty());
}

TEST(TextLineWriter, TheFirstFailedWriteSticks) {
#ifdef _WIN32
  GTEST_SKIP() << "needs /dev/full, a file whose every write fails";
#else
  // Small buffers: the first write fails at once, the later ones must not
  // be tried or hide it; large: the failure only shows when the buffer goes out.
  for (std::size_t buffer_size : {4, 1 << 20}) {
    TextLineWriter writer(buffer_size);
    std::string err;
    ASSERT_TRUE(writer.Open("/dev/full", &err)) << err;
    for (int i = 0; i < 3; ++i) writer.WriteBytes(reinterpret_cast<const unsigned char*>("abcdef\n"), 7);
    EXPECT_EQ(writer.ok(), buffer_size > 7) << "buffer of " << buffer_size;
    EXPECT_FALSE(writer.Commit(&err)) << "buffer of " << buffer_size;
    EXPECT_EQ(err, "No space left on device");
    EXPECT_FALSE(writer.ok());
    err.clear();
    EXPECT_FALSE(writer.Close(&err));
    EXPECT_EQ(err, "No space left on device");
  }
#endif
}

}  // namespace

namespace {

TEST(TextLineWriter, PiecesAndTextComeOutAsWriteBytesWouldHaveIt) {
  const std::string pieces[] = {"a\n", "\n", std::string(64, 'x') + "\n", std::string(63, 'y') + "\n",
                                std::string(65, 'z'), "tail", std::string(1022, 'w') + "\n"};
  std::string expected;
  for (const auto& piece : pieces) expected += "\x81\x40" + piece;
  std::size_t at = 0;
  while ((at = expected.find('\n', at)) != std::string::npos) {
    expected.insert(at, "\r");
    at += 2;
  }
  for (std::size_t buffer_size : {1, 2, 3, 65, 66, 1024, 1 << 20}) {
    ScratchDir dir;
    TextLineWriter writer(buffer_size);
    std::string err;
    ASSERT_TRUE(writer.Open(dir / "out", &err)) << err;
    for (const auto& piece : pieces) {
      unsigned char buffer[LineBufferSize] = {};
      std::memcpy(buffer, piece.data(), piece.size());
      writer.WriteText(reinterpret_cast<const unsigned char*>("\x81\x40"), 2);
      writer.WritePiece(buffer, piece.size());
    }
    ASSERT_TRUE(writer.Close(&err)) << err;
    EXPECT_EQ(ReadBytesFromFile(dir / "out"), expected) << "buffer of " << buffer_size;
  }
}

}  // namespace
