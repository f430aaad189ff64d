#ifndef PARAINDENT_TESTS_REFERENCE_RULES_H_
#define PARAINDENT_TESTS_REFERENCE_RULES_H_

#include <string>
#include <string_view>

#include "format/settings.h"

/// The manuscript rules done the plain way, on a whole text in memory: the
/// markup found first over each whole line, then each rule turned on as a
/// pass over the line, in order. Written apart from ManuscriptRules, which
/// streams, so that tests and the fuzzer compare the two. Line ends (LF, or
/// CR LF) are kept as they are.
std::u32string ReferenceRules(std::u32string_view text, const Settings& settings);

#endif  // PARAINDENT_TESTS_REFERENCE_RULES_H_
