#include "platform/file_system.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

namespace {

TEST(FileSystem, TempFilesAreNewAndDistinct) {
  ScratchDir dir;
  Folder folder;
  Error err;
  ASSERT_TRUE(OpenFolder(dir.path().string(), &folder, &err)) << err.text;
  FileHandle first, second;
  std::string first_name, second_name;
  ASSERT_TRUE(CreateTempFile(folder, &first, &first_name, &err)) << err.text;
  ASSERT_TRUE(CreateTempFile(folder, &second, &second_name, &err)) << err.text;
  EXPECT_NE(first_name, second_name);
  EXPECT_EQ(first_name.rfind(".paraindent-", 0), 0u) << first_name;
  EXPECT_TRUE(WriteFileBytes(first, "a\r\n", 3, &err)) << err.text;
  EXPECT_TRUE(SyncFile(first, &err)) << err.text;
  EXPECT_TRUE(CloseFile(first, &err)) << err.text;
  EXPECT_TRUE(CloseFile(second, &err)) << err.text;
  CloseFolder(&folder);
  EXPECT_EQ(ReadBytesFromFile(dir / first_name), "a\r\n");
  EXPECT_EQ(ReadBytesFromFile(dir / second_name), "");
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
