#ifndef PARAINDENT_FORMAT_MANUSCRIPT_COUNTS_H_
#define PARAINDENT_FORMAT_MANUSCRIPT_COUNTS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "format/page_layout.h"
#include "textio/byte_stream.h"
#include "textio/encoding.h"

/// A manuscript sheet: 20 rows of 20 squares, the 400-character sheet that
/// contests and magazines state lengths in.
constexpr int SquaresPerRow = 20;
constexpr int RowsPerPage = 20;

// The marks that may not begin a row. They follow the W3C's Requirements for
// Japanese Text Layout (JLReq, after JIS X 4051), whose "characters not
// starting a line" are these classes: closing brackets (cl-02), hyphens
// (cl-03), dividing punctuation (cl-04), middle dots (cl-05), full stops
// (cl-06), commas (cl-07), iteration marks (cl-09), the prolonged sound mark
// (cl-10) and small kana (cl-11). Each comes with its halfwidth and ASCII forms
// where there are any; 〜 with its twin ～, which code page 932 reads it as;
// 〟 with 〞, which texts also close 〝 with. The ellipses are added: JLReq
// only keeps a pair of them from being split (cl-08, inseparable characters),
// and hanging them keeps a doubled …… whole. This one list serves every
// encoding: a mark's bytes come from the symbol table, and a mark that an
// encoding cannot hold is simply never met in it.
inline constexpr std::u32string_view NoStartMarks =
    U"’”)）〕]］}｝〉》」』】〙〗〟〞｠»｣"  // closing brackets
    U"‐〜～゠–"                             // hyphens
    U"!！?？‼⁇⁈⁉"                           // dividing punctuation
    U"・･:：;；"                            // middle dots
    U"。｡.．"                               // full stops
    U"、､,，"                               // commas
    U"ヽヾゝゞ々〻"                         // iteration marks
    U"ーｰ"                                  // prolonged sound mark
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
    U"ㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿｧｨｩｪｫｬｭｮｯ"  // small kana
    U"…‥";                                        // ellipses

/// The figures a writer is asked for, of the formatted copy.
struct ManuscriptCounts {
  /// Characters that are printed: line ends, the byte-order mark, ruby
  /// markup and annotations are not (see ManuscriptCounter for what those are).
  std::uint64_t characters = 0;
  /// Lines of the copy, the last one counted whether or not a line end ends it.
  std::uint64_t lines = 0;
  /// Lines that are not empty: that hold more than their line end.
  std::uint64_t paragraphs = 0;
  /// Rows of the sheet that the characters fill.
  std::uint64_t rows = 0;
  /// Sheets: rows / RowsPerPage, rounded up (a page break's blank rows
  /// included).
  std::uint64_t pages = 0;
  /// Pages of the layout the counter was asked for, when it is another than
  /// the 400-character sheet; 0 with that sheet, whose pages are `pages`.
  std::uint64_t layout_pages = 0;

  bool operator==(const ManuscriptCounts&) const = default;
  /// Pages of the layout asked for, whichever it is.
  std::uint64_t PagesOfLayout(const PageLayout& layout) const {
    return layout.IsSheet() ? pages : layout_pages;
  }
};

/// What a sheet is told of a printed character besides its key.
namespace square {
constexpr std::uint8_t NoStart = 1;    // may not begin a line (see NoStartMarks)
constexpr std::uint8_t Kanji = 2;      // 《 right after it may open a reading
constexpr std::uint8_t Space = 4;      // a space, a tab or an ideographic space
constexpr std::uint8_t Digit = 8;      // a halfwidth digit: two of them share a square
constexpr std::uint8_t PairMark = 16;  // a halfwidth ! or ?: !! !? ?! share a square
constexpr std::uint8_t Traits = 31;
}  // namespace square

/// Two halfwidth digits, or !! !? ?!, share one square, set upright; a
/// longer run (123, !!!) takes a square for each character, as written. A
/// run is held until what follows it tells which: `place(keys, traits, n)`
/// then fills one square with n characters (1 or 2). Every sheet method but
/// Put ends a run first (Flush), so that markup ends one.
class SquareJoin {
 public:
  // Inlined into the counts' loop, where it runs for every character.
  template <class Place>
  [[gnu::always_inline]] void Put(std::uint32_t key, std::uint8_t traits, Place&& place) {
    // Most characters: neither in a run nor starting one.
    if (((traits & (square::Digit | square::PairMark)) | kind_) == 0) {
      place(&key, &traits, 1);
      return;
    }
    PutInRun(key, traits, place);
  }

  template <class Place>
  void PutInRun(std::uint32_t key, std::uint8_t traits, Place&& place) {
    const std::uint8_t kind = traits & (square::Digit | square::PairMark);
    if (kind == 0) {
      if (kind_ != 0) Flush(place);
      place(&key, &traits, 1);
      return;
    }
    if (kind != kind_) {
      Flush(place);
      kind_ = kind;
    }
    if (long_run_) {
      place(&key, &traits, 1);
    } else if (held_ < 2) {
      keys_[held_] = key;
      traits_[held_++] = traits;
    } else {  // a third: the run is written as it is
      place(&keys_[0], &traits_[0], 1);
      place(&keys_[1], &traits_[1], 1);
      place(&key, &traits, 1);
      held_ = 0;
      long_run_ = true;
    }
  }

  template <class Place>
  void Flush(Place&& place) {
    if (held_ == 2 && !(keys_[0] == '?' && keys_[1] == '?')) {
      place(keys_, traits_, 2);
    } else {
      for (int i = 0; i < held_; ++i) place(&keys_[i], &traits_[i], 1);
    }
    held_ = 0;
    kind_ = 0;
    long_run_ = false;
  }

 private:
  std::uint32_t keys_[2] = {};
  std::uint8_t traits_[2] = {};
  std::uint8_t held_ = 0;
  std::uint8_t kind_ = 0;  // the run's kind: square::Digit or square::PairMark, 0 for none
  bool long_run_ = false;
};

struct CharacterClasses;

/// Where the characters of a line go on a sheet of `per_row` squares a row:
/// the one rule of line starts and hanging marks, which the counts and the
/// sheet's layout both follow.
struct SheetPlace {
  enum class Step : std::uint8_t {
    kSquare,  // into the next square of the current row
    kNewRow,  // into the first square of a new row
    kHang,    // below the full row's last square, with it
  };
  std::uint64_t rows = 0;  // rows before the current one
  int squares = 0;         // squares filled in the current row; 0 before a line's first

  Step Put(bool no_start, int per_row) {
    if (squares < per_row) {
      ++squares;
      return squares == 1 ? Step::kNewRow : Step::kSquare;
    }
    if (no_start) return Step::kHang;
    ++rows;
    squares = 1;
    return Step::kNewRow;
  }
  /// An empty line is a blank row; a line that put nothing takes none.
  void EndLine(bool empty_line) {
    if (squares > 0 || empty_line) ++rows;
    squares = 0;
  }
  /// What follows starts a new page of `per_page` rows, unless the page is
  /// still empty: the rest of this one stays blank.
  void PageBreak(int per_page) {
    if (squares > 0) ++rows;
    squares = 0;
    rows = (rows + per_page - 1) / per_page * per_page;
  }
};

/// Reads a text as a writer would lay it on manuscript sheets, as its bytes
/// go by, and puts each printed character on a `Sheet`. It is fed the bytes
/// in blocks cut anywhere (inside a character, a CR LF pair or a markup
/// sign), in the text's encoding, and keeps the same small state whatever it
/// is fed: nothing of the text is held, not even for markup that never
/// closes. The counts put the characters on a sheet that only counts them;
/// the page's view of the sheet on one that keeps the first columns.
///
/// The text:
/// - A line ends at LF or at CR LF; a CR alone is a character. A byte-order
///   mark at the very start is no character. A byte sequence that is not a
///   character of the encoding counts as one character for each part a
///   decoder would replace (one for each byte, or for each cut-off sequence).
/// - Ruby: a base opened by ｜ (or |) and followed by its reading in 《》, as
///   in ｜青空《あおぞら》, prints the base alone: the ｜, the 《》 and the
///   reading are not counted. Without ｜, a reading in 《》 right after a
///   kanji (or 々 〆 〇 ヶ 仝) is ruby too, as the web-novel sites and
///   annotated e-texts take it: 漢字《かんじ》 counts 2, its base being the
///   kanji that run up to 《. Anywhere else 《》 are brackets and count as
///   written: 《魔法》, あ《い》. So that brackets are not taken for ruby, a
///   reading is 1 to MaxRubyLength characters ending on its line, holding no
///   ｜ 《 or ［; a base after ｜ is 1 to MaxRubyLength characters, holding no
///   ｜ 》 or ［. Markup that breaks these rules counts as written.
/// - Emphasis: 《《 and 》》 around 1 to MaxEmphasisLength characters of its
///   line, holding no ｜ 《 》 or ［, print the characters alone, marked as
///   emphasised (《《傍点》》 counts 2). Anything else counts as written.
/// - An annotation, ［＃ up to the next ］ on its line, is not counted. One that
///   its line ends before closing counts as written, so a stray ［＃ never
///   hides text. ［＃改ページ］ starts a new page.
/// - A line is a paragraph when it holds anything besides spaces, tabs and
///   ideographic spaces (markup and annotations included).
///
/// The sheet: each line starts a new row, and each counted character fills
/// one square, the indent and halfwidth ones included, but for two halfwidth
/// digits, and !! !? ?!, which share one (see SquareJoin). A full row's next
/// character starts the next row, unless it is a mark that may not begin a
/// row (see NoStartMarks: closing brackets, 、。, small kana, ー and the
/// like): then it hangs in the row's last square, and so does any such mark
/// that follows it. An empty line is a blank row; a line that holds nothing
/// printed (an annotation alone) takes no row. A page break leaves the rest
/// of the page blank.
///
/// A `Sheet` is copied and assigned: while markup is pending, the reader
/// keeps the sheet as it would be if it were markup beside the one as
/// written, and keeps the one the markup's end decides. It has:
/// - `void Put(std::uint32_t key, std::uint8_t traits)`: a printed
///   character, by its key (its code point in UTF-8 and UTF-16), and what it
///   is (square::NoStart and the like);
/// - `void EndLine(bool empty_line)`;
/// - `void PageBreak()`: what follows starts a new page;
/// - `void AddRuby(const Sheet& as_written, int base, int reading)`: the
///   ruby just closed, on the sheet that took it as ruby: its base is the
///   last `base` characters put here (0: the kanji put last, one after
///   another), its reading the last `reading` put on `as_written`;
/// - `void Emphasis(bool on)`: the characters put from now on are
///   emphasised, or no longer.
template <class Sheet>
class ManuscriptReader {
 public:
  /// Longest base after ｜, and longest reading, taken for ruby markup. Real
  /// readings are far shorter; a longer 《…》 is text in brackets.
  static constexpr int MaxRubyLength = 20;
  /// Longest text between 《《 and 》》 taken for emphasis.
  static constexpr int MaxEmphasisLength = 100;

  explicit ManuscriptReader(Encoding encoding, Sheet sheet = Sheet());

  /// Reads the next `size` bytes of the text.
  void Feed(const unsigned char* bytes, std::size_t size);

  /// Takes the bytes fed so far as the whole text: a character cut off at
  /// the end counts, and so does a last line without a line end.
  void Finish();

  /// The sheet with the markup read so far.
  const Sheet& sheet() const { return sheet_; }
  std::uint64_t lines() const { return lines_; }
  std::uint64_t paragraphs() const { return paragraphs_; }

 private:
  enum class Ruby : std::uint8_t { kNone, kBase, kReading };
  /// 《《 being read: one 《 seen; both, its text being read; a 》 after it.
  enum class Emphasis : std::uint8_t { kNone, kOpening, kOpen, kClosing };

  template <Encoding kEncoding>
  void FeedAs(const unsigned char* bytes, std::size_t size);
  /// The character whose bytes read as `key` (see NextCharacter in the .cc).
  void OnCharacter(std::uint32_t key);
  /// A character that is no part of a line end, with its class.
  void OnPrinted(std::uint32_t key, std::uint8_t char_class);
  /// Fills a square of the sheet with a character of that class.
  [[gnu::always_inline]] void Put(std::uint32_t key, std::uint8_t char_class);
  void EndLine();
  /// The key of the ［ held, put once it is known to open no annotation.
  std::uint32_t BracketKey() const;
  /// Reads a character as part of emphasis under way; false when it is
  /// none, and the emphasis was no emphasis.
  bool OnEmphasis(std::uint32_t key, std::uint8_t char_class, int role);
  /// Nothing pending that the next character might confirm or refute.
  bool Plain() const {
    std::uint32_t any;
    std::memcpy(&any, &pending_, sizeof any);
    return any == 0;
  }

  Encoding encoding_;
  /// The character classes of this encoding: shared, built once.
  const CharacterClasses* classes_;

  /// The start of a character that the last block cut off: its first bytes.
  unsigned char cut_[4] = {};
  std::size_t cut_size_ = 0;
  /// No character yet, in UTF-8 or UTF-16: a byte-order mark here is not counted.
  bool bom_may_follow_;
  /// A CR seen, not yet counted: it is half of a line end if LF follows.
  bool cr_held_ = false;

  /// The markup still pending, which the coming characters will confirm or
  /// refute, in one word so that the characters outside markup test it at
  /// once: the ruby after ｜ or a kanji, not yet closed; an annotation opened,
  /// not yet closed; a ［ seen, not yet counted (it opens an annotation if ＃
  /// follows); emphasis being read.
  struct Pending {
    Ruby ruby = Ruby::kNone;
    bool in_note = false;
    bool bracket_held = false;
    Emphasis emphasis = Emphasis::kNone;
  } pending_;
  static_assert(sizeof(Pending) == sizeof(std::uint32_t));

  /// The line so far holds something besides its line end.
  bool line_has_text_ = false;
  /// ... and something besides spaces: it is a paragraph.
  bool line_has_word_ = false;
  std::uint64_t lines_ = 0;
  std::uint64_t paragraphs_ = 0;

  /// The sheet with every pending markup taken as plain text. The markup that
  /// is still pending, which the coming characters will confirm or refute,
  /// keeps the sheet as it would be if it were markup: no more than one ruby
  /// and one annotation are ever pending at once, so the state stays small
  /// however long the text.
  Sheet sheet_;
  /// Of a pending ruby: its lengths, and the sheet if it is ruby.
  int ruby_length_ = 0;  // characters of its base after ｜, or of its reading
  int base_length_ = 0;  // characters of the base after ｜ of the reading being read
  Sheet ruby_sheet_;
  /// Of a pending annotation: the sheet if it closes, which stays as it was
  /// before its ［.
  Sheet note_sheet_;
  /// Characters of the annotation's text that match 改ページ so far; -1 when
  /// it is another.
  int note_match_ = 0;
  /// Of pending emphasis: its length, and the sheet if it closes (as before
  /// its first 《, its text then put there, emphasised).
  int emphasis_length_ = 0;
  Sheet emphasis_sheet_;
  /// The last character counted was a kanji, so 《 may open a reading.
  bool after_kanji_ = false;
};

/// The sheet of the counts: how many characters, and the rows they fill.
struct CountingSheet {
  /// Squares filled, a shared one once, and hanging marks.
  std::uint64_t characters = 0;
  /// On the 400-character sheet.
  SheetPlace place;
  /// On the layout's pages, when it is another.
  PageLayout layout;
  bool other_layout = false;
  SheetPlace layout_place;
  SquareJoin join;

  CountingSheet() = default;
  explicit CountingSheet(const PageLayout& of) : layout(of), other_layout(!of.IsSheet()) {}

  [[gnu::always_inline]] void Put(std::uint32_t key, std::uint8_t traits) {
    join.Put(key, traits,
             [this](const std::uint32_t*, const std::uint8_t* first, int) { Fill(*first); });
  }
  void Fill(std::uint8_t traits) {
    ++characters;
    place.Put(traits & square::NoStart, SquaresPerRow);
    if (other_layout) layout_place.Put(traits & square::NoStart, layout.characters);
  }
  void Flush() {
    join.Flush([this](const std::uint32_t*, const std::uint8_t* first, int) { Fill(*first); });
  }
  void EndLine(bool empty_line) {
    Flush();
    place.EndLine(empty_line);
    layout_place.EndLine(empty_line);
  }
  void PageBreak() {
    Flush();
    place.PageBreak(RowsPerPage);
    layout_place.PageBreak(layout.lines);
  }
  void AddRuby(const CountingSheet&, int, int) { Flush(); }
  void Emphasis(bool) { Flush(); }
};

/// Counts a text as a writer would on manuscript sheets (see ManuscriptReader
/// for the rules), as the bytes of the formatted copy go by.
class ManuscriptCounter {
 public:
  static constexpr int MaxRubyLength = ManuscriptReader<CountingSheet>::MaxRubyLength;

  explicit ManuscriptCounter(Encoding encoding, const PageLayout& layout = PageLayout())
      : reader_(encoding, CountingSheet(layout)) {}

  /// Counts the next `size` bytes of the copy.
  void Feed(const unsigned char* bytes, std::size_t size) { reader_.Feed(bytes, size); }

  /// The figures of all the bytes fed so far, taken as the whole text: a
  /// character cut off at the end counts, and so does a last line without a
  /// line end. Feeding may go on after it.
  ManuscriptCounts Counts() const;

 private:
  ManuscriptReader<CountingSheet> reader_;
};

/// A sink that counts the copy as it goes by on its way to another: only
/// put in a run's way when counts are asked for, so a run that asks none
/// pays nothing for them.
class CountingSink : public ByteSink {
 public:
  CountingSink(ByteSink* next, Encoding encoding, const PageLayout& layout = PageLayout())
      : next_(next), counter_(encoding, layout) {}
  bool Write(const unsigned char* bytes, std::size_t size, Error* err) override {
    counter_.Feed(bytes, size);
    return next_->Write(bytes, size, err);
  }
  ManuscriptCounts Counts() const { return counter_.Counts(); }

 private:
  ByteSink* next_;
  ManuscriptCounter counter_;
};

#endif  // PARAINDENT_FORMAT_MANUSCRIPT_COUNTS_H_
