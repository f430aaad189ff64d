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

namespace {

/// The name without its "." and empty parts, which name no folder: ./a.txt
/// is a.txt, whose copy goes straight into OutData, created as for any other.
std::string WithoutDotParts(const std::string& name) {
  std::string kept;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsNameSeparator(name[end])) ++end;
    if (end > start && name.compare(start, end - start, ".") != 0) {
      kept.append(name, start, end - start);
      if (end < name.size()) kept += name[end];
    }
    start = end + 1;
  }
  return kept;
}

}  // namespace

OutputPlace PlaceOutput(const std::string& name) {
  // OutputDirectory without its slash.
  const std::string directory_name(OutputDirectory, sizeof OutputDirectory - 2);
  OutputPlace place;
  if (!IsAbsoluteName(name)) {
    place.directory = directory_name;
    place.path = OutputDirectory + WithoutDotParts(name);
  } else {
    // An absolute name always holds a separator; the one before the leaf is
    // used again, so that a Windows name keeps its backslashes.
    const std::size_t leaf = DirectoryPartSize(name) + 1;
    place.directory = name.substr(0, leaf) + directory_name;
    place.path = place.directory + name[leaf - 1] + name.substr(leaf);
  }
  const std::size_t folder_size = DirectoryPartSize(place.path);
  place.folder = place.path.substr(0, folder_size);
  place.name = place.path.substr(folder_size + 1);
  return place;
}

std::string ParentPartMessage(const std::string& name) {
  return name + ": a name with a '..' part would lead out of OutData";
}
