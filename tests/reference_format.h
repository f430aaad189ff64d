#ifndef PARAINDENT_TESTS_REFERENCE_FORMAT_H_
#define PARAINDENT_TESTS_REFERENCE_FORMAT_H_

#include <optional>
#include <string>

#include "format/settings.h"
#include "textio/encoding.h"

/// The whole job done the plain way, on a whole file in memory: what the
/// program must write for `input`, read in the `named` encoding or in the
/// one its head shows, with `settings`. Written apart from the program, with
/// none of its code but the symbol table that gives a character's bytes in
/// Shift_JIS and EUC-JP (checked against iconv in its own test): tests
/// compare the real, streaming program against it. Empty, with `refused`
/// set, for an input the program refuses (UTF-32).
std::string ReferenceFormat(const std::string& input, std::optional<Encoding> named = {},
                            bool* refused = nullptr, const Settings& settings = {});

#endif  // PARAINDENT_TESTS_REFERENCE_FORMAT_H_
