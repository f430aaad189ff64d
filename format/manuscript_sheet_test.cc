/*
 * Checks the sheet against ManuscriptCounter. For fixed texts and for pseudo-random markup, the
 * sheet must fill as many columns and pages as the counts and hold as many characters, keep its
 * cells in reading order, and keep each ruby in one column. Feeding a text seven bytes at a time
 * while taking the ended lines must give the same cells and rubies as a single pass. Hand-worked
 * texts pin exact cells, flags and ruby spans on a 42 × 34 layout, and exact columns on 20- and
 * 38-square columns.
 */
#include "format/manuscript_sheet.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/manuscript_counts.h"

// gtest prints this on a failed expectation; the reading shows only as its length.
void PrintTo(const SheetRuby& ruby, std::ostream* out) {
  *out << "{" << ruby.square << ", " << ruby.length << ", " << ruby.reading.size()
       << " characters}";
}

// Code points are printed in hex, so a mismatched character shows even where the output cannot
// display it.
void PrintTo(const SheetCell& cell, std::ostream* out) {
  *out << "{" << cell.column << ", " << cell.square << ", flags " << int{cell.flags} << ", U+"
       << std::hex << static_cast<std::uint32_t>(cell.first) << " U+"
       << static_cast<std::uint32_t>(cell.second) << std::dec << "}";
}

void PrintTo(const SheetRubySpan& ruby, std::ostream* out) {
  *out << "{" << ruby.first_cell << ", " << ruby.cells << ", " << ruby.reading.size()
       << " characters}";
}

namespace {

// Encodes code points as UTF-8 by range. For example, あ (0x3042) is below 0x10000, so it takes
// three bytes, the first being 0xE0 | 0x3 = 0xE3.
std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u32string Times(int n, std::u32string_view text) {
  std::u32string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// The counts of the same UTF-8 text, in the counter's default layout, for the sheet to be checked
// against.
ManuscriptCounts CountsOf(const std::string& utf8) {
  ManuscriptCounter counter(Encoding::kUtf8);
  counter.Feed(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
  return counter.Counts();
}

/// Every printed character the layout holds: squares, hanging marks.
std::uint64_t CharactersOf(const SheetLayout& layout) {
  std::uint64_t characters = 0;
  for (const SheetColumn& column : layout.columns)
    characters += column.squares.size() + column.hang.size();
  return characters;
}

// A19 leaves one square of a 20-square column free and A20 fills it, so whatever follows either
// wraps or hangs.
const std::u32string A19 = Times(19, U"あ"), A20 = Times(20, U"あ");

// Texts that wrap, hang, carry ruby and annotations; each is laid out whole
// and must fill as many columns as the counts' rows, with their characters.
const std::u32string Texts[] = {
    U"",
    U"あ\n\nい\n",
    A20 + U"。」\n" + A20 + U"」い\n" + A19 + U"。」\n" + A20 + U"「\n",
    U"　" + Times(7, U"吾輩は猫である。名前はまだ無い。") + U"\n\n\n　どこで生れたか",
    U"｜青空《あおぞら》の下、" + A19 + U"漢字《かんじ》" + A20 + U"｜。《まる》\n",
    // The reading would wrap the column, were it counted: it is not.
    Times(18, U"あ") + U"漢《かん》い\n" + Times(19, U"い") + U"漢字《かんじかんじかんじ》\n",
    U"あ［＃「あ」に傍点］い\n［＃改ページ］\n" + A19 + U"［＃注］い。\n" + U"あ［＃注\nい\n",
    U"漢《" + Times(21, U"あ") + U"》\n｜" + Times(21, U"あ") + U"《か》\n人々《ひとびと》\r\n",
    Times(45, U"　" + A20 + A20 + U"、" + U"｜銀河《ぎんが》鉄道《てつどう》。\n"),
};

TEST(SheetLayout, FillsAsManyColumnsAsTheCountsRowsWithTheSameCharacters) {
  for (const std::u32string& text : Texts) {
    const std::string utf8 = Utf8(text);
    const ManuscriptCounts counts = CountsOf(utf8);
    // A limit far above any text here keeps every column.
    const SheetLayout layout = LayOutSheet(utf8, SquaresPerRow, 1u << 20);
    EXPECT_EQ(layout.column_count, counts.rows) << utf8;
    EXPECT_EQ(layout.columns.size(), counts.rows) << utf8;
    // The sheet must hold as many printed characters as the counts, squares and hanging marks
    // together.
    EXPECT_EQ(CharactersOf(layout), counts.characters) << utf8;
    // Cut at a limit, the layout still tells the whole text's columns.
    const SheetLayout first = LayOutSheet(utf8, SquaresPerRow, 3);
    EXPECT_EQ(first.column_count, counts.rows) << utf8;
    // With 3 columns kept, a one-column text keeps 1 and a longer text keeps 3, each equal to the
    // whole layout's.
    EXPECT_EQ(first.columns.size(), std::min<std::uint64_t>(3, counts.rows)) << utf8;
    for (std::size_t i = 0; i < first.columns.size(); ++i)
      EXPECT_EQ(first.columns[i], layout.columns[i]) << utf8 << ", column " << i;
  }
}

TEST(SheetLayout, AgreesWithTheCountsOnRandomMarkup) {
  // Repeated letters weigh the draws toward kana and kanji; the rest mix in ruby, emphasis and
  // annotation brackets, punctuation, line ends and digits.
  const std::u32string alphabet = U"ああ漢漢々｜《《》》［＃＃］。」、「\n\n\r12!";
  std::uint32_t seed = 7;
  // A linear congruential generator that returns the high bits, since the low bits of such a
  // generator repeat quickly; the fixed seed makes each round repeatable.
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, seed >> 16; };
  for (int round = 0; round < 300; ++round) {
    std::u32string text;
    const std::size_t length = next() % 150;
    for (std::size_t i = 0; i < length; ++i) {
      // About one time in 40, a run of 0 to 24 あ is added, so that columns wrap.
      if (next() % 40 == 0) text += Times(static_cast<int>(next() % 25), U"あ");
      text += alphabet[next() % alphabet.size()];
    }
    const std::string utf8 = Utf8(text);
    const ManuscriptCounts counts = CountsOf(utf8);
    const SheetLayout layout = LayOutSheet(utf8, SquaresPerRow, 1u << 20);
    EXPECT_EQ(layout.column_count, counts.rows) << "round " << round;
    for (const SheetColumn& column : layout.columns) {
      for (const SheetRuby& ruby : column.rubies) {
        // A ruby's base must fit within its column's squares.
        EXPECT_GE(ruby.square, 0);
        EXPECT_LE(ruby.square + ruby.length, SquaresPerRow) << "round " << round;
      }
    }
  }
}

TEST(SheetPages, AgreeWithTheCountsOnRandomMarkupInTwoLayouts) {
  const std::u32string alphabet = U"ああ漢漢々｜《《》》［＃＃］。」、「\n\n\r12!?　";
  std::uint32_t seed = 11;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, seed >> 16; };
  for (int round = 0; round < 300; ++round) {
    std::u32string text;
    const std::size_t length = next() % 200;
    for (std::size_t i = 0; i < length; ++i) {
      if (next() % 40 == 0) text += Times(static_cast<int>(next() % 25), U"あ");
      // A page break about one time in 60, so that texts span pages.
      if (next() % 60 == 0) text += U"［＃改ページ］";
      text += alphabet[next() % alphabet.size()];
    }
    const std::string utf8 = Utf8(text);
    // The default layout and a 10 × 10 one, in which wraps and breaks come sooner.
    for (const PageLayout layout : {PageLayout(), PageLayout{10, 10}}) {
      ManuscriptCounter counter(Encoding::kUtf8, layout);
      counter.Feed(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
      const ManuscriptCounts counts = counter.Counts();
      const SheetPages pages = LayOutPages(utf8, layout);
      EXPECT_EQ(pages.pages, counts.PagesOfLayout(layout)) << "round " << round;
      EXPECT_EQ(pages.cells.size(), counts.characters) << "round " << round;
      // Each square once, in reading order, inside its column or below it.
      for (std::size_t i = 0; i < pages.cells.size(); ++i) {
        const SheetCell& cell = pages.cells[i];
        EXPECT_LT(cell.column, pages.columns) << "round " << round;
        // A square at or past `characters` is a hanging mark, and only such squares are.
        EXPECT_EQ(cell.square >= layout.characters, (cell.flags & SheetCell::kHanging) != 0);
        if (i > 0) {
          const SheetCell& before = pages.cells[i - 1];
          // Strictly increasing by column and then by square, so no square is used twice.
          EXPECT_TRUE(before.column < cell.column ||
                      (before.column == cell.column && before.square < cell.square))
              << "round " << round << ", cell " << i;
        }
      }
      for (const SheetRubySpan& ruby : pages.rubies) {
        // ASSERT ends the round before an out-of-range ruby can index the cells below.
        ASSERT_LE(ruby.first_cell + ruby.cells, pages.cells.size()) << "round " << round;
        EXPECT_EQ(pages.cells[ruby.first_cell].column,
                  pages.cells[ruby.first_cell + ruby.cells - 1].column);
      }
      // Taken a few lines at a time, as the page takes them, the same.
      ManuscriptReader<LayoutSheet> reader(Encoding::kUtf8, LayoutSheet(layout, 1u << 30));
      std::vector<SheetCell> cells, taken_cells;
      std::vector<SheetRubySpan> rubies, taken_rubies;
      const auto take = [&] {
        reader.sheet().TakeEnded(&taken_cells, &taken_rubies);
        cells.insert(cells.end(), taken_cells.begin(), taken_cells.end());
        rubies.insert(rubies.end(), taken_rubies.begin(), taken_rubies.end());
      };
      // Seven-byte pieces cut through the three-byte UTF-8 of most characters here, so the
      // equality also checks that partial characters carry across Feed calls.
      for (std::size_t at = 0; at < utf8.size(); at += 7) {
        reader.Feed(reinterpret_cast<const unsigned char*>(utf8.data()) + at,
                    std::min<std::size_t>(7, utf8.size() - at));
        // After each piece, the lines ended so far are moved out and appended; their rubies
        // already count cells from the text's start, so they concatenate unchanged.
        take();
      }
      reader.Finish();
      // Pages now holds only what was not taken: the lines ended since the last take, and the last
      // line.
      const SheetPages rest = reader.sheet().Pages();
      cells.insert(cells.end(), rest.cells.begin(), rest.cells.end());
      rubies.insert(rubies.end(), rest.rubies.begin(), rest.rubies.end());
      // The taken parts and the rest together must equal the whole layout, rubies included.
      EXPECT_EQ(cells, pages.cells) << "round " << round;
      EXPECT_EQ(rubies, pages.rubies) << "round " << round;
      // Taking cells out leaves the column count, and so the page count, unchanged.
      EXPECT_EQ(rest.pages, pages.pages) << "round " << round;
    }
  }
}

TEST(SheetPages, LaysOutTheseByHand) {
  // 42 squares to a column and 34 columns to a page.
  const PageLayout contest{42, 34};
  constexpr std::uint8_t Upright = SheetCell::kUpright, Dots = SheetCell::kEmphasis,
                         Hangs = SheetCell::kHanging;
  // ｜青空《あおぞら》 gives two cells and one two-cell ruby; 12 and !? each share an upright square,
  // 《《傍点》》 adds emphasis dots, and 123 takes three squares.
  const SheetPages marks = LayOutPages(Utf8(U"｜青空《あおぞら》12!?《《傍点》》123"), contest);
  EXPECT_EQ(marks.cells, (std::vector<SheetCell>{{0, 0, 0, U'青'},
                                                 {0, 1, 0, U'空'},
                                                 {0, 2, Upright, U'1', U'2'},
                                                 {0, 3, Upright, U'!', U'?'},
                                                 {0, 4, Dots, U'傍'},
                                                 {0, 5, Dots, U'点'},
                                                 {0, 6, 0, U'1'},
                                                 {0, 7, 0, U'2'},
                                                 {0, 8, 0, U'3'}}));
  EXPECT_EQ(marks.rubies, (std::vector<SheetRubySpan>{{0, 2, U"あおぞら"}}));
  EXPECT_EQ(marks.pages, 1u);

  // A page break: い opens the second page, at its first column (34).
  const SheetPages broken = LayOutPages(Utf8(U"あ\n［＃改ページ］\nい"), contest);
  // The page break fills out page one's 34 columns, so い starts column 34 and the text fills 35
  // columns on two pages.
  EXPECT_EQ(broken.cells, (std::vector<SheetCell>{{0, 0, 0, U'あ'}, {34, 0, 0, U'い'}}));
  EXPECT_EQ(broken.columns, 35u);
  EXPECT_EQ(broken.pages, 2u);

  // Marks after a full column hang below it, in order; a ruby across the
  // column break has its reading with the first part.
  const SheetPages hung = LayOutPages(
      Utf8(Times(42, U"あ") + U"。」\n" + Times(41, U"あ") + U"漢字《かんじ》"), contest);
  // 42 あ fill column 0 (cells 0 to 41) and 。」 hang at squares 42 and 43. Then 41 あ fill column 1
  // up to square 40 (cells 44 to 84), 漢 takes square 41 and 字 wraps to column 2, for 87 cells in
  // all.
  ASSERT_EQ(hung.cells.size(), 87u);
  EXPECT_EQ(hung.cells[42], (SheetCell{0, 42, Hangs, U'。'}));
  EXPECT_EQ(hung.cells[43], (SheetCell{0, 43, Hangs, U'」'}));
  EXPECT_EQ(hung.cells[85], (SheetCell{1, 41, 0, U'漢'}));
  EXPECT_EQ(hung.cells[86], (SheetCell{2, 0, 0, U'字'}));
  // The column break cuts the base, so the reading stays with 漢's span and 字's span has none.
  EXPECT_EQ(hung.rubies, (std::vector<SheetRubySpan>{{85, 1, U"かんじ"}, {86, 1, U""}}));
}

// A text, its column length in squares, and the columns expected from it.
struct Laid {
  std::u32string text;
  int squares;
  std::vector<SheetColumn> columns;
};

// Laid out by hand.
const Laid Layouts[] = {
    // The base in squares, the reading beside them; ｜ and 《》 nowhere.
    {U"｜青空《あおぞら》です", 20, {{U"青空です", U"", {{0, 2, U"あおぞら"}}}}},
    // Without ｜ the base is the kanji that run up to 《.
    {U"あの漢字《かんじ》", 20, {{U"あの漢字", U"", {{2, 2, U"かんじ"}}}}},
    {U"漢《かん》字《じ》", 20, {{U"漢字", U"", {{0, 1, U"かん"}, {1, 1, U"じ"}}}}},
    // Brackets after kana are written as they are.
    {U"あ《い》", 20, {{U"あ《い》", U"", {}}}},
    // Annotations take no square, and a line of one alone no column.
    {U"あ［＃傍点］い\n［＃注］\nう", 20, {{U"あい", U"", {}}, {U"う", U"", {}}}},
    // An empty line is a blank column.
    {U"あ\n\nい", 20, {{U"あ", U"", {}}, {}, {U"い", U"", {}}}},
    // Marks after a full column hang below it; what follows starts the next.
    {A20 + U"。」い", 20, {{A20, U"。」", {}}, {U"い", U"", {}}}},
    // A base that the column break cuts: the reading goes with its first part.
    {A19 + U"｜青空《あおぞら》",
     20,
     {{A19 + U"青", U"", {{19, 1, U"あおぞら"}}}, {U"空", U"", {{0, 1, U""}}}}},
    // A wider column, as the book's: 38 squares.
    {Times(38, U"い") + U"、う", 38, {{Times(38, U"い"), U"、", {}}, {U"う", U"", {}}}},
};

TEST(SheetLayout, LaysOutTheseByHand) {
  for (const Laid& laid : Layouts) {
    // A limit of 100 columns keeps every column of these texts.
    const SheetLayout layout = LayOutSheet(Utf8(laid.text), laid.squares, 100);
    ASSERT_EQ(layout.columns.size(), laid.columns.size()) << Utf8(laid.text);
    for (std::size_t i = 0; i < laid.columns.size(); ++i) {
      // Compared as UTF-8 so that a failure prints readable text.
      EXPECT_EQ(Utf8(layout.columns[i].squares), Utf8(laid.columns[i].squares)) << Utf8(laid.text);
      EXPECT_EQ(Utf8(layout.columns[i].hang), Utf8(laid.columns[i].hang)) << Utf8(laid.text);
      EXPECT_EQ(layout.columns[i].rubies, laid.columns[i].rubies)
          << Utf8(laid.text) << ", column " << i;
    }
  }
}

}  // namespace
