/*
 * Checks EncodingFromLabel against a table of labels, each with whether it should be known and, if
 * so, the NamedEncoding expected. It then checks that each of the five tables' own names reads
 * back as its encoding, and that TableOf returns the row for the encoding asked.
 */
#include "textio/encoding.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Encoding, LabelsAsBrowsersAndIconvTakeThem) {
  struct Case {
    const char* label;
    bool known;
    // A case that gives only an encoding leaves order_from_mark at its default, false, so it
    // expects a fixed byte order.
    NamedEncoding named;
  } cases[] = {
      {"shift_jis", true, {Encoding::kShiftJis}},
      {"SJIS", true, {Encoding::kShiftJis}},
      {"ms932", true, {Encoding::kShiftJis}},
      {"Windows-31J", true, {Encoding::kShiftJis}},
      {"x-sjis", true, {Encoding::kShiftJis}},
      {"csShiftJIS", true, {Encoding::kShiftJis}},
      {"cp932", true, {Encoding::kShiftJis}},
      {"shift-jis", true, {Encoding::kShiftJis}},
      {"euc-jp", true, {Encoding::kEucJp}},
      {"x-euc-jp", true, {Encoding::kEucJp}},
      {"eucjp", true, {Encoding::kEucJp}},
      {"EUC_JP", true, {Encoding::kEucJp}},
      {"utf-8", true, {Encoding::kUtf8}},
      {"utf8", true, {Encoding::kUtf8}},
      {"unicode-1-1-utf-8", true, {Encoding::kUtf8}},
      {"UTF-16LE", true, {Encoding::kUtf16Le}},
      {"utf16le", true, {Encoding::kUtf16Le}},
      {"utf-16be", true, {Encoding::kUtf16Be}},
      {"unicodefffe", true, {Encoding::kUtf16Be}},
      {"utf16be", true, {Encoding::kUtf16Be}},
      // No byte order in the label: UTF-16 as its mark says.
      {"utf-16", true, {Encoding::kUtf16Le, true}},
      {"unicode", true, {Encoding::kUtf16Le, true}},
      {"ucs-2", true, {Encoding::kUtf16Le, true}},
      {"csunicode", true, {Encoding::kUtf16Le, true}},
      // Spaces around a label are no part of it.
      {" \tutf-8\n", true, {Encoding::kUtf8}},
      {"utf-32", false, {}},
      {"latin-1", false, {}},
      {"", false, {}},
      {"utf 8", false, {}},
  };
  for (const auto& c : cases) {
    NamedEncoding named;
    EXPECT_EQ(EncodingFromLabel(c.label, &named), c.known) << c.label;
    // For an unknown label the output is not compared, since EncodingFromLabel leaves it untouched
    // then.
    if (c.known) {
      EXPECT_EQ(named, c.named) << c.label;
    }
  }
  // Each table's name reads back as its encoding.
  for (Encoding encoding : {Encoding::kShiftJis, Encoding::kUtf8, Encoding::kUtf16Le,
                            Encoding::kUtf16Be, Encoding::kEucJp}) {
    NamedEncoding read;
    // ASSERT ends the whole test at the first name that fails to read, so the comparisons below
    // never run on a default value.
    ASSERT_TRUE(EncodingFromLabel(TableOf(encoding).name, &read));
    // A table's name must never set order_from_mark: the UTF-16 names are "utf-16le" and
    // "utf-16be", not "utf-16".
    EXPECT_EQ(read, NamedEncoding{encoding});
    EXPECT_EQ(TableOf(encoding).encoding, encoding);
  }
}

}  // namespace
