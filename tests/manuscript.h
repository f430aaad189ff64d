#ifndef PARAINDENT_TESTS_MANUSCRIPT_H_
#define PARAINDENT_TESTS_MANUSCRIPT_H_

#include <cstddef>
#include <cstdint>
#include <string>

/// Appends about `size` bytes of text shaped like a Shift_JIS manuscript to
/// `out`: CR LF lines of double-byte text, mostly 40 to 60 bytes, dialogue in
/// corner brackets, indented lines, empty lines, and now and then a line of
/// several hundred bytes or longer than a piece. The same seed gives the same text.
void AppendManuscript(std::size_t size, std::uint32_t seed, std::string* out);

#endif  // PARAINDENT_TESTS_MANUSCRIPT_H_
