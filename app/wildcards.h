#ifndef PARAINDENT_APP_WILDCARDS_H_
#define PARAINDENT_APP_WILDCARDS_H_

#include <string>
#include <vector>

/// Appends to `names` the files that `name` stands for. On Windows, where
/// cmd.exe leaves wildcards to the program, a `*` or `?` in the name's last
/// part stands for every file (not folder) of its folder whose name matches,
/// sorted by name, each written with the folder part as given, so that it
/// is formatted as if named. Any other name, and every name on POSIX (whose
/// shells expand them), stands for itself. False, with `err` as
/// "name: reason", when a pattern matches no file.
bool ExpandWildcards(const std::string& name, std::vector<std::string>* names, std::string* err);

#endif  // PARAINDENT_APP_WILDCARDS_H_
