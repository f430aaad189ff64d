/*
 * Builds the inputs that a folder named on the command line stands for. AddFolderFiles opens the
 * folder and hands it to Walk, which lists each folder once and appends one InputFile for each
 * .txt file, or for each folder or link it passes over with an error. Walk goes down into
 * sub-folders through the open handle of the folder above. The stack of sub-folder names and the
 * listed folder's identity go into each FoundAt, so that OpenFound can reopen the file the same
 * way and check that its folder is still the one listed.
 */
#include "app/input_files.h"

#include "platform/file_system.h"
#include "platform/names.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Whether `a` and `b` are the same name, as this platform compares them.
bool SameName(const std::string& a, const std::string& b) {
  // Only ASCII letters are folded, so "outdata" matches OutData but names that differ in the case
  // of other letters do not.
  if (!NamesIgnoreCase) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

/// The files of `folder`, open, whose name is `path`: the folder `relative`
/// below the folder named `top`, reached through the sub-folders `below`.
void Walk(const std::string& top, const Folder& folder, const std::string& path,
          const std::string& relative, std::vector<std::string>* below,
          std::vector<InputFile>* files) {
  std::vector<FolderEntry> entries;
  FileIdentity identity;
  Error err;
  // The identity taken here goes into every FoundAt for this folder, for OpenFound to compare with
  // the folder it reaches later.
  if (!ListFolder(folder, IsTextFileName, &entries, &err) || !FolderIdentity(folder, &identity)) {
    err.subject = path;
    files->push_back(InputFile{path, {}, err, {}});
    return;
  }
  // OutputDirectory without its slash: copies made before are no inputs.
  const std::string output_folder(OutputDirectory, sizeof OutputDirectory - 2);
  for (const FolderEntry& entry : entries) {
    if (entry.hidden) continue;
    const std::string name = JoinName(path, entry.name);
    // At the top `relative` is empty, so a top entry's name stands alone instead of gaining a
    // leading separator.
    const std::string below_name = relative.empty() ? entry.name : JoinName(relative, entry.name);
    if (entry.is_folder && !SameName(entry.name, output_folder)) {
      Folder sub;
      if (!OpenFolderIn(folder, entry.name, name, &sub, &err, FollowLinks::kNever)) {
        err.subject = name;
        files->push_back(InputFile{name, {}, err, {}});
        continue;
      }
      // Pushed before the recursion and popped after it, so `below` always holds the path from
      // `top` to the folder being listed.
      below->push_back(entry.name);
      Walk(top, sub, name, below_name, below, files);
      below->pop_back();
      CloseFolder(&sub);
    } else if (entry.untrusted_link && IsTextFileName(entry.name)) {
      Error refused(Fault::kUntrustedLink, {name, entry.owner});
      refused.subject = name;
      files->push_back(InputFile{name, {}, refused, {}});
    } else if (entry.is_file && IsTextFileName(entry.name)) {
      files->push_back(InputFile{name,
                                 PlaceOutputInFolder(top, below_name),
                                 {},
                                 FoundAt{top, *below, entry.name, identity}});
    }
  }
}

}  // namespace

// Only the last four bytes are lowered and compared, so "A.TXT" passes, and so does ".txt" alone.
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
  Folder top;
  Error err;
  if (!OpenFolder(folder, &top, &err)) {
    err.subject = folder;
    files->push_back(InputFile{folder, {}, err, {}});
    return;
  }
  std::vector<std::string> below;
  Walk(folder, top, folder, "", &below, files);
  CloseFolder(&top);
  // A folder that could not be listed says so already.
  if (files->size() == before) {
    Error none{Fault::kNoTextFiles};
    none.subject = folder;
    files->push_back(InputFile{folder, {}, none, {}});
  }
}
