#ifndef PARAINDENT_APP_INPUT_NAME_H_
#define PARAINDENT_APP_INPUT_NAME_H_

#include <cstddef>
#include <string>

#include "platform/names.h"
#include "textio/error.h"

/// Where the formatted copy goes: this, then the input name as given.
inline constexpr char OutputDirectory[] = "OutData/";

/// The longest input name taken, in bytes. It was first the room an output
/// path had in the one buffer of 1,024 bytes, less OutputDirectory and a NUL;
/// paths are no longer kept there, but the limit stays, so that a name that
/// worked once works still and one refused once is refused still.
constexpr std::size_t MaxInputNameSize = 1015;

/// Checks that the input name can be given an output place: not empty, short
/// enough, and, when relative, free of '..' parts. When it cannot, `err` says
/// why, with the name as its subject.
bool CheckInputName(const std::string& name, Error* err);

/// The same check for what only this platform refuses (drives, device names,
/// '..' as this platform splits a name); called by CheckInputName.
bool CheckPlatformName(const std::string& name, Error* err);

/// True for a name that starts at a root (on Windows also a drive's root or a
/// server's share): one that cannot be placed under ./OutData.
bool IsAbsoluteName(const std::string& name);

/// How many bytes of an absolute name are its root: "/" on POSIX; "C:\",
/// "\\server\share\" or "\" on Windows. 0 for a relative name.
std::size_t RootSize(const std::string& name);

/// The folder part of a name, as given: "texts/part1" of
/// "texts/part1/a.txt", "/" of "/a.txt", "" of "a.txt".
std::string FolderOf(const std::string& name);

/// True for the argument this platform's users type for help ("/?" on
/// Windows, where it can name no file; elsewhere it is a file in the root).
bool IsHelpName(const std::string& argument);

/// Where the formatted copy of one input goes.
struct OutputPlace {
  /// The OutData folder, created when missing.
  std::string out_data;
  /// The copy itself, as messages name it.
  std::string path;
  /// The folder the copy goes into: `out_data` or a folder below it, made
  /// when missing as mkdir -p would, never above `out_data`.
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

/// Where the copy of a file found below a folder named as an input goes:
/// `relative` is its name below `folder`. A relative folder's files go under
/// ./OutData as if each were named: texts/part1/a.txt to
/// OutData/texts/part1/a.txt. An absolute folder's go to the OutData in that
/// folder, below it as they are below the folder: /home/me/novel/part1/a.txt
/// to /home/me/novel/OutData/part1/a.txt, as a folder dropped on the program
/// expects.
OutputPlace PlaceOutputInFolder(const std::string& folder, const std::string& relative);

#endif  // PARAINDENT_APP_INPUT_NAME_H_
