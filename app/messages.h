#ifndef PARAINDENT_APP_MESSAGES_H_
#define PARAINDENT_APP_MESSAGES_H_

#include <string>

#include "textio/error.h"

// Every reason the program gives, in one place: an Error becomes words here
// and nowhere else.

/// The reason an error gives, without its subject.
std::string Describe(const Error& error);

/// The line a failure prints on standard error: "paraindent: subject: reason",
/// or "paraindent: reason" when it has no subject, with "warning: " before
/// the reason of a warning; always one line, whatever the subject holds.
std::string MessageLine(const Error& error);

/// `text` as it may go to a terminal: control bytes (below 0x20, and 0x7F)
/// written as \n, \t, \r or \xHH, and the C1 controls in UTF-8 (C2 80 to
/// C2 9F) as two \xHH, so that a name can neither break a message into two
/// lines nor drive the terminal. Other bytes from 0x80 up stay, being part of
/// names in the user's own encoding (a Shift_JIS name among them).
std::string EscapeControlBytes(const std::string& text);

#endif  // PARAINDENT_APP_MESSAGES_H_
