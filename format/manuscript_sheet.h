#ifndef PARAINDENT_FORMAT_MANUSCRIPT_SHEET_H_
#define PARAINDENT_FORMAT_MANUSCRIPT_SHEET_H_

// A text laid out on the pages of a layout (20 × 20, 42 × 34, ...) as the
// counts lay it (see ManuscriptReader): the one scanner reads it, and this
// sheet keeps where each character went, for the page's views and its print.
//
// What the page gets (web/format_page.cc, paraindent.sheet(text, layout)):
// - `characters`, `lines`: the layout; `columns`: how many columns (lines of
//   the layout) the text fills, blank ones included; `pages`: how many pages,
//   columns / lines rounded up. Page p holds columns p × lines to
//   (p + 1) × lines - 1; a page break leaves the rest of its page blank.
// - `text`: the characters of every filled square, in reading order, as one
//   string.
// - `cells`: four numbers a square (an Int32Array): its column (counted over
//   the whole text), its square in the column (0 to characters - 1; from
//   `characters` on, the marks that hang below the last square, in order),
//   where its characters start in `text` (UTF-16 units) and a last number:
//   how many UTF-16 units it holds, plus SheetCell::kUpright (256: two
//   characters set upright in one square), kEmphasis (512: emphasis dots) and
//   kHanging (1024: below the column's last square). Squares no cell names
//   are empty.
// - `rubies`: four numbers a ruby (an Int32Array): its base's first cell,
//   how many cells it covers (all in one column), and where its reading lies
//   in `readings` (start and length, UTF-16 units). A base that a column
//   break cuts in two is two rubies, the reading with the first part alone
//   (length 0 in the second).
// Annotations take no square and appear nowhere; ruby markup neither.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/manuscript_counts.h"
#include "format/page_layout.h"

/// One filled square.
struct SheetCell {
  static constexpr std::uint8_t kUpright = 1, kEmphasis = 2, kHanging = 4;
  std::uint64_t column = 0;  // over the whole text: page = column / lines
  int square = 0;            // from `characters` on, hanging below the last one
  std::uint8_t flags = 0;
  char32_t first = 0;
  char32_t second = 0;  // with kUpright: the square's second character

  bool operator==(const SheetCell&) const = default;
};

/// A ruby's reading beside `cells` cells from `first_cell` on, all in one
/// column.
struct SheetRubySpan {
  std::size_t first_cell = 0;
  int cells = 0;
  std::u32string reading;

  bool operator==(const SheetRubySpan&) const = default;
};

/// A text laid out on pages.
struct SheetPages {
  PageLayout layout;
  std::uint64_t columns = 0;  // the columns it fills, blank ones included
  std::uint64_t pages = 0;
  std::vector<SheetCell> cells;  // in reading order
  std::vector<SheetRubySpan> rubies;
};

/// A ruby on a column: its base fills `length` squares from `square` on,
/// and its reading goes beside them, taking no square.
struct SheetRuby {
  int square = 0;
  int length = 0;
  std::u32string reading;

  bool operator==(const SheetRuby&) const = default;
};

/// One column of a sheet, as the first columns are shown: the characters of
/// its squares in order (a shared square's two one after the other), the
/// marks that hang below its last square, and the rubies beside its squares.
struct SheetColumn {
  std::u32string squares;
  std::u32string hang;
  std::vector<SheetRuby> rubies;

  bool operator==(const SheetColumn&) const = default;
};

/// The beginning of a text laid out on columns of squares.
struct SheetLayout {
  /// The first columns, up to the limit asked for.
  std::vector<SheetColumn> columns;
  /// All the columns the text fills: the counts' rows, on columns of 20.
  std::uint64_t column_count = 0;
};

/// The sheet a ManuscriptReader lays a text on, in UTF-8 or UTF-16 (where a
/// character's key is its code point), keeping the squares of its first
/// `column_limit` columns. Copies share what earlier lines laid out: a line
/// is kept when it ends, by the one copy the reader goes on with.
class LayoutSheet {
 public:
  LayoutSheet() = default;
  LayoutSheet(const PageLayout& layout, std::uint64_t column_limit)
      : layout_(layout), column_limit_(column_limit), kept_(std::make_shared<Kept>()) {}

  void Put(std::uint32_t key, std::uint8_t traits);
  void EndLine(bool empty_line);
  void PageBreak();
  void AddRuby(const LayoutSheet& as_written, int base, int reading);
  void Emphasis(bool on);

  /// What was put, taken as the whole text (after the reader's Finish),
  /// but for the squares and rubies TakeEnded took.
  SheetPages Pages() const;
  /// Moves the squares and rubies of the lines that ended so far to the
  /// caller, so that a long text need not be held whole: a ruby's first cell
  /// still counts every cell since the text's start. Of the copies that share
  /// them, any may take them.
  void TakeEnded(std::vector<SheetCell>* cells, std::vector<SheetRubySpan>* rubies) const;
  /// Squares of the lines that ended, whether taken or not.
  std::size_t EndedCells() const { return kept_ ? kept_->taken + kept_->cells.size() : 0; }
  /// The first columns of it, as the page showed them on a 20 × 20 sheet.
  SheetLayout Layout() const;

 private:
  /// What the lines that ended laid out.
  struct Kept {
    std::vector<SheetCell> cells;
    std::vector<SheetRubySpan> rubies;
    std::size_t taken = 0;  // cells TakeEnded moved out before these
  };
  /// One of the last characters put on the line: its cell in the line's
  /// cells (-1 for none kept, -2 while it waits for its run to end).
  struct Placed {
    int cell;
    char32_t code;
  };
  static constexpr int Remembered = ManuscriptReader<CountingSheet>::MaxRubyLength;
  /// The `back`th character put on this line, counted from the last (1).
  Placed& Recent(int back) { return recent_[(recent_end_ + Remembered - back) % Remembered]; }
  const Placed& Recent(int back) const {
    return recent_[(recent_end_ + Remembered - back) % Remembered];
  }
  /// Fills the next square with `count` characters.
  void Fill(const std::uint32_t* keys, const std::uint8_t* traits, int count);
  void Flush();

  PageLayout layout_;
  std::uint64_t column_limit_ = 0;
  std::shared_ptr<Kept> kept_;
  /// The line's cells and rubies, its rubies' cells counted in the line.
  std::vector<SheetCell> line_cells_;
  std::vector<SheetRubySpan> line_rubies_;
  SheetPlace place_;
  SquareJoin join_;
  int hanging_ = 0;  // marks hanging below the current column
  bool emphasis_ = false;
  /// The last characters of the line, as many as a ruby's base or reading
  /// may hold, in a ring.
  std::array<Placed, Remembered> recent_{};
  int recent_end_ = 0;
  int recent_count_ = 0;
  int waiting_ = 0;  // of those, the last ones waiting for their run to end
  /// Of those, the kanji put last, one after another: a reading after them
  /// without ｜ has them for its base.
  int kanji_run_ = 0;
};

/// The text `utf8` laid out on the pages of `layout`, as the counts take it.
SheetPages LayOutPages(std::string_view utf8, const PageLayout& layout);

/// The text `utf8` laid out on columns of `squares` squares, as the counts
/// take it (see ManuscriptReader): its first `column_limit` columns, and how
/// many it fills in all.
SheetLayout LayOutSheet(std::string_view utf8, int squares, std::size_t column_limit);

#endif  // PARAINDENT_FORMAT_MANUSCRIPT_SHEET_H_
