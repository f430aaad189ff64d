/*
 * Tests the temporary-file helpers against a scratch folder: two temporaries at once, one moved
 * over an existing file and one removed; TempName and ReadTempName round trips and rejected names;
 * and a missing folder failing to open.
 */
#include "platform/file_system.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

namespace {

TEST(FileSystem, TempFilesAreNewAndDistinctAndLeaveOnlyTheirMove) {
  // Two temporary files at once: one moved over the output, one removed.
  // Whether the system gives them names or not, only the output is left.
  ScratchDir dir;
  Folder folder;
  Error err;
  ASSERT_TRUE(OpenFolder(dir.path().string(), &folder, &err)) << err.text;
  WriteBytesToFile(dir / "a.txt", "earlier");
  FileHandle first, second;
  std::string first_name, second_name;
  ASSERT_TRUE(CreateTempFile(folder, &first, &first_name, &err)) << err.text;
  ASSERT_TRUE(CreateTempFile(folder, &second, &second_name, &err)) << err.text;
  FileIdentity first_identity, second_identity;
  ASSERT_TRUE(OpenFileIdentity(first, &first_identity));
  ASSERT_TRUE(OpenFileIdentity(second, &second_identity));
  // Distinct identities show the handles are separate files even when neither has a name to
  // compare.
  EXPECT_NE(first_identity, second_identity);
  for (const std::string& name : {first_name, second_name}) {
    if (!name.empty()) {
      // rfind from position 0 matches only at the start, so this checks the name begins with the
      // prefix.
      EXPECT_EQ(name.rfind(".paraindent-", 0), 0u) << name;
    }
  }
  EXPECT_TRUE(WriteFileBytes(first, "a\r\n", 3, &err)) << err.text;
  EXPECT_TRUE(SyncFile(first, &err)) << err.text;
  EXPECT_TRUE(MoveTempOver(folder, first, first_name, "a.txt", &err)) << err.text;
  RemoveTemp(folder, second, second_name);
  EXPECT_TRUE(CloseFile(first, &err)) << err.text;
  EXPECT_TRUE(CloseFile(second, &err)) << err.text;
  CloseFolder(&folder);
  EXPECT_EQ(ReadBytesFromFile(dir / "a.txt"), "a\r\n");
  // Only a.txt at its three new bytes is listed, so neither temporary is left behind.
  EXPECT_EQ(ListTree(dir.path()), "a.txt (3)\n");
}

TEST(FileSystem, TempNamesTellTheirMaker) {
  const TempMaker maker{4194304, 0xfedcba987654, 0x89abcdef, 0x01234567};
  const std::string name = TempName(maker, 0xffffffff);
  // The name stays shorter than TempNameSize, so it fits a buffer of that size with its
  // terminator.
  EXPECT_LT(name.size(), TempNameSize);
  TempMaker read;
  ASSERT_TRUE(ReadTempName(name, &read)) << name;
  EXPECT_EQ(read, maker);
  // Each name breaks the accepted form in one way: too few fields, another extension, a short last
  // field, no leading dot, or capital letters.
  for (const char* other :
       {".paraindent-1234-abcdef.tmp", ".paraindent-0123456789abcdef-1-2-abcdef.txt",
        ".paraindent-0123456789abcdef-1-2-abcde.tmp", "paraindent-0123456789abcdef-1-2-abcdef.tmp",
        ".paraindent-0123456789ABCDEF-1-2-abcdef.tmp"}) {
    EXPECT_FALSE(ReadTempName(other, &read)) << other;
  }
}

TEST(FileSystem, AMissingFolderCannotBeOpened) {
  ScratchDir dir;
  Folder folder;
  Error err;
  EXPECT_FALSE(OpenFolder(dir / "missing", &folder, &err));
  EXPECT_NE(err.fault, Fault::kNone);
  EXPECT_FALSE(err.text.empty());
}

}  // namespace
