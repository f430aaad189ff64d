#ifndef PARAINDENT_APP_INPUT_FILES_H_
#define PARAINDENT_APP_INPUT_FILES_H_

#include <optional>
#include <string>
#include <vector>

#include "app/format_file.h"
#include "app/input_name.h"
#include "textio/error.h"

/// One file of a run: its name, as given or as found below a folder, and
/// where its copy goes; or, in a folder's place, why the folder gave none.
struct InputFile {
  std::string name;
  OutputPlace place;
  /// A folder that could not be listed, or that holds no .txt file, or a
  /// file in it that is passed over: told where it stands among the inputs.
  std::optional<Error> error;
  /// For a file a folder's walk found: how to open it again.
  std::optional<FoundAt> found;
};

/// True for a name that ends in ".txt", in any case.
bool IsTextFileName(const std::string& name);

/// Appends every .txt file below the folder `folder` (named as an input) to
/// `files`, in name order, a sub-folder's files where the sub-folder's name
/// falls, each with its copy's place (PlaceOutputInFolder). OutData folders,
/// hidden entries and links to folders are passed over, and so are files of
/// other extensions. A folder that cannot be listed, or one with no .txt file
/// below it, is an entry with an error, where its files would be; so is a
/// .txt link that another user owns, which is not followed. Each folder is
/// opened through the one above it, never by its name again.
void AddFolderFiles(const std::string& folder, std::vector<InputFile>* files);

#endif  // PARAINDENT_APP_INPUT_FILES_H_
