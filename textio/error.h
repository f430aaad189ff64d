#ifndef PARAINDENT_TEXTIO_ERROR_H_
#define PARAINDENT_TEXTIO_ERROR_H_

#include <string>
#include <utility>

/// Why something failed, kept as a kind until the one place that words it
/// for the user (app/messages.cc), so that no caller compares texts.
enum class Fault {
  kNone,
  // The system refused. The kinds users meet are told apart; `code` and
  // `text` hold the system's own number and words for every one of them.
  kSystem,
  kBrokenPipe,  // the reader at the other end of a pipe has gone
  // The input.
  kIsDirectory,
  kNotRegularFile,
  kReplacedWhileOpening,
  kUtf32,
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
  kNameTooLong,
  kParentPart,
  kDevicePath,
  kDriveOrStream,
  kDeviceName,
  kNoMatch,
  // The command line; `text` holds the option or name.
  kUnknownOption,
  kOptionNeedsEncoding,
  kUnknownEncoding,
  // Settings, from a settings file, the command line or the page; `text`
  // holds the setting's name, the value refused, or the option.
  kOptionNeedsValue,
  kUnknownSetting,
  kBadOpeners,
  kBadBlankLines,
  kBadSceneBreak,
  kBadLeadingSpaces,
  kBadLineEnds,
  kSettingsSyntax,
  kSettingsNotUtf8,
  kSettingsTooLarge,
  // Folders given as inputs.
  kNoTextFiles,
};

struct Error {
  Error() = default;
  explicit Error(Fault fault_, int code_ = 0, std::string text_ = {})
      : fault(fault_), code(code_), text(std::move(text_)) {}

  Fault fault = Fault::kNone;
  /// The system's error number (errno, or GetLastError on Windows), or 0.
  int code = 0;
  /// The system's words for `code`; for the program's own faults, what the
  /// message names besides its subject (a device name, an option), if anything.
  std::string text;
  /// What the failure concerns, as the message names it: the input as given,
  /// the output path, a folder, standard input or output; set by the caller
  /// that knows it. Empty for the command line as a whole.
  std::string subject;
};

#endif  // PARAINDENT_TEXTIO_ERROR_H_
