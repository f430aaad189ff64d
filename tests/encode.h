#ifndef PARAINDENT_TESTS_ENCODE_H_
#define PARAINDENT_TESTS_ENCODE_H_

#include <string>

#include "textio/encoding.h"

/// `text` in `encoding`, for tests that state their cases once and run them
/// in every encoding. Takes ASCII and the Japanese characters the rules care
/// about: 　「」（）『』あ漢【】［］＃◇―｢※“〝★. Anything else fails the test
/// in Shift_JIS and EUC-JP; UTF-8 and UTF-16 take any text.
std::string Encode(const std::u16string& text, Encoding encoding);

/// "U+3001", for failure messages.
std::string CodePointName(char32_t code);

/// Every encoding, for tables run in each.
inline constexpr Encoding AllEncodings[] = {
    Encoding::kShiftJis, Encoding::kUtf8, Encoding::kUtf16Le, Encoding::kUtf16Be, Encoding::kEucJp};

#endif  // PARAINDENT_TESTS_ENCODE_H_
