#include "app/input_name.h"

#include "app/format_file.h"

bool CheckInputName(const std::string& name, std::string* err) {
  if (name.empty()) {
    *err = "the file name is empty";
    return false;
  }
  if (name.size() > kMaxInputNameSize) {
    *err = name + ": name longer than " + std::to_string(kMaxInputNameSize) + " bytes";
    return false;
  }
  return CheckPlatformName(name, err);
}

OutputPlace PlaceOutput(const std::string& name) {
  // OutputDirectory without its slash.
  const std::string directory_name(OutputDirectory, sizeof OutputDirectory - 2);
  if (!IsAbsoluteName(name)) return {directory_name, OutputDirectory + name};
  // An absolute name always holds a separator; the one before the leaf is
  // used again, so that a Windows name keeps its backslashes.
  const std::size_t leaf = DirectoryPartSize(name) + 1;
  const std::string folder = name.substr(0, leaf) + directory_name;
  return {folder, folder + name[leaf - 1] + name.substr(leaf)};
}
