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

std::string AbsoluteNameMessage(const std::string& name) {
  return name + ": an absolute name cannot be placed under OutData";
}

std::string ParentPartMessage(const std::string& name) {
  return name + ": a name with a '..' part would lead out of OutData";
}

bool LooksLikeOption(const std::string& name) {
  return (!name.empty() && name[0] == '-') || name == "/?";
}
