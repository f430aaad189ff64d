#ifndef PARAINDENT_TESTS_MANUSCRIPT_H_
#define PARAINDENT_TESTS_MANUSCRIPT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "textio/encoding.h"

/// The shape of a manuscript's lines.
enum class Shape {
  kNarrative,  // mostly 40 to 60 bytes a line in Shift_JIS, a third of it dialogue
  kDialogue,   // short lines, most of them dialogue: 40 to 45 bytes a line on average
  kLong,       // paragraphs of 100 to 2,000 characters a line, a tenth of them dialogue
};

/// Appends about `size` bytes of text shaped like a Japanese manuscript to
/// `out`: CR LF lines of kana and kanji, dialogue in corner brackets,
/// indented lines, empty lines, and now and then a line of several hundred
/// bytes or longer than a piece. The same seed gives the same text. In
/// Shift_JIS and EUC-JP the kanji are drawn from the first level's byte
/// ranges; in UTF-8 and UTF-16 from the unified ideographs, with now and then
/// a character beyond the first plane (a surrogate pair in UTF-16). No
/// byte-order mark is written.
void AppendManuscript(std::size_t size, std::uint32_t seed, std::string* out,
                      Encoding encoding = Encoding::kShiftJis, Shape shape = Shape::kNarrative);

#endif  // PARAINDENT_TESTS_MANUSCRIPT_H_
