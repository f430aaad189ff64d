#include "format/manuscript_counts.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/encode.h"
#include "textio/jis_symbols.h"

void PrintTo(const ManuscriptCounts& counts, std::ostream* out) {
  *out << "{" << counts.characters << " characters, " << counts.lines << " lines, "
       << counts.paragraphs << " paragraphs, " << counts.rows << " rows, " << counts.pages
       << " pages}";
}

namespace {

/// The kanji the cases use, which the symbol table leaves out.
struct Kanji {
  char32_t code;
  const char* shift_jis;
  const char* euc_jp;
} constexpr KanjiBytes[] = {
    {U'漢', "\x8A\xBF", "\xB4\xC1"}, {U'字', "\x8E\x9A", "\xBB\xFA"},
    {U'青', "\x90\xC2", "\xC0\xC4"}, {U'空', "\x8B\xF3", "\xB6\xF5"},
    {U'人', "\x90\x6C", "\xBF\xCD"}, {U'傍', "\x96\x54", "\xCB\xB5"},
    {U'点', "\x93\x5F", "\xC5\xC0"}, {U'改', "\x89\xFC", "\xB2\xFE"},
    {U'注', "\x92\x8D", "\xC3\xED"},
};

/// `text` in `encoding`; a character the encoding cannot hold fails the test.
std::string EncodeText(const std::u32string& text, Encoding encoding) {
  std::string out;
  for (char32_t code : text) {
    SymbolBytes bytes;
    if (EncodeSymbol(code, encoding, &bytes)) {
      out.append(reinterpret_cast<const char*>(bytes.bytes), bytes.size);
      continue;
    }
    const Kanji* kanji = std::find_if(std::begin(KanjiBytes), std::end(KanjiBytes),
                                      [&](const Kanji& k) { return k.code == code; });
    if (kanji == std::end(KanjiBytes)) {
      ADD_FAILURE() << "no test bytes for " << CodePointName(code);
      continue;
    }
    out += encoding == Encoding::kShiftJis ? kanji->shift_jis : kanji->euc_jp;
  }
  return out;
}

/// The counts of `bytes` fed in blocks of `block` bytes.
ManuscriptCounts CountInBlocks(const std::string& bytes, Encoding encoding, std::size_t block,
                               const PageLayout& layout = PageLayout()) {
  ManuscriptCounter counter(encoding, layout);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += block)
    counter.Feed(data + at, std::min(block, bytes.size() - at));
  return counter.Counts();
}

/// Counts `bytes` whole and in blocks of every size, so that every split
/// falls somewhere; each way must give `expected`.
void ExpectCountsInAnyBlocks(const std::string& bytes, Encoding encoding,
                             const ManuscriptCounts& expected, const std::string& what) {
  for (std::size_t block = 1; block <= std::max<std::size_t>(bytes.size(), 1); ++block) {
    const ManuscriptCounts counts = CountInBlocks(bytes, encoding, block);
    EXPECT_EQ(counts, expected) << what << ", " << TableOf(encoding).name << ", blocks of " << block
                                << " bytes";
    if (counts != expected) return;  // one message a case is enough
  }
}

std::u32string Times(int n, std::u32string_view text) {
  std::u32string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

const std::u32string A18 = Times(18, U"あ"), A19 = Times(19, U"あ"), A20 = Times(20, U"あ"),
                     A21 = Times(21, U"あ");

struct Case {
  std::u32string text;      // LF for the line ends; each case runs with CR LF too
  ManuscriptCounts counts;  // characters, lines, paragraphs, rows, pages
};

// Counted by hand, with a row as 20 squares and a sheet as 20 rows.
const Case Cases[] = {
    // Nothing: no line and no row.
    {U"", {0, 0, 0, 0, 0}},
    // A last line without a line end is a line all the same.
    {U"あ", {1, 1, 1, 1, 1}},
    {U"あ\nい", {2, 2, 2, 2, 1}},
    // Twenty characters fill a row exactly; the 21st starts a second one.
    {A20 + U"\n", {20, 1, 1, 1, 1}},
    {A20 + U"あ\n", {21, 1, 1, 2, 1}},
    // A 21st that is 。 hangs in the 20th square: one row.
    {A20 + U"。\n", {21, 1, 1, 1, 1}},
    // Two closing marks after a full row hang together: 22 characters, one row.
    {A20 + U"。」\n", {22, 1, 1, 1, 1}},
    // The character after the hanging ones starts row 2.
    {A20 + U"」い\n", {22, 1, 1, 2, 1}},
    // 。 takes the 20th square itself, and 」 hangs after it.
    {A19 + U"。」\n", {21, 1, 1, 1, 1}},
    // An opening bracket as the 21st does not hang: row 2.
    {A20 + U"「\n", {21, 1, 1, 2, 1}},
    // A mark that opens a line simply fills its first square.
    {U"。\n", {1, 1, 1, 1, 1}},
    // An empty line is a blank row but no paragraph: あ, blank, い are 3 rows.
    {U"あ\n\nい\n", {2, 3, 2, 3, 1}},
    // A line of one ideographic space is not empty, but it is no paragraph.
    {U"　\n", {1, 1, 0, 1, 1}},
    {U"あ\n \t　\nい\n", {5, 3, 2, 3, 1}},
    // The indent fills a square: 　 and 19 あ fill the row, 。 hangs.
    {U"　" + A19 + U"。\n", {21, 1, 1, 1, 1}},
    {U"　" + A20 + U"\n", {21, 1, 1, 2, 1}},
    // Halfwidth characters fill a square each: ｱ ｲ space a b c.
    {U"ｱｲ abc\n", {6, 1, 1, 1, 1}},
    // 400 squares: 20 full lines are 20 rows, one sheet; a 21st line, two.
    {Times(20, A20 + U"\n"), {400, 20, 20, 20, 1}},
    {Times(20, A20 + U"\n") + U"あ\n", {401, 21, 21, 21, 2}},
    // 21 empty lines: 21 blank rows, two sheets, no paragraph.
    {Times(21, U"\n"), {0, 21, 0, 21, 2}},

    // Ruby: ｜ and the reading are not printed, the base is: 青空, 2.
    {U"｜青空《あおぞら》\n", {2, 1, 1, 1, 1}},
    // 《》 right after a kanji is ruby without ｜: 漢字, 2.
    {U"漢字《かんじ》\n", {2, 1, 1, 1, 1}},
    // 々 counts as a kanji: 人々, 2.
    {U"人々《ひとびと》\n", {2, 1, 1, 1, 1}},
    // Two rubies in a row: 漢 字, 2.
    {U"漢《かん》字《じ》\n", {2, 1, 1, 1, 1}},
    // 《》 at a line's start or after kana are brackets: 《あ》 3, あ《い》 4.
    {U"《あ》\n", {3, 1, 1, 1, 1}},
    {U"あ《い》\n", {4, 1, 1, 1, 1}},
    // Nor is 《 after a ruby one: 漢 then 《い》, 4.
    {U"漢《かん》《い》\n", {4, 1, 1, 1, 1}},
    // An empty reading is no ruby: 漢《》, 3.
    {U"漢《》\n", {3, 1, 1, 1, 1}},
    // A reading the line ends in is no ruby: 漢《かん, 4.
    {U"漢《かん\n", {4, 1, 1, 1, 1}},
    // A reading of 20 is ruby (漢, 1); of 21, brackets: 漢《 21 》 is 24,
    // the 21st to 24th on row 2.
    {U"漢《" + A20 + U"》\n", {1, 1, 1, 1, 1}},
    {U"漢《" + A21 + U"》\n", {24, 1, 1, 2, 1}},
    // A base of 20 after ｜ is ruby (20); of 21 the ｜ is printed, and 《か》
    // after kana is brackets: 1 + 21 + 3 = 25, two rows.
    {U"｜" + A20 + U"《か》\n", {20, 1, 1, 1, 1}},
    {U"｜" + A21 + U"《か》\n", {25, 1, 1, 2, 1}},
    // ｜ with no reading after it is printed: 3.
    {U"｜あい\n", {3, 1, 1, 1, 1}},
    // ｜ with no base: ｜《あ》 all printed, 4.
    {U"｜《あ》\n", {4, 1, 1, 1, 1}},
    // The reading on the next line: ｜漢 is 2, 《かん》 at a line start 4.
    {U"｜漢\n《かん》\n", {6, 2, 2, 2, 1}},
    // The reading takes no square: 18 あ, 漢 and い fill one row exactly;
    // counted as written they would make 25 and two rows.
    {A18 + U"漢《かん》い\n", {20, 1, 1, 1, 1}},
    // A ruby base after ｜ hangs its marks the same: 20 あ then ｜。《まる》:
    // 。 hangs, 21 characters, one row.
    {A20 + U"｜。《まる》\n", {21, 1, 1, 1, 1}},

    // An annotation is not printed: あ い, 2.
    {U"あ［＃「あ」に傍点］い\n", {2, 1, 1, 1, 1}},
    // Nor does it take squares: 19 あ and い fill one row.
    {A19 + U"［＃注］い\n", {20, 1, 1, 1, 1}},
    // A line of an annotation alone is a line and a paragraph of the copy,
    // but takes no row: 1 character, 2 lines, 1 row.
    {U"［＃改ページ］\nあ\n", {1, 2, 2, 1, 1}},
    // An annotation its line ends in counts as written: あ［＃注 4, い 1.
    {U"あ［＃注\nい\n", {5, 2, 2, 2, 1}},
    // Within it ruby is ruby: ［＃漢, 3.
    {U"［＃漢《かん》\n", {3, 1, 1, 1, 1}},
    // A ［＃ within an annotation changes nothing; the first ］ closes: う, 1.
    {U"［＃あ［＃い］う\n", {1, 1, 1, 1, 1}},
    // ［ without ＃, and ］ alone, are brackets: 3, and 2.
    {U"［あ］\n", {3, 1, 1, 1, 1}},
    {U"あ］\n", {2, 1, 1, 1, 1}},
    // ＃ alone is printed: 2.
    {U"＃あ\n", {2, 1, 1, 1, 1}},
    // A CR alone is no line end but a character: あ CR い, 3.
    {U"あ\rい\n", {3, 1, 1, 1, 1}},

    // Emphasis: 《《 and 》》 are not printed: 傍点, 2; empty, or left open, as
    // written; 《《《 opens it at the second 《.
    {U"《《傍点》》\n", {2, 1, 1, 1, 1}},
    {U"漢《《傍点》》\n", {3, 1, 1, 1, 1}},
    {U"《《》》\n", {4, 1, 1, 1, 1}},
    {U"《《傍点》\n", {5, 1, 1, 1, 1}},
    {U"《《《傍点》》\n", {3, 1, 1, 1, 1}},
    // Two halfwidth digits share a square, as do !! !? ?! (not ??); longer
    // runs are written as they are.
    {U"12あ!?\n", {3, 1, 1, 1, 1}},
    {U"123 ??\n", {6, 1, 1, 1, 1}},
    {A19 + U"12\n", {20, 1, 1, 1, 1}},
    {A19 + U"!!\n", {20, 1, 1, 1, 1}},
    // A page break leaves the rest of the page blank: あ, 19 blank rows, い.
    {U"あ\n［＃改ページ］\nい\n", {2, 3, 3, 21, 2}},
    {U"あ［＃改ページ］い\n", {2, 1, 1, 21, 2}},
    // At the start of a page it does nothing; other annotations break nothing.
    {U"［＃改ページ］\nあ\n［＃改ペ］［＃ページ］\n", {1, 3, 3, 1, 1}},
};

TEST(ManuscriptCounts, HandCountedCasesInEveryEncodingAndBlockSize) {
  for (const Case& c : Cases) {
    std::u32string crlf;
    for (char32_t code : c.text) {
      if (code == U'\n') crlf += U'\r';
      crlf += code;
    }
    for (Encoding encoding : AllEncodings) {
      const std::string what = "case " + std::to_string(&c - Cases);
      ExpectCountsInAnyBlocks(EncodeText(c.text, encoding), encoding, c.counts, what + ", LF");
      ExpectCountsInAnyBlocks(EncodeText(crlf, encoding), encoding, c.counts, what + ", CR LF");
      // A byte-order mark is no character.
      if (TableOf(encoding).bom_size > 0)
        ExpectCountsInAnyBlocks(EncodeText(U"\uFEFF" + crlf, encoding), encoding, c.counts,
                                what + ", with a byte-order mark");
    }
  }
}

std::u32string A(int n) { return Times(n, U"あ"); }

// The same texts on the 400-character sheet and on 42 × 34, pages counted by
// hand: 42 characters fill a column of 42 exactly, and a line of 42 takes 3
// rows of 20 (20, 20, 2).
TEST(ManuscriptCounts, PagesOfTwoLayoutsCountedByHand) {
  const PageLayout contest{42, 34};
  const struct {
    std::u32string text;
    std::uint64_t characters, paragraphs, sheets, pages;  // sheets of 20 × 20, pages of 42 × 34
  } cases[] = {
      // 34 lines of exactly 42: one page; a 35th line starts the second.
      {Times(34, A(42) + U"\n"), 1428, 34, 6, 1},
      {Times(35, A(42) + U"\n"), 1470, 35, 6, 2},
      // 」 after a full column hangs: still 34 columns (20 × 20: 20, 20, 3).
      {Times(34, A(42) + U"」\n"), 1462, 34, 6, 1},
      // 。」 after a full row of 20 hang: 20 rows, one sheet.
      {Times(20, A(20) + U"。」\n"), 440, 20, 1, 1},
      // The reading takes no square: the 34th column holds 青空 and 40 あ.
      {Times(33, A(42) + U"\n") + U"｜青空《あおぞら》" + A(40) + U"\n", 1428, 34, 6, 1},
      // Nor does an annotation.
      {Times(33, A(42) + U"\n") + A(40) + U"［＃「あ」に傍点］あい\n", 1428, 34, 6, 1},
      // 12 and !? share a square: 42 squares a line; 123 takes three.
      {Times(17, A(41) + U"!?\n" + A(39) + U"123\n"), 1428, 34, 6, 1},
      {Times(20, A(19) + U"12\n"), 400, 20, 1, 1},
      {Times(34, A(41) + U"12\n"), 1428, 34, 6, 1},
      // A page break starts a page in either layout.
      {U"あ\n［＃改ページ］\nい\n", 2, 3, 2, 2},
      // Emphasis marks are no characters.
      {U"《《傍点》》\n", 2, 1, 1, 1},
  };
  for (const auto& c : cases) {
    for (Encoding encoding : AllEncodings) {
      const std::string bytes = EncodeText(c.text, encoding);
      const ManuscriptCounts counts = CountInBlocks(bytes, encoding, 7, contest);
      EXPECT_EQ(counts.characters, c.characters)
          << EncodeText(c.text, Encoding::kUtf8) << TableOf(encoding).name;
      EXPECT_EQ(counts.paragraphs, c.paragraphs)
          << EncodeText(c.text, Encoding::kUtf8) << TableOf(encoding).name;
      EXPECT_EQ(counts.pages, c.sheets)
          << EncodeText(c.text, Encoding::kUtf8) << TableOf(encoding).name;
      EXPECT_EQ(counts.PagesOfLayout(contest), c.pages)
          << EncodeText(c.text, Encoding::kUtf8) << TableOf(encoding).name;
      // The sheet alone counts the same.
      EXPECT_EQ(CountInBlocks(bytes, encoding, 5).pages, c.sheets)
          << EncodeText(c.text, Encoding::kUtf8);
    }
  }
}

TEST(ManuscriptCounts, EveryNoStartMarkHangs) {
  // After a full row, each mark hangs (21 characters, one row), in each
  // encoding that holds it; what is no such mark starts row 2.
  const std::u32string hanging =
      U"、。，．」』）〕］｝〉》】〟’”！？ぁっゃャヵヶーｰ・：；々ゝゞヽヾ…‥〜～｡｣､･ｧｯ.,)]}!?:;";
  const std::u32string not_hanging = U"あ漢「『（〝“｢ｱa(―";
  for (Encoding encoding : AllEncodings) {
    for (char32_t mark : hanging)
      ExpectCountsInAnyBlocks(EncodeText(A20 + mark + U"\n", encoding), encoding, {21, 1, 1, 1, 1},
                              CodePointName(mark));
    for (char32_t other : not_hanging)
      ExpectCountsInAnyBlocks(EncodeText(A20 + other + U"\n", encoding), encoding, {21, 1, 1, 2, 1},
                              CodePointName(other));
  }
  // What Shift_JIS and EUC-JP cannot hold hangs in UTF-8 and UTF-16: ‼ ⁇;
  // and a character of four UTF-8 bytes, two UTF-16 units, is one character.
  for (Encoding encoding : {Encoding::kUtf8, Encoding::kUtf16Le, Encoding::kUtf16Be}) {
    ExpectCountsInAnyBlocks(EncodeText(A20 + U"‼⁇\n", encoding), encoding, {22, 1, 1, 1, 1}, "‼⁇");
    ExpectCountsInAnyBlocks(EncodeText(A20 + U"😀\n", encoding), encoding, {21, 1, 1, 2, 1},
                            "a character past U+FFFF");
    // 𠮟 (U+20B9F) is a kanji too: 《》 after it is ruby.
    ExpectCountsInAnyBlocks(EncodeText(U"𠮟《しか》\n", encoding), encoding, {1, 1, 1, 1, 1},
                            "ruby on a kanji past U+FFFF");
  }
}

TEST(ManuscriptCounts, BytesThatAreNoCharacterCountOneForEachPart) {
  // As a decoder would replace them: each part that goes wrong is one
  // character, and a line end after it is still a line end.
  struct RawCase {
    Encoding encoding;
    std::string bytes;
    std::uint64_t characters, lines;
  } raw_cases[] = {
      {Encoding::kUtf8, "\xE3\x81\n", 1, 1},                         // cut off by the line end
      {Encoding::kUtf8, "\xE3\x81", 1, 1},                           // by the end of the text
      {Encoding::kUtf8, "a\xFF\xC0", 3, 1},                          // bytes that start nothing
      {Encoding::kUtf8, "\xED\xA0\x80", 3, 1},                       // a surrogate: ED, A0, 80
      {Encoding::kUtf8, "\xF0\x9F\x98", 1, 1},                       // three of four bytes
      {Encoding::kUtf16Le, std::string("\x00\xD8\n\x00", 4), 1, 1},  // a high surrogate alone
      {Encoding::kUtf16Le, std::string("\x00\xDC", 2), 1, 1},        // a low one alone
      {Encoding::kUtf16Le,
       std::string("A\x00"
                   "B",
                   3),
       2, 1},                                                      // an odd byte at the end
      {Encoding::kUtf16Be, std::string("\xD8\x00\x00", 3), 2, 1},  // cut off, then an odd byte
      {Encoding::kShiftJis, "\x81\n", 1, 1},  // a lead byte before the line end
      {Encoding::kShiftJis, "\x81", 1, 1},
      {Encoding::kShiftJis, "\x80\xA0\xFD", 3, 1},  // bytes that are no character
      {Encoding::kEucJp, "\x8E\n", 1, 1},
      {Encoding::kEucJp, "\x8F\xA1", 1, 1},
      {Encoding::kEucJp, "\xA1\n", 1, 1},
  };
  for (const auto& c : raw_cases) {
    ExpectCountsInAnyBlocks(c.bytes, c.encoding, {c.characters, c.lines, 1, 1, 1},
                            std::to_string(c.bytes.size()) + " bytes");
  }
}

// The rules once more, written the plain way: a whole line at a time, each
// piece of markup checked by looking ahead to where it would close. The
// counter must agree with it on random texts dense with markup.
ManuscriptCounts ReferenceCounts(const std::u32string& text,
                                 const PageLayout& layout = PageLayout()) {
  const std::u32string_view no_start = U"。」、》］々!?";  // the marks the random texts use
  auto is_kanji = [](char32_t c) { return c == U'漢' || c == U'々'; };
  // In what is printed, a run of digits or of ! ? ends at markup (Ended),
  // and Break stands for a page break.
  constexpr char32_t Ended = 1, Break = 2;
  // The first of `stops` from `from` on, or the line's end.
  auto find_stop = [](const std::u32string& line, std::size_t from, std::u32string_view stops) {
    while (from < line.size() && stops.find(line[from]) == std::u32string_view::npos) ++from;
    return from;
  };
  // A reading 《…》 opening at `open`: where it ends (past 》), or 0 when it is none.
  auto reading_end = [&](const std::u32string& line, std::size_t open) -> std::size_t {
    const std::size_t close = find_stop(line, open + 1, U"》《｜［");
    const std::size_t length = close - open - 1;
    return close < line.size() && line[close] == U'》' && length >= 1 &&
                   length <= ManuscriptCounter::MaxRubyLength
               ? close + 1
               : 0;
  };
  // Emphasis 《《…》》 opening at `open`: where its text ends (at 》》), or 0.
  auto emphasis_end = [&](const std::u32string& line, std::size_t open) -> std::size_t {
    if (open + 1 >= line.size() || line[open + 1] != U'《') return 0;
    const std::size_t close = find_stop(line, open + 2, U"》《｜［］");
    const std::size_t length = close - open - 2;
    return close + 1 < line.size() && line[close] == U'》' && line[close + 1] == U'》' &&
                   length >= 1 && length <= ManuscriptReader<CountingSheet>::MaxEmphasisLength
               ? close
               : 0;
  };
  ManuscriptCounts counts;
  // The lines: LF and CR LF end them; a CR alone is a character.
  std::vector<std::u32string> lines;
  std::u32string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\n' || (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')) {
      i += text[i] == U'\r';
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  // Rows on the 400-character sheet and on the layout's pages.
  struct Rows {
    int per_row, per_page;
    std::uint64_t rows = 0;
    int squares = 0;
    void Put(bool no_start) {
      if (squares < per_row) {
        ++squares;
      } else if (!no_start) {
        ++rows;
        squares = 1;
      }
    }
    void PageBreak() {
      if (squares > 0) ++rows;
      squares = 0;
      rows = (rows + per_page - 1) / per_page * per_page;
    }
  } sheets[] = {{SquaresPerRow, RowsPerPage}, {layout.characters, layout.lines}};
  for (const std::u32string& l : lines) {
    ++counts.lines;
    if (l.empty()) {
      for (Rows& rows : sheets) ++rows.rows;
      continue;
    }
    if (l.find_first_not_of(U" \t\u3000") != std::u32string::npos) ++counts.paragraphs;
    std::u32string printed;
    bool after_kanji = false, notes = true;
    for (std::size_t i = 0; i < l.size();) {
      const char32_t c = l[i];
      if (c == U'［' && notes && i + 1 < l.size() && l[i + 1] == U'＃') {
        const std::size_t close = find_stop(l, i + 2, U"］");
        if (close < l.size()) {
          if (l.substr(i + 2, close - i - 2) == U"改ページ") printed += Break;
          i = close + 1;
          after_kanji = false;
          continue;
        }
        notes = false;  // it never closes, and nor can a later one
      }
      if (c == U'｜') {
        const std::size_t open = find_stop(l, i + 1, U"《》｜［");
        const std::size_t base = open - i - 1;
        if (open < l.size() && l[open] == U'《' && base >= 1 &&
            base <= ManuscriptCounter::MaxRubyLength) {
          if (const std::size_t end = reading_end(l, open)) {
            printed += l.substr(i + 1, base);
            printed += Ended;
            i = end;
            after_kanji = false;
            continue;
          }
        }
      }
      if (c == U'《') {
        if (const std::size_t end = emphasis_end(l, i)) {
          printed += Ended;
          printed += l.substr(i + 2, end - i - 2);
          printed += Ended;
          i = end + 2;
          after_kanji = false;
          continue;
        }
      }
      if (c == U'《' && after_kanji) {
        if (const std::size_t end = reading_end(l, i)) {
          printed += Ended;
          i = end;
          after_kanji = false;
          continue;
        }
      }
      printed += c;
      after_kanji = is_kanji(c);
      ++i;
    }
    // The squares: two digits, or !! !? ?!, share one.
    auto kind = [](char32_t c) {
      return c >= U'0' && c <= U'9' ? 1 : c == U'!' || c == U'?' ? 2 : 0;
    };
    for (std::size_t i = 0; i < printed.size();) {
      const char32_t c = printed[i];
      if (c == Ended) {
        ++i;
        continue;
      }
      if (c == Break) {
        for (Rows& rows : sheets) rows.PageBreak();
        ++i;
        continue;
      }
      std::size_t run = 1;
      while (kind(c) != 0 && i + run < printed.size() && kind(printed[i + run]) == kind(c)) ++run;
      const bool shared = run == 2 && printed.substr(i, 2) != U"??";
      for (std::size_t square = 0; square < (shared ? 1 : run); ++square) {
        ++counts.characters;
        for (Rows& rows : sheets)
          rows.Put(no_start.find(printed[i + square]) != std::u32string::npos);
      }
      i += run;
    }
    for (Rows& rows : sheets) {
      if (rows.squares > 0) ++rows.rows;
      rows.squares = 0;
    }
  }
  counts.rows = sheets[0].rows;
  counts.pages = (counts.rows + RowsPerPage - 1) / RowsPerPage;
  if (!layout.IsSheet()) counts.layout_pages = (sheets[1].rows + layout.lines - 1) / layout.lines;
  return counts;
}

TEST(ManuscriptCounts, AgreesWithTheRulesWrittenPlainlyOnRandomMarkup) {
  // Mostly markup, so that it opens, closes, nests and breaks off in every
  // order, with lines long enough to wrap and hang.
  const std::u32string alphabet = U"ああ漢漢々｜《《》》［＃＃］。」、「\n\n\r 　11!?";
  std::uint32_t seed = 1;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, seed >> 16; };
  for (int round = 0; round < 400; ++round) {
    std::u32string text;
    const std::size_t length = next() % 120;
    for (std::size_t i = 0; i < length; ++i) {
      // Now and then a long run, to fill rows and break the limits.
      if (next() % 40 == 0) text += Times(static_cast<int>(next() % 25), U"あ");
      if (next() % 60 == 0) text += U"［＃改ページ］";
      text += alphabet[next() % alphabet.size()];
    }
    // Every other round on a small layout, that wraps and breaks pages often.
    const PageLayout layout = round % 2 ? PageLayout{10, 10} : PageLayout();
    const ManuscriptCounts expected = ReferenceCounts(text, layout);
    for (Encoding encoding : AllEncodings) {
      const std::string bytes = EncodeText(text, encoding);
      for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                static_cast<std::size_t>(next() % 16 + 1), bytes.size() + 1}) {
        EXPECT_EQ(CountInBlocks(bytes, encoding, block, layout), expected)
            << TableOf(encoding).name << ", blocks of " << block << ", round " << round;
      }
    }
  }
}

TEST(ManuscriptCounts, CountsTakeWhatWasFedAsTheWholeText) {
  ManuscriptCounter counter(Encoding::kUtf8);
  auto feed = [&](const std::string& bytes) {
    counter.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  };
  // Half of 漢: one character, cut off.
  const std::string kan = EncodeText(U"漢", Encoding::kUtf8);
  feed(kan.substr(0, 2));
  EXPECT_EQ(counter.Counts(), (ManuscriptCounts{1, 1, 1, 1, 1}));
  // The rest of it, and a reading not yet closed: 漢《かん as written, 4.
  feed(kan.substr(2) + EncodeText(U"《かん", Encoding::kUtf8));
  EXPECT_EQ(counter.Counts(), (ManuscriptCounts{4, 1, 1, 1, 1}));
  // Closed, it is ruby: 漢, 1. The figures taken before changed nothing.
  feed(EncodeText(U"》\r", Encoding::kUtf8));
  EXPECT_EQ(counter.Counts().characters, 2u);  // a CR at the end is a character
  feed("\n");
  EXPECT_EQ(counter.Counts(), (ManuscriptCounts{1, 1, 1, 1, 1}));
}

TEST(ManuscriptCounts, AnAnnotationThatNeverClosesCountsAsWritten) {
  // A megabyte on one line after ［＃, and no ］: every character counts,
  // and the counter holds none of it.
  const std::u32string text = U"［＃" + Times(1 << 18, U"あ");
  for (Encoding encoding : AllEncodings) {
    const std::string bytes = EncodeText(text, encoding);
    const std::uint64_t characters = 2 + (1 << 18);
    const std::uint64_t rows = (characters + SquaresPerRow - 1) / SquaresPerRow;
    EXPECT_EQ(CountInBlocks(bytes, encoding, 4096),
              (ManuscriptCounts{characters, 1, 1, rows, (rows + RowsPerPage - 1) / RowsPerPage}))
        << TableOf(encoding).name;
  }
  static_assert(sizeof(ManuscriptCounter) < 512, "the state is a few fixed fields");
}

}  // namespace
