#ifndef PARAINDENT_TESTS_SCRATCH_DIR_H_
#define PARAINDENT_TESTS_SCRATCH_DIR_H_

#include <filesystem>
#include <string>

/// A fresh, empty directory for one test, removed with everything in it when
/// the test ends.
class ScratchDir {
 public:
  ScratchDir() : ScratchDir(std::filesystem::temp_directory_path()) {}
  /// In `base` rather than the system's temporary folder.
  explicit ScratchDir(const std::filesystem::path& base);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// The path of `name` in this directory, as a string the platform's file
  /// services take.
  std::string operator/(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

/// Writes `bytes` to the file, creating or replacing it; fails the test when it cannot.
void WriteBytesToFile(const std::string& path, const std::string& bytes);
/// The file's bytes; fails the test when it cannot be read.
std::string ReadBytesFromFile(const std::string& path);
/// Every name below `dir`, relative to it, sorted: a picture of the tree.
std::string ListTree(const std::filesystem::path& dir);

#endif  // PARAINDENT_TESTS_SCRATCH_DIR_H_
