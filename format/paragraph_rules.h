#ifndef PARAINDENT_FORMAT_PARAGRAPH_RULES_H_
#define PARAINDENT_FORMAT_PARAGRAPH_RULES_H_

#include <cstddef>

#include "textio/line_piece.h"

class TextLineWriter;

/// The paragraph indent: IDEOGRAPHIC SPACE (U+3000) in Shift_JIS. The only
/// bytes the rules ever add.
inline constexpr unsigned char IndentMark[2] = {0x81, 0x40};

/// Lines that open with one of these keep their place: an existing indent,
/// and the opening brackets of dialogue and asides. Tested in this order.
inline constexpr unsigned char OpeningMarks[4][2] = {
    {0x81, 0x40},  // IDEOGRAPHIC SPACE, U+3000
    {0x81, 0x75},  // LEFT CORNER BRACKET, U+300C
    {0x81, 0x69},  // FULLWIDTH LEFT PARENTHESIS, U+FF08
    {0x81, 0x77},  // LEFT WHITE CORNER BRACKET, U+300E
};

/// True when the piece is an empty line: the LF alone.
bool IsBlankLine(const unsigned char* piece, std::size_t size);

/// True when the piece's first two bytes are one of the OpeningMarks.
bool HasOpeningMark(const unsigned char* piece, std::size_t size);

/// Writes what the piece becomes: nothing for an empty line, the piece as it
/// is when it opens with a mark or carries on a line begun earlier, otherwise
/// the IndentMark and then the piece.
void FormatPiece(const unsigned char (&piece)[LineBufferSize], const LinePiece& info,
                 TextLineWriter* writer);

#endif  // PARAINDENT_FORMAT_PARAGRAPH_RULES_H_
