/*
 * Lays a text out square by square as a ManuscriptReader drives it, then turns the result into
 * pages or into the first columns for display. Put logs each character in a per-line ring and
 * hands it to a joiner, which calls Fill once a square's one or two characters are settled. Fill
 * asks the placer where that square goes. EndLine moves the line's cells and rubies into storage
 * that the sheet's copies share, and TakeEnded drains that storage. AddRuby maps its base's recent
 * characters back to their cells.
 */
#include "format/manuscript_sheet.h"

#include <algorithm>
#include <limits>

void LayoutSheet::Put(std::uint32_t key, std::uint8_t traits) {
  // Marked -2 (waiting) until the joiner settles its square and Fill gives it a cell.
  recent_[recent_end_] = Placed{-2, static_cast<char32_t>(key)};
  recent_end_ = (recent_end_ + 1) % Remembered;
  recent_count_ = std::min(recent_count_ + 1, Remembered);
  ++waiting_;
  // Counts consecutive kanji, capped at the ring's size, so that a reading without ｜ can take them
  // as its base; any other character resets the count to 0.
  kanji_run_ = traits & square::Kanji ? std::min(kanji_run_ + 1, Remembered) : 0;
  join_.Put(key, traits, [this](const std::uint32_t* keys, const std::uint8_t* of, int count) {
    Fill(keys, of, count);
  });
}

void LayoutSheet::Fill(const std::uint32_t* keys, const std::uint8_t* traits, int count) {
  // Only the square's first character decides whether NoStart applies. On kHang the square goes
  // below the full column; on kNewRow a new column has begun, so its hanging count restarts.
  const SheetPlace::Step step = place_.Put(traits[0] & square::NoStart, layout_.characters);
  SheetCell cell;
  cell.column = place_.rows;
  if (step == SheetPlace::Step::kHang) {
    // Hanging marks number on from `characters`: below a 42-square column they are 42, 43 and so
    // on.
    cell.square = layout_.characters + hanging_++;
    cell.flags |= SheetCell::kHanging;
  } else {
    if (step == SheetPlace::Step::kNewRow) hanging_ = 0;
    cell.square = place_.squares - 1;
  }
  if (count == 2) cell.flags |= SheetCell::kUpright;
  if (emphasis_) cell.flags |= SheetCell::kEmphasis;
  cell.first = static_cast<char32_t>(keys[0]);
  if (count == 2) cell.second = static_cast<char32_t>(keys[1]);
  int index = -1;
  // Past the column limit a square is placed but not kept, and its characters get cell -1, which
  // AddRuby skips.
  if (cell.column < column_limit_) {
    index = static_cast<int>(line_cells_.size());
    line_cells_.push_back(cell);
  }
  // The characters waiting longest are the ones placed.
  for (int i = 0; i < count && waiting_ > 0; ++i, --waiting_) Recent(waiting_).cell = index;
}

void LayoutSheet::Flush() {
  // Hands out what the joiner still holds, so that each character put so far has its cell before a
  // line end, page break, emphasis switch or ruby.
  join_.Flush([this](const std::uint32_t* keys, const std::uint8_t* of, int count) {
    Fill(keys, of, count);
  });
}

void LayoutSheet::EndLine(bool empty_line) {
  Flush();
  place_.EndLine(empty_line);
  if (!kept_) kept_ = std::make_shared<Kept>();
  // The text-wide index of this line's first cell, counting the cells TakeEnded moved out: with 5
  // taken and 3 kept, the line's cell 0 becomes cell 8.
  const std::size_t base = kept_->taken + kept_->cells.size();
  kept_->cells.insert(kept_->cells.end(), line_cells_.begin(), line_cells_.end());
  for (SheetRubySpan& ruby : line_rubies_) {
    ruby.first_cell += base;
    kept_->rubies.push_back(std::move(ruby));
  }
  line_cells_.clear();
  line_rubies_.clear();
  recent_count_ = 0;
  waiting_ = 0;
  kanji_run_ = 0;
  hanging_ = 0;
}

void LayoutSheet::PageBreak() {
  Flush();
  place_.PageBreak(layout_.lines);
  hanging_ = 0;
}

void LayoutSheet::Emphasis(bool on) {
  // Because of the flush, held squares keep the emphasis state they were put under, not the new
  // one.
  Flush();
  emphasis_ = on;
}

void LayoutSheet::AddRuby(const LayoutSheet& as_written, int base, int reading) {
  Flush();
  std::u32string text;
  // The reading is the as-written sheet's last `reading` characters, oldest first, and no more
  // than that sheet remembers.
  for (int back = std::min(reading, as_written.recent_count_); back >= 1; --back)
    text.push_back(as_written.Recent(back).code);
  // The base's squares, column by column; hanging marks have none to mark,
  // and two characters of one square mark it once.
  if (base == 0) base = kanji_run_;
  // A base of 0 means no ｜, so the base is the kanji run; either way the run is used up.
  kanji_run_ = 0;
  SheetRubySpan* last = nullptr;
  int last_cell = -1;
  // Oldest first, cells that follow one another in one column grow one span, and a column change
  // starts another span with an empty reading. For example, 漢 closing column 1 and 字 opening
  // column 2 give {85, 1, かんじ} and {86, 1, empty}.
  for (int back = std::min(base, recent_count_); back >= 1; --back) {
    const int index = Recent(back).cell;
    if (index < 0 || index == last_cell) continue;
    const SheetCell& cell = line_cells_[static_cast<std::size_t>(index)];
    if (cell.flags & SheetCell::kHanging) continue;
    if (last != nullptr && line_cells_[last->first_cell].column == cell.column &&
        last->first_cell + static_cast<std::size_t>(last->cells) ==
            static_cast<std::size_t>(index)) {
      ++last->cells;
    } else {
      line_rubies_.push_back(SheetRubySpan{static_cast<std::size_t>(index), 1,
                                           last == nullptr ? text : std::u32string()});
      last = &line_rubies_.back();
    }
    last_cell = index;
  }
}

SheetPages LayoutSheet::Pages() const {
  SheetPages pages;
  pages.layout = layout_;
  // A partly filled column counts: 34 rows and 1 square give 35 columns, which on 34 lines round
  // up to 2 pages.
  pages.columns = place_.rows + (place_.squares > 0 ? 1 : 0);
  pages.pages = (pages.columns + layout_.lines - 1) / layout_.lines;
  std::size_t base = 0;
  if (kept_) {
    pages.cells = kept_->cells;
    pages.rubies = kept_->rubies;
    base = kept_->taken + kept_->cells.size();
  }
  pages.cells.insert(pages.cells.end(), line_cells_.begin(), line_cells_.end());
  for (SheetRubySpan ruby : line_rubies_) {
    ruby.first_cell += base;
    pages.rubies.push_back(std::move(ruby));
  }
  return pages;
}

void LayoutSheet::TakeEnded(std::vector<SheetCell>* cells,
                            std::vector<SheetRubySpan>* rubies) const {
  cells->clear();
  rubies->clear();
  if (!kept_) return;
  // taken grows first, so later lines' bases still count the moved cells; the swap leaves the
  // caller's cleared vectors behind in the storage.
  kept_->taken += kept_->cells.size();
  cells->swap(kept_->cells);
  rubies->swap(kept_->rubies);
}

SheetLayout LayoutSheet::Layout() const {
  const SheetPages pages = Pages();
  SheetLayout layout;
  layout.column_count = pages.columns;
  // Blank columns, empty lines', up to the last one the text fills.
  layout.columns.resize(
      static_cast<std::size_t>(std::min<std::uint64_t>(pages.columns, column_limit_)));
  for (const SheetCell& cell : pages.cells) {
    if (cell.column >= layout.columns.size()) continue;
    SheetColumn& column = layout.columns[cell.column];
    std::u32string& into = cell.flags & SheetCell::kHanging ? column.hang : column.squares;
    into.push_back(cell.first);
    if (cell.flags & SheetCell::kUpright) into.push_back(cell.second);
  }
  for (const SheetRubySpan& ruby : pages.rubies) {
    const SheetCell& first = pages.cells[ruby.first_cell];
    if (first.column >= layout.columns.size()) continue;
    layout.columns[first.column].rubies.push_back(
        SheetRuby{first.square, ruby.cells, ruby.reading});
  }
  return layout;
}

namespace {

LayoutSheet LaidOut(std::string_view utf8, const LayoutSheet& sheet) {
  ManuscriptReader<LayoutSheet> reader(Encoding::kUtf8, sheet);
  reader.Feed(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
  reader.Finish();
  return reader.sheet();
}

}  // namespace

SheetPages LayOutPages(std::string_view utf8, const PageLayout& layout) {
  return LaidOut(utf8, LayoutSheet(layout, std::numeric_limits<std::uint64_t>::max())).Pages();
}

SheetLayout LayOutSheet(std::string_view utf8, int squares, std::size_t column_limit) {
  return LaidOut(utf8, LayoutSheet(PageLayout{squares, RowsPerPage}, column_limit)).Layout();
}
