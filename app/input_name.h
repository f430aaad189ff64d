#ifndef PARAINDENT_APP_INPUT_NAME_H_
#define PARAINDENT_APP_INPUT_NAME_H_

#include <cstddef>
#include <string>

/// Checks that the input name can be given an output place: not empty, short
/// enough for the output path, and, when relative, free of '..' parts. When
/// it cannot, `err` says why, as "name: reason".
bool CheckInputName(const std::string& name, std::string* err);

/// The same check for what only this platform refuses (drives, device names,
/// '..' as this platform splits a name); called by CheckInputName.
bool CheckPlatformName(const std::string& name, std::string* err);

/// True for a name that starts at a root (on Windows also a drive's root or a
/// server's share): one that cannot be placed under ./OutData.
bool IsAbsoluteName(const std::string& name);

/// The reason both platforms give for a relative name that would leave the
/// output folder, as "name: reason".
std::string ParentPartMessage(const std::string& name);

/// True for a byte that separates the parts of a name on this platform.
bool IsNameSeparator(char byte);

/// How many bytes of `path` come before its last separator; 0 when it has none.
std::size_t DirectoryPartSize(const std::string& path);

/// True for the argument this platform's users type for help ("/?" on
/// Windows, where it can name no file; elsewhere it is a file in the root).
bool IsHelpName(const std::string& argument);

/// Where the formatted copy of one input goes.
struct OutputPlace {
  /// The OutData folder, created when missing (one level, never more).
  std::string directory;
  /// The copy itself, as messages name it.
  std::string path;
  /// The folder the copy goes into: `directory` or a folder below it.
  std::string folder;
  /// The copy's name in `folder`.
  std::string name;
};

/// A relative name goes under ./OutData as it stands: texts/a.txt to
/// OutData/texts/a.txt. An absolute name goes to an OutData folder beside
/// the input, /home/me/a.txt to /home/me/OutData/a.txt: a file dropped on the
/// program comes with a full path, and the folder the program was started in
/// need not be the user's. The name must have passed CheckInputName.
OutputPlace PlaceOutput(const std::string& name);

#endif  // PARAINDENT_APP_INPUT_NAME_H_
