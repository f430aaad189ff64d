/*
 * Splits names at separators, and uses the parts to find a folder prefix or join names.
 */
#include "platform/names.h"

std::vector<std::string_view> NameParts(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (IsNameSeparator(name[at])) {
      parts.push_back(name.substr(start, at - start));
      start = at + 1;
    }
  }
  // The last part is always added, so an empty name yields one empty part.
  parts.push_back(name.substr(start));
  return parts;
}

std::size_t DirectoryPartSize(const std::string& path) {
  const std::vector<std::string_view> parts = NameParts(path);
  if (parts.size() == 1) return 0;
  // The last part's offset less one is the last separator: "a/b" gives 1.
  return static_cast<std::size_t>(parts.back().data() - path.data()) - 1;
}

std::string JoinName(const std::string& folder, std::string_view name) {
  std::string joined = folder;
  if (!joined.empty() && !IsNameSeparator(joined.back())) joined += PreferredSeparator;
  return joined.append(name);
}
