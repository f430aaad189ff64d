#include "app/input_files.h"

#include "platform/file_system.h"
#include "platform/names.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Whether `a` and `b` are the same name, as this platform compares them.
bool SameName(const std::string& a, const std::string& b) {
  if (!NamesIgnoreCase) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

/// The files of `path`, the folder `relative` below the folder named.
void Walk(const std::string& top, const std::string& path, const std::string& relative,
          std::vector<InputFile>* files) {
  std::vector<FolderEntry> entries;
  Error err;
  if (!ListFolder(path, &entries, &err)) {
    err.subject = path;
    files->push_back(InputFile{path, {}, err});
    return;
  }
  // OutputDirectory without its slash: copies made before are no inputs.
  const std::string output_folder(OutputDirectory, sizeof OutputDirectory - 2);
  for (const FolderEntry& entry : entries) {
    if (entry.hidden) continue;
    const std::string below = relative.empty() ? entry.name : JoinName(relative, entry.name);
    if (entry.is_folder && !SameName(entry.name, output_folder)) {
      Walk(top, JoinName(path, entry.name), below, files);
    } else if (entry.is_file && IsTextFileName(entry.name)) {
      files->push_back(InputFile{JoinName(path, entry.name), PlaceOutputInFolder(top, below), {}});
    }
  }
}

}  // namespace

bool IsTextFileName(const std::string& name) {
  constexpr std::string_view Extension = ".txt";
  if (name.size() < Extension.size()) return false;
  for (std::size_t i = 0; i < Extension.size(); ++i) {
    if (Lower(name[name.size() - Extension.size() + i]) != Extension[i]) return false;
  }
  return true;
}

void AddFolderFiles(const std::string& folder, std::vector<InputFile>* files) {
  const std::size_t before = files->size();
  Walk(folder, folder, "", files);
  // A folder that could not be listed says so already.
  if (files->size() == before) {
    Error err{Fault::kNoTextFiles};
    err.subject = folder;
    files->push_back(InputFile{folder, {}, err});
  }
}
