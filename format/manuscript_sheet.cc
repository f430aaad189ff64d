#include "format/manuscript_sheet.h"

#include <algorithm>

void LayoutSheet::Put(std::uint32_t key, bool no_start, bool kanji) {
  const SheetPlace::Step step = place_.Put(no_start, squares_);
  const std::uint64_t column = place_.rows;
  const char32_t code = static_cast<char32_t>(key);
  const int square = step == SheetPlace::Step::kHang ? -1 : place_.squares - 1;
  if (column < column_limit_) {
    if (columns_.size() <= column) columns_.resize(column + 1);
    SheetColumn& into = columns_[column];
    (square < 0 ? into.hang : into.squares).push_back(code);
  }
  recent_[recent_end_] = Placed{column, square, code};
  recent_end_ = (recent_end_ + 1) % Remembered;
  recent_count_ = std::min(recent_count_ + 1, Remembered);
  kanji_run_ = kanji ? std::min(kanji_run_ + 1, Remembered) : 0;
}

void LayoutSheet::EndLine(bool empty_line) {
  place_.EndLine(empty_line);
  recent_count_ = 0;
  kanji_run_ = 0;
}

void LayoutSheet::AddRuby(const LayoutSheet& as_written, int base, int reading) {
  std::u32string text;
  for (int back = std::min(reading, as_written.recent_count_); back >= 1; --back)
    text.push_back(as_written.Recent(back).code);
  // The base's squares, column by column; hanging marks have none to mark.
  SheetRuby* last = nullptr;
  std::uint64_t last_column = 0;
  if (base == 0) base = kanji_run_;
  kanji_run_ = 0;
  for (int back = std::min(base, recent_count_); back >= 1; --back) {
    const Placed& placed = Recent(back);
    if (placed.square < 0 || placed.column >= columns_.size()) continue;
    if (last != nullptr && last_column == placed.column &&
        last->square + last->length == placed.square) {
      ++last->length;
      continue;
    }
    std::vector<SheetRuby>& rubies = columns_[placed.column].rubies;
    rubies.push_back(SheetRuby{placed.square, 1, last == nullptr ? text : std::u32string()});
    last = &rubies.back();
    last_column = placed.column;
  }
}

SheetLayout LayoutSheet::Layout() const {
  SheetLayout layout;
  layout.column_count = place_.rows + (place_.squares > 0 ? 1 : 0);
  layout.columns = columns_;
  // Blank columns, empty lines', up to the last one the text fills.
  layout.columns.resize(
      static_cast<std::size_t>(std::min<std::uint64_t>(layout.column_count, column_limit_)));
  return layout;
}

SheetLayout LayOutSheet(std::string_view utf8, int squares, std::size_t column_limit) {
  ManuscriptReader<LayoutSheet> reader(Encoding::kUtf8, LayoutSheet(squares, column_limit));
  reader.Feed(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
  reader.Finish();
  return reader.sheet().Layout();
}
