/*
 * Provides file helpers for tests. ScratchDir makes a new, uniquely named directory under a base
 * and removes it with everything in it when it is destroyed. The free functions write, read and
 * list files as raw bytes, failing the running gtest test when a file cannot be written or read.
 */
#include "tests/scratch_dir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const fs::path& base) {
  // The name joins the steady clock's count in hex with a counter shared by all instances. When
  // the directory already exists, create_directory returns false and the next counter value is
  // tried, so two made at the same instant still differ.
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    std::ostringstream name;
    name << "paraindent-test-" << std::hex << stamp << "-" << counter++;
    path_ = base / name.str();
    if (fs::create_directory(path_)) break;
  }
}

ScratchDir::~ScratchDir() {
  // The error_code overload is used so that a failed removal never throws out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::operator/(const std::string& name) const { return (path_ / name).string(); }

void WriteBytesToFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  ASSERT_TRUE(out) << "cannot write " << path;
}

std::string ReadBytesFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ListTree(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    std::string name = it->path().lexically_relative(dir).generic_string();
    // Checked before is_directory, which follows links, so a link to a directory shows as name@
    // and not as a folder.
    if (it->is_symlink()) {
      name += "@";
    } else if (it->is_directory()) {
      name += "/";
    } else if (it->is_regular_file()) {
      name += " (" + std::to_string(it->file_size()) + ")";
    }
    names.push_back(name);
  }
  // Sorted because the iterator's order is unspecified; a file of two bytes in a reads as a/1.txt
  // (2).
  std::sort(names.begin(), names.end());
  std::string tree;
  for (const auto& name : names) tree += name + "\n";
  return tree;
}
