#include "app/input_name.h"

bool CheckPlatformName(const std::string& name, std::string* err) {
  // An absolute name's output goes beside it, so its '..' parts lead nowhere
  // they would not lead the input.
  if (IsAbsoluteName(name)) return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) {
      *err = ParentPartMessage(name);
      return false;
    }
    start = end + 1;
  }
  return true;
}

bool IsAbsoluteName(const std::string& name) { return !name.empty() && name[0] == '/'; }

bool IsNameSeparator(char byte) { return byte == '/'; }

std::size_t DirectoryPartSize(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash;
}

bool IsHelpName(const std::string&) { return false; }
