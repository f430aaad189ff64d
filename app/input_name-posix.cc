#include "app/input_name.h"

bool CheckPlatformName(const std::string& name, Error* err) {
  // An absolute name's output goes beside it, so its '..' parts lead nowhere
  // they would not lead the input.
  if (IsAbsoluteName(name)) return true;
  for (std::string_view part : NameParts(name)) {
    if (part == "..") {
      *err = Error{Fault::kParentPart};
      err->subject = name;
      return false;
    }
  }
  return true;
}

bool IsAbsoluteName(const std::string& name) { return !name.empty() && name[0] == '/'; }

std::size_t RootSize(const std::string& name) {
  std::size_t size = 0;
  while (size < name.size() && name[size] == '/') ++size;
  return size;
}

bool IsHelpName(const std::string&) { return false; }
