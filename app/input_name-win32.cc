#include "app/input_name.h"

#include <cctype>
#include <vector>

namespace {

bool IsSeparator(char byte) { return byte == '\\' || byte == '/'; }

/// Where each part of the name starts and ends. Names are UTF-8, where the
/// bytes of a separator or a colon are never part of another character.
struct Part {
  std::size_t begin, end;
};

std::vector<Part> SplitParts(const std::string& name, std::size_t* last_separator) {
  std::vector<Part> parts;
  std::size_t begin = 0;
  *last_separator = std::string::npos;
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (IsSeparator(name[at])) {
      parts.push_back({begin, at});
      begin = at + 1;
      *last_separator = at;
    }
  }
  parts.push_back({begin, name.size()});
  return parts;
}

/// True for the names Windows keeps for devices, in any folder and with any
/// extension: CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9.
bool IsDeviceName(const std::string& part) {
  std::string base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& byte : base) byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

bool HasColon(const std::string& name) { return name.find(':') != std::string::npos; }

}  // namespace

bool CheckPlatformName(const std::string& name, std::string* err) {
  // A leading separator roots the name on the drive, or begins \\server\share.
  if (IsSeparator(name[0])) {
    *err = name + ": an absolute name cannot be placed under OutData";
    return false;
  }
  // C:a.txt, C:\a.txt, and a.txt:stream (an alternate data stream).
  if (HasColon(name)) {
    *err = name + ": a name with a drive or a ':' cannot be placed under OutData";
    return false;
  }
  std::size_t last_separator;
  for (const Part& part : SplitParts(name, &last_separator)) {
    std::string text = name.substr(part.begin, part.end - part.begin);
    if (text == "..") {
      *err = name + ": a name with a '..' part would lead out of OutData";
      return false;
    }
    if (IsDeviceName(text)) {
      *err = name + ": " + text + " is a device name, not a file";
      return false;
    }
  }
  return true;
}

std::size_t DirectoryPartSize(const std::string& path) {
  std::size_t last_separator;
  SplitParts(path, &last_separator);
  return last_separator == std::string::npos ? 0 : last_separator;
}
