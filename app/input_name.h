#ifndef PARAINDENT_APP_INPUT_NAME_H_
#define PARAINDENT_APP_INPUT_NAME_H_

#include <cstddef>
#include <string>

/// Checks that the input name can be placed under the output directory: not
/// empty, not absolute, no '..' part, short enough for the output path. When
/// it cannot, `err` says why, as "name: reason".
bool CheckInputName(const std::string& name, std::string* err);

/// The same check for what only this platform refuses (roots, drives,
/// device names); called by CheckInputName.
bool CheckPlatformName(const std::string& name, std::string* err);

/// The reasons both platforms give for names that would leave the output
/// folder, as "name: reason".
std::string AbsoluteNameMessage(const std::string& name);
std::string ParentPartMessage(const std::string& name);

/// How many bytes of `path` come before its last separator; 0 when it has none.
std::size_t DirectoryPartSize(const std::string& path);

/// True for a name a user would have meant as an option: "-x", "--help", "/?".
bool LooksLikeOption(const std::string& name);

#endif  // PARAINDENT_APP_INPUT_NAME_H_
