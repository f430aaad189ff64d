#include "app/input_name.h"

#include <algorithm>

bool CheckInputName(const std::string& name, Error* err) {
  if (name.empty()) {
    *err = Error{Fault::kEmptyName};
    return false;
  }
  if (name.size() > MaxInputNameSize) {
    *err = Error(Fault::kNameTooLong, {std::to_string(MaxInputNameSize)});
    err->subject = name;
    return false;
  }
  return CheckPlatformName(name, err);
}

namespace {

/// The name without its "." and empty parts, which name no folder: ./a.txt
/// is a.txt, whose copy goes straight into OutData, created as for any other.
std::string WithoutDotParts(const std::string& name) {
  std::string kept;
  for (std::string_view part : NameParts(name)) {
    if (part.empty() || part == ".") continue;
    if (!kept.empty()) {
      // The separator that followed the last part kept.
      kept += *(part.data() - 1);
    }
    kept += part;
  }
  return kept;
}

}  // namespace

namespace {

/// Fills in the folder and leaf of a place whose path is set.
OutputPlace WithFolderAndName(OutputPlace place) {
  const std::size_t folder_size = DirectoryPartSize(place.path);
  place.folder = place.path.substr(0, folder_size);
  place.name = place.path.substr(folder_size + 1);
  return place;
}

}  // namespace

OutputPlace PlaceOutput(const std::string& name) {
  // OutputDirectory without its slash.
  const std::string out_data_name(OutputDirectory, sizeof OutputDirectory - 2);
  OutputPlace place;
  if (!IsAbsoluteName(name)) {
    place.out_data = out_data_name;
    place.path = OutputDirectory + WithoutDotParts(name);
  } else {
    // An absolute name always holds a separator; the one before the leaf is
    // used again, so that a Windows name keeps its backslashes.
    const std::size_t leaf = DirectoryPartSize(name) + 1;
    place.out_data = name.substr(0, leaf) + out_data_name;
    place.path = place.out_data + name[leaf - 1] + name.substr(leaf);
  }
  return WithFolderAndName(place);
}

OutputPlace PlaceOutputInFolder(const std::string& folder, const std::string& relative) {
  if (!IsAbsoluteName(folder)) return PlaceOutput(JoinName(folder, relative));
  OutputPlace place;
  place.out_data = JoinName(folder, std::string(OutputDirectory, sizeof OutputDirectory - 2));
  place.path = JoinName(place.out_data, relative);
  return WithFolderAndName(place);
}

std::string FolderOf(const std::string& name) {
  return name.substr(0, std::max(DirectoryPartSize(name), RootSize(name)));
}
