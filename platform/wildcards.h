#ifndef PARAINDENT_PLATFORM_WILDCARDS_H_
#define PARAINDENT_PLATFORM_WILDCARDS_H_

#include <string>
#include <vector>

#include "textio/error.h"

/// Appends to `names` the files that `name` stands for. On Windows, where
/// cmd.exe leaves wildcards to the program, a `*` or `?` in the name's last
/// part stands for every file (not folder) of its folder whose name matches,
/// sorted by name, each written with the folder part as given, so that it
/// is formatted as if named. Any other name, and every name on POSIX (whose
/// shells expand them), stands for itself. False, with `err` set and the
/// pattern as its subject, when a pattern matches no file or its folder does
/// not exist.
bool ExpandWildcards(const std::string& name, std::vector<std::string>* names, Error* err);

#endif  // PARAINDENT_PLATFORM_WILDCARDS_H_
