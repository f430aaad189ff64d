#ifndef PARAINDENT_TEXTIO_ERROR_H_
#define PARAINDENT_TEXTIO_ERROR_H_

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

/// Why something failed, or what a run warns of, kept as a kind until the
/// one place that words it for the user (app/messages.cc), so that no caller
/// compares texts.
enum class Fault {
  kNone,
  // The system refused. The kinds users meet are told apart, so that they
  // are worded in the user's language; `code` and `text` hold the system's
  // own number and words for every one of them.
  kSystem,      // any other: worded in the system's own words
  kBrokenPipe,  // the reader at the other end of a pipe has gone
  kNoSuchFile,
  kPermissionDenied,
  kNoSpace,
  kQuotaExceeded,
  kReadOnlyFileSystem,
  kInputOutput,
  kSystemNameTooLong,
  kTooManyLinks,
  kFileTooLarge,
  kBusy,
  kNotOpen,  // a standard stream not open, or open only the other way
  // The input.
  kIsDirectory,
  kNotRegularFile,
  kReplacedWhileOpening,
  kUtf32,
  kMarkContradicts,  // args: the mark's encoding, the encoding named[, the settings file that named
                     // it]
  kNotText,
  kRewindFailed,         // the input could not be read again from its start
  kListedFolderChanged,  // a folder's listing named it, and it was swapped since
  kUntrustedLink,        // args: the link as named, its owner (TrustedOwner); never followed
  kLinkPlacedByOthers,   // args: the link as named, LinkCauseName or LinkCauseFolder; the user's
                         // own, where another could have put it
  // The output.
  kNotDirectory,
  kIsInputItself,
  kStandardOutputIsInput,
  kReadOnlyOutput,
  kLinkLeadsNowhere,
  kLinkLoops,
  kFolderChanged,
  kNoTemporaryName,
  kWriteFailed,
  // Names.
  kEmptyName,
  kNameTooLong,  // args: the most bytes a name may hold
  kParentPart,
  kDevicePath,
  kDriveOrStream,
  kDeviceName,  // args: the part that names a device
  kTrailingDotOrSpace,
  kNoMatch,
  kPatternFolderMissing,  // args: the folder a pattern's last part is looked for in
  kDeviceNameMatched,     // args: the file a pattern matched
  // The command line; args: the option or name.
  kUnknownOption,
  kOptionNeedsEncoding,
  kUnknownEncoding,
  // Settings, from a settings file, the command line or the page; `text`
  // holds the setting's name, the value refused, or the option.
  kOptionNeedsValue,
  kUnknownSetting,
  kBadOpeners,
  kOpenersWordCase,  // args: the value, the word it misspells
  kBadBlankLines,
  kBadSceneBreak,
  kBadLeadingSpaces,
  kBadLineEnds,
  kBadLayout,
  kBadLength,
  kSettingsSyntax,
  kSettingsNotUtf8,
  kSettingsTooLarge,
  // Folders given as inputs.
  kNoTextFiles,
  // Warnings: the run goes on, and its status is not changed. They come
  // last, up to kCount: IsWarning takes every kind from the first of them,
  // so a warning is added among them and any other kind above them.
  kGuessedEncoding,            // args: the encoding chosen
  kUtf16WithoutMark,           // args: the encoding chosen, its label
  kIllFormedBytes,             // args: the line of the first, the encoding, how many were seen
  kTextCutAtEndMark,           // args: the mark's place (a byte, from 1), the bytes left out
  kNoJapanese,                 // args: the encoding chosen
  kNamedEncodingContradicted,  // args: the encoding named, the one the text reads as[, the settings
                               // file that named it]
  kSettingsNotUsed,            // args: why, as Describe words it
  kSettingsOwnedByOther,       // args: the owner (TrustedOwner)
  kSettingsUntrustedLink,      // args: the link's owner (TrustedOwner)
  kSettingsOpenToOthers,       // args: SettingsCauseAll, SettingsCauseName or SettingsCauseFolder
  // No kind: how many there are. Stays last, so that what counts or ranges
  // over the kinds takes in one added before it.
  kCount
};

/// Why another user could have put a link or a settings file where it is,
/// as kLinkPlacedByOthers and kSettingsOpenToOthers name it.
inline constexpr char LinkCauseName[] = "second-name";
inline constexpr char LinkCauseFolder[] = "open-folder";
inline constexpr char SettingsCauseAll[] = "writable-by-all";

/// True for the faults that are warnings.
inline bool IsWarning(Fault fault) {
  return fault >= Fault::kGuessedEncoding && fault < Fault::kCount;
}

struct Error {
  Error() = default;
  explicit Error(Fault fault_, int code_ = 0, std::string text_ = {})
      : fault(fault_), code(code_), text(std::move(text_)) {}
  Error(Fault fault_, std::initializer_list<std::string> args_) : fault(fault_), args(args_) {}

  Fault fault = Fault::kNone;
  /// The system's error number (errno, or GetLastError on Windows), or 0.
  int code = 0;
  /// The system's words for `code`.
  std::string text;
  /// What the message names besides its subject, as the fault's comment says.
  std::vector<std::string> args;
  /// What the failure concerns, as the message names it: the input as given,
  /// the output path, a folder, standard input or output; set by the caller
  /// that knows it. Empty for the command line as a whole.
  std::string subject;
};

#endif  // PARAINDENT_TEXTIO_ERROR_H_
