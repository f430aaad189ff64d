#ifndef PARAINDENT_TESTS_REFERENCE_FORMAT_H_
#define PARAINDENT_TESTS_REFERENCE_FORMAT_H_

#include <optional>
#include <string>

#include "format/settings.h"
#include "textio/encoding.h"

/// The whole job done the plain way, on a whole file in memory: what the
/// program must write for `input`, read in the `named` encoding or in the
/// one its bytes show, with `settings`. Written apart from the program: the
/// marks, the named encodings, NUL bytes, CR line ends, the end mark and the
/// rules are its own, and so are the settings (but for the symbol table that
/// gives a character's bytes in Shift_JIS and EUC-JP, checked against iconv in
/// its own test); only the choice between encodings that no mark settles is the
/// program's (LookForNul and JudgeWindow, which their own tables and the
/// check against nkf test). Tests compare the real, streaming program with
/// it. Empty, with `refused` set, for an input the program refuses.
std::string ReferenceFormat(const std::string& input, std::optional<NamedEncoding> named = {},
                            bool* refused = nullptr, const Settings& settings = {});

#endif  // PARAINDENT_TESTS_REFERENCE_FORMAT_H_
