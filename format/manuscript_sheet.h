#ifndef PARAINDENT_FORMAT_MANUSCRIPT_SHEET_H_
#define PARAINDENT_FORMAT_MANUSCRIPT_SHEET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/manuscript_counts.h"

/// A ruby on a column: its base fills `length` squares from `square` on,
/// and its reading goes beside them, taking no square. A base that a column
/// break cuts in two is two rubies, the reading with the first part alone.
struct SheetRuby {
  int square = 0;
  int length = 0;
  std::u32string reading;

  bool operator==(const SheetRuby&) const = default;
};

/// One column of a sheet (a row, in the counts' words): the characters of
/// its squares in order, the marks that hang below its last square, and the
/// rubies beside its squares.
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
/// character's key is its code point), keeping its first `column_limit`
/// columns of `squares` squares.
class LayoutSheet {
 public:
  LayoutSheet() = default;
  LayoutSheet(int squares, std::size_t column_limit)
      : squares_(squares), column_limit_(column_limit) {}

  void Put(std::uint32_t key, bool no_start, bool kanji);
  void EndLine(bool empty_line);
  void AddRuby(const LayoutSheet& as_written, int base, int reading);

  /// The layout of what was put, taken as the whole text.
  SheetLayout Layout() const;

 private:
  /// Where one of the last characters of the line went: the column, and the
  /// square in it (-1 for a mark hanging below it).
  struct Placed {
    std::uint64_t column;
    int square;
    char32_t code;
  };
  static constexpr int Remembered = ManuscriptReader<CountingSheet>::MaxRubyLength;
  /// The `back`th character put on this line, counted from the last (1).
  const Placed& Recent(int back) const {
    return recent_[(recent_end_ + Remembered - back) % Remembered];
  }

  int squares_ = SquaresPerRow;
  std::size_t column_limit_ = 0;
  SheetPlace place_;
  std::vector<SheetColumn> columns_;
  /// The last characters of the line, as many as a ruby's base or reading
  /// may hold, in a ring.
  std::array<Placed, Remembered> recent_{};
  int recent_end_ = 0;
  int recent_count_ = 0;
  /// Of those, the kanji put last, one after another: a reading after them
  /// without ｜ has them for its base.
  int kanji_run_ = 0;
};

/// The text `utf8` laid out on columns of `squares` squares, as the counts
/// take it (see ManuscriptReader): its first `column_limit` columns, and how
/// many it fills in all.
SheetLayout LayOutSheet(std::string_view utf8, int squares, std::size_t column_limit);

#endif  // PARAINDENT_FORMAT_MANUSCRIPT_SHEET_H_
