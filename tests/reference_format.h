#ifndef PARAINDENT_TESTS_REFERENCE_FORMAT_H_
#define PARAINDENT_TESTS_REFERENCE_FORMAT_H_

#include <string>

/// The whole job done the plain way, on a whole file in memory: what the
/// program must write for `input`. Tests compare the real, streaming program
/// against it.
std::string ReferenceFormat(const std::string& input);

#endif  // PARAINDENT_TESTS_REFERENCE_FORMAT_H_
