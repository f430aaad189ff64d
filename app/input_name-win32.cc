#include "app/input_name.h"

#include <cctype>
#include <string>

namespace {

/// True for the names Windows keeps for devices, in any folder and with any
/// extension: CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9.
bool IsDeviceName(std::string_view part) {
  std::string base(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& byte : base) byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

/// "C:\" or "C:/": the root of a drive.
bool HasDriveRoot(const std::string& name) {
  const char letter = static_cast<char>(name.empty() ? 0 : (name[0] | 0x20));
  return name.size() >= 3 && letter >= 'a' && letter <= 'z' && name[1] == ':' &&
         IsNameSeparator(name[2]);
}

/// "\\.\" or "\\?\" (either separator): a path in the system's device
/// namespace, where pipes and whole disks live, not a file name.
bool IsDevicePath(const std::string& name) {
  return name.size() >= 4 && IsNameSeparator(name[0]) && IsNameSeparator(name[1]) &&
         (name[2] == '.' || name[2] == '?') && IsNameSeparator(name[3]);
}

/// Looks for a colon from byte `from` on.
bool HasColon(const std::string& name, std::size_t from) {
  return name.find(':', from) != std::string::npos;
}

}  // namespace

bool CheckPlatformName(const std::string& name, Error* err) {
  err->subject = name;
  // An absolute name's output goes beside it, so its '..' parts lead nowhere
  // they would not lead the input.
  const bool absolute = IsAbsoluteName(name);
  // Refused by name, before anything opens it: opening a pipe's name would
  // connect to its server.
  if (IsDevicePath(name)) {
    err->fault = Fault::kDevicePath;
    return false;
  }
  // C:a.txt (relative to a drive's current folder, which the output could not
  // follow), and a.txt:stream (an alternate data stream). The colon of a
  // drive's root is the one allowed.
  if (HasColon(name, HasDriveRoot(name) ? 2 : 0)) {
    err->fault = Fault::kDriveOrStream;
    return false;
  }
  // Windows drops a dot or a space that ends a name ("a.txt." opens a.txt),
  // but a move by handle would keep it, making a copy no program can open.
  const std::string_view last = NameParts(name).back();
  if (!last.empty() && last != "." && last != ".." && (last.back() == '.' || last.back() == ' ')) {
    err->fault = Fault::kTrailingDotOrSpace;
    return false;
  }
  for (std::string_view part : NameParts(name)) {
    if (part == ".." && !absolute) {
      err->fault = Fault::kParentPart;
      return false;
    }
    if (IsDeviceName(part)) {
      err->fault = Fault::kDeviceName;
      err->args = {std::string(part)};
      return false;
    }
  }
  err->subject.clear();
  return true;
}

// A leading separator roots the name on the current drive (\a.txt), or begins
// \\server\share\a.txt.
bool IsAbsoluteName(const std::string& name) {
  return (!name.empty() && IsNameSeparator(name[0])) || HasDriveRoot(name);
}

std::size_t RootSize(const std::string& name) {
  if (HasDriveRoot(name)) return 3;
  if (name.size() >= 2 && IsNameSeparator(name[0]) && IsNameSeparator(name[1])) {
    // \\server\share\: through the separator after the share, or all of it.
    std::size_t at = 2;
    for (int part = 0; part < 2 && at < name.size(); ++part) {
      while (at < name.size() && !IsNameSeparator(name[at])) ++at;
      if (at < name.size()) ++at;
    }
    return at;
  }
  return !name.empty() && IsNameSeparator(name[0]) ? 1 : 0;
}

// '?' can be in no Windows file name, so "/?" is never a file.
bool IsHelpName(const std::string& argument) { return argument == "/?"; }
