#ifndef PARAINDENT_APP_MESSAGES_H_
#define PARAINDENT_APP_MESSAGES_H_

#include <string>

#include "app/find_settings.h"
#include "textio/error.h"

// Every reason the program gives, in one place: an Error becomes words here
// and nowhere else.

/// The reason an error gives, without its subject.
std::string Describe(const Error& error);

/// The line a failure prints on standard error: "paraindent: subject: reason",
/// or "paraindent: reason" when it has no subject; always one line, whatever
/// the subject holds.
std::string MessageLine(const Error& error);

/// What --show-settings prints for the input `input`: the settings as a
/// settings file would give them, each with where its value came from.
std::string SettingsReport(const std::string& input, const InputSettings& settings);

/// `text` as it may go to a terminal: control bytes (below 0x20, and 0x7F)
/// written as \n, \t, \r or \xHH, so that a name can neither break a message
/// into two lines nor drive the terminal. Bytes from 0x80 up stay, being part
/// of names in the user's own encoding.
std::string EscapeControlBytes(const std::string& text);

#endif  // PARAINDENT_APP_MESSAGES_H_
