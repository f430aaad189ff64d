#include "format/manuscript_counts.h"

#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "format/manuscript_sheet.h"
#include "textio/jis_symbols.h"
#include "textio/utf8.h"

namespace {

// What counts as a kanji before 《 besides the ideographs themselves: the
// iteration mark of kanji and the signs written among kanji, which the
// annotated e-text notation takes into a ruby base too (人々《ひとびと》).
constexpr std::u32string_view KanjiLike = U"々〆〇ヶ仝";

// A character's class, one byte: its traits (square::NoStart and the like),
// and its markup role above them.
constexpr std::uint8_t PlainClass = 0;
constexpr std::uint8_t NoStartFlag = square::NoStart;
constexpr std::uint8_t KanjiFlag = square::Kanji;
constexpr int RoleShift = 5;
static_assert(square::Traits < 1 << RoleShift);
enum Role : std::uint8_t {
  kPlain,
  kRubyBar,
  kRubyOpen,
  kRubyClose,
  kNoteOpen,
  kNoteHash,
  kNoteClose,
};
static_assert(kNoteClose < 1 << (8 - RoleShift));

/// The annotation that starts a new page.
constexpr std::u32string_view PageBreakNote = U"改ページ";
constexpr std::size_t PageBreakLength = PageBreakNote.size();

constexpr struct {
  char32_t code;
  Role role;
} Roles[] = {
    // The web-novel sites take the ASCII bar as well as the fullwidth one.
    {U'｜', kRubyBar},  {U'|', kRubyBar},   {U'《', kRubyOpen},  {U'》', kRubyClose},
    {U'［', kNoteOpen}, {U'＃', kNoteHash}, {U'］', kNoteClose},
};

/// What replaces a byte sequence that is no character: counted as one, and
/// no mark.
constexpr std::uint32_t Replacement = 0xFFFD;

bool IsUnicode(Encoding encoding) {
  return encoding == Encoding::kUtf8 || encoding == Encoding::kUtf16Le ||
         encoding == Encoding::kUtf16Be;
}

// The next character of a text: its size in bytes, 1 to 4, and its key. The
// key is the code point in UTF-8 and UTF-16 (Replacement for what is no
// character), and in Shift_JIS and EUC-JP the character's bytes read as one
// number, most significant first (a lone byte that is no character is its
// own key). 0 when the `size` bytes are the start of a character cut off by
// the end of the block, and more bytes may follow (`end` false). A byte
// sequence that goes wrong counts as one character up to where it goes wrong,
// and the rest is read again: so a line end is never swallowed.
template <Encoding kEncoding>
std::size_t NextCharacter(const unsigned char* bytes, std::size_t size, bool end,
                          std::uint32_t* key);

template <>
std::size_t NextCharacter<Encoding::kUtf8>(const unsigned char* bytes, std::size_t size, bool end,
                                           std::uint32_t* key) {
  // Read strictly: an ill-formed sequence is one character up to the byte
  // where it goes wrong.
  const Utf8Sequence sequence = DecodeUtf8Strict(bytes, size);
  switch (sequence.status) {
    case Utf8Status::kWellFormed:
      *key = sequence.code;
      return sequence.size;
    case Utf8Status::kCut:
      if (!end) return 0;
      break;
    case Utf8Status::kIllFormed:
      break;
  }
  *key = Replacement;
  return sequence.size;
}

template <bool kBigEndian>
std::uint32_t Utf16Unit(const unsigned char* bytes) {
  return kBigEndian ? (bytes[0] << 8 | bytes[1]) : (bytes[1] << 8 | bytes[0]);
}

template <bool kBigEndian>
std::size_t NextUtf16(const unsigned char* bytes, std::size_t size, bool end, std::uint32_t* key) {
  if (size < 2) {
    if (!end) return 0;
    *key = Replacement;  // an odd byte at the end
    return 1;
  }
  const std::uint32_t unit = Utf16Unit<kBigEndian>(bytes);
  if (unit < 0xD800 || unit > 0xDFFF) {
    *key = unit;
    return 2;
  }
  if (unit <= 0xDBFF) {
    if (size < 4) {
      if (!end) return 0;
      *key = Replacement;
      return 2;
    }
    const std::uint32_t low = Utf16Unit<kBigEndian>(bytes + 2);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      *key = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      return 4;
    }
  }
  *key = Replacement;  // a surrogate without its other half
  return 2;
}

template <>
std::size_t NextCharacter<Encoding::kUtf16Le>(const unsigned char* bytes, std::size_t size,
                                              bool end, std::uint32_t* key) {
  return NextUtf16<false>(bytes, size, end, key);
}

template <>
std::size_t NextCharacter<Encoding::kUtf16Be>(const unsigned char* bytes, std::size_t size,
                                              bool end, std::uint32_t* key) {
  return NextUtf16<true>(bytes, size, end, key);
}

template <>
std::size_t NextCharacter<Encoding::kShiftJis>(const unsigned char* bytes, std::size_t size,
                                               bool end, std::uint32_t* key) {
  // Code page 932: a lead byte 81-9F or E0-FC and a trail byte 40-FC (but 7F);
  // any other byte alone, A1-DF being the halfwidth katakana.
  const unsigned char lead = bytes[0];
  if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
    if (size < 2 && !end) return 0;
    if (size >= 2 && bytes[1] >= 0x40 && bytes[1] <= 0xFC && bytes[1] != 0x7F) {
      *key = static_cast<std::uint32_t>(lead << 8 | bytes[1]);
      return 2;
    }
  }
  *key = lead;
  return 1;
}

template <>
std::size_t NextCharacter<Encoding::kEucJp>(const unsigned char* bytes, std::size_t size, bool end,
                                            std::uint32_t* key) {
  // Two bytes A1-FE; 8E and a halfwidth katakana A1-DF; 8F and two bytes
  // A1-FE (JIS X 0212, and eucJP-ms's IBM extension). Any other byte alone.
  const unsigned char lead = bytes[0];
  *key = lead;
  if (lead != 0x8E && lead != 0x8F && (lead < 0xA1 || lead > 0xFE)) return 1;
  const std::size_t length = lead == 0x8F ? 3 : 2;
  const unsigned char last = lead == 0x8E ? 0xDF : 0xFE;
  std::uint32_t code = lead;
  for (std::size_t i = 1; i < length; ++i) {
    if (i == size) return end ? i : 0;
    if (bytes[i] < 0xA1 || bytes[i] > last) return i;  // the lead byte stays the key
    code = code << 8 | bytes[i];
  }
  *key = code;
  return length;
}

std::size_t NextCharacterIn(Encoding encoding, const unsigned char* bytes, std::size_t size,
                            bool end, std::uint32_t* key) {
  switch (encoding) {
    case Encoding::kShiftJis:
      return NextCharacter<Encoding::kShiftJis>(bytes, size, end, key);
    case Encoding::kUtf8:
      return NextCharacter<Encoding::kUtf8>(bytes, size, end, key);
    case Encoding::kUtf16Le:
      return NextCharacter<Encoding::kUtf16Le>(bytes, size, end, key);
    case Encoding::kUtf16Be:
      return NextCharacter<Encoding::kUtf16Be>(bytes, size, end, key);
    case Encoding::kEucJp:
      return NextCharacter<Encoding::kEucJp>(bytes, size, end, key);
  }
  return 0;
}

/// A character's key in an encoding (see NextCharacter); false when the
/// encoding cannot hold it.
bool KeyOf(char32_t code, Encoding encoding, std::uint32_t* key) {
  if (IsUnicode(encoding)) {
    *key = code;
    return true;
  }
  if (code == U'改') {  // the one kanji looked for, which the symbol table leaves out
    *key = encoding == Encoding::kShiftJis ? 0x89FC : 0xB2FE;
    return true;
  }
  SymbolBytes bytes;
  if (!EncodeSymbol(code, encoding, &bytes)) return false;
  *key = 0;
  for (std::size_t i = 0; i < bytes.size; ++i) *key = *key << 8 | bytes.bytes[i];
  return true;
}

}  // namespace

/// The class of every key of an encoding. Keys below 0x10000 go through a
/// page for their high byte; most pages are one of two shared ones, all
/// plain or all kanji. The marks all have keys below 0x10000, so the keys
/// above need only a test for kanji.
struct CharacterClasses {
  static constexpr std::uint8_t PlainPage = 0, KanjiPage = 1;

  Encoding encoding;
  /// The keys of 改ページ.
  std::array<std::uint32_t, PageBreakLength> page_break{};
  std::array<std::uint8_t, 256> page_of{};
  std::vector<std::array<std::uint8_t, 256>> pages;

  std::uint8_t Of(std::uint32_t key) const {
    if (key < 0x10000) return pages[page_of[key >> 8]][key & 0xFF];
    if (encoding == Encoding::kEucJp) {
      // 8F and two bytes: the kanji of JIS X 0212 (rows 16 to 77), and where
      // eucJP-ms puts the IBM extension's kanji that JIS X 0212 lacks.
      const std::uint32_t row = key >> 8 & 0xFF;
      return (row >= 0xB0 && row <= 0xED) || (key >= 0x8FF4AE && key <= 0x8FF4FE) ? KanjiFlag
                                                                                  : PlainClass;
    }
    // The ideographs of planes 2 and 3.
    return key >= 0x20000 && key <= 0x3FFFF ? KanjiFlag : PlainClass;
  }

  void Set(std::uint32_t key, std::uint8_t bits) {
    if (key >= 0x10000) return;  // not a mark: Of() tells those keys' kanji by range
    std::uint8_t& page = page_of[key >> 8];
    if (page == PlainPage || page == KanjiPage) {  // shared: copy it before the change
      pages.push_back(pages[page]);
      page = static_cast<std::uint8_t>(pages.size() - 1);
    }
    pages[page][key & 0xFF] |= bits;
  }

  void SetKanji(std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t high = first >> 8; high <= last >> 8; ++high) {
      const std::uint32_t from = std::max(first, high << 8), to = std::min(last, high << 8 | 0xFF);
      if (from == high << 8 && to == (high << 8 | 0xFF) && page_of[high] == PlainPage) {
        page_of[high] = KanjiPage;
      } else {
        for (std::uint32_t key = from; key <= to; ++key) Set(key, KanjiFlag);
      }
    }
  }

  explicit CharacterClasses(Encoding of) : encoding(of), pages(2) {
    pages[KanjiPage].fill(KanjiFlag);
    // The ideographs. In Shift_JIS and EUC-JP the ranges take whole rows from
    // the first row of kanji on, unassigned codes included (they are no
    // marks either way), but for the IBM extension's symbols at EEEF-EEFC and
    // FA40-FA5B. A test holds these against iconv.
    struct Range {
      std::uint32_t first, last;
    };
    static constexpr Range UnicodeKanji[] = {{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}};
    static constexpr Range ShiftJisKanji[] = {
        {0x8800, 0x9FFF}, {0xE000, 0xEAFF}, {0xED00, 0xEEEE}, {0xFA5C, 0xFCFF}};
    static constexpr Range EucJpKanji[] = {{0xB000, 0xF4FF}, {0xF900, 0xFCFF}};
    const auto ranges = encoding == Encoding::kShiftJis ? std::span<const Range>(ShiftJisKanji)
                        : encoding == Encoding::kEucJp  ? std::span<const Range>(EucJpKanji)
                                                        : std::span<const Range>(UnicodeKanji);
    for (const Range& range : ranges) SetKanji(range.first, range.last);

    std::uint32_t key = 0;
    for (char32_t code : KanjiLike)
      if (KeyOf(code, encoding, &key)) Set(key, KanjiFlag);
    for (char32_t code : NoStartMarks)
      if (KeyOf(code, encoding, &key)) Set(key, NoStartFlag);
    for (char32_t code : U" \t\u3000")
      if (KeyOf(code, encoding, &key)) Set(key, square::Space);
    for (char32_t code = U'0'; code <= U'9'; ++code) Set(code, square::Digit);
    Set('!', square::PairMark);
    Set('?', square::PairMark);
    for (const auto& role : Roles)
      if (KeyOf(role.code, encoding, &key))
        Set(key, static_cast<std::uint8_t>(role.role << RoleShift));
    for (std::size_t i = 0; i < PageBreakLength; ++i)
      KeyOf(PageBreakNote[i], encoding, &page_break[i]);
  }
};

namespace {

const CharacterClasses& ClassesOf(Encoding encoding) {
  static const CharacterClasses Classes[] = {
      CharacterClasses(Encoding::kShiftJis), CharacterClasses(Encoding::kUtf8),
      CharacterClasses(Encoding::kUtf16Le),  CharacterClasses(Encoding::kUtf16Be),
      CharacterClasses(Encoding::kEucJp),
  };
  return Classes[static_cast<int>(encoding)];
}

}  // namespace

template <class Sheet>
ManuscriptReader<Sheet>::ManuscriptReader(Encoding encoding, Sheet sheet)
    : encoding_(encoding),
      classes_(&ClassesOf(encoding)),
      bom_may_follow_(IsUnicode(encoding)),
      sheet_(sheet),
      ruby_sheet_(sheet),
      note_sheet_(sheet),
      emphasis_sheet_(sheet) {}

template <class Sheet>
void ManuscriptReader<Sheet>::OnCharacter(std::uint32_t key) {
  if (bom_may_follow_) {
    bom_may_follow_ = false;
    if (key == 0xFEFF) return;
  }
  if (cr_held_) {
    cr_held_ = false;
    if (key == '\n') return EndLine();
    OnPrinted('\r', classes_->Of('\r'));
  }
  if (key == '\r') {
    cr_held_ = true;
    return;
  }
  if (key == '\n') return EndLine();
  OnPrinted(key, classes_->Of(key));
}

template <class Sheet>
std::uint32_t ManuscriptReader<Sheet>::BracketKey() const {
  std::uint32_t key = 0;
  KeyOf(U'［', encoding_, &key);
  return key;
}

template <class Sheet>
[[gnu::always_inline]] inline void ManuscriptReader<Sheet>::Put(std::uint32_t key,
                                                                std::uint8_t char_class) {
  sheet_.Put(key, char_class & square::Traits);
  after_kanji_ = char_class & KanjiFlag;
}

template <class Sheet>
bool ManuscriptReader<Sheet>::OnEmphasis(std::uint32_t key, std::uint8_t char_class, int role) {
  switch (pending_.emphasis) {
    case Emphasis::kNone:
      return false;
    case Emphasis::kOpening:
      if (role != kRubyOpen) break;
      // 《《: whatever the first 《 opened is no ruby.
      pending_.emphasis = Emphasis::kOpen;
      emphasis_length_ = 0;
      pending_.ruby = Ruby::kNone;
      emphasis_sheet_.Emphasis(true);
      Put(key, char_class);
      return true;
    case Emphasis::kOpen:
      if (role == kRubyOpen && emphasis_length_ == 0) {
        // 《《《: the emphasis, if any, opens at the second.
        std::uint32_t open = 0;
        KeyOf(U'《', encoding_, &open);
        emphasis_sheet_.Emphasis(false);
        emphasis_sheet_.Put(open, classes_->Of(open) & square::Traits);
        emphasis_sheet_.Emphasis(true);
        Put(key, char_class);
        return true;
      }
      if (role == kRubyClose) {
        pending_.emphasis = Emphasis::kClosing;
        Put(key, char_class);
        return true;
      }
      if ((role != kPlain && role != kNoteHash) || ++emphasis_length_ > MaxEmphasisLength) break;
      emphasis_sheet_.Put(key, char_class & square::Traits);
      Put(key, char_class);
      return true;
    case Emphasis::kClosing:
      if (role != kRubyClose || emphasis_length_ == 0) break;
      pending_.emphasis = Emphasis::kNone;
      emphasis_sheet_.Emphasis(false);
      sheet_ = emphasis_sheet_;
      after_kanji_ = false;
      return true;
  }
  pending_.emphasis = Emphasis::kNone;
  return false;
}

template <class Sheet>
void ManuscriptReader<Sheet>::OnPrinted(std::uint32_t key, std::uint8_t char_class) {
  line_has_text_ = true;
  line_has_word_ |= !(char_class & square::Space);
  const int role = char_class >> RoleShift;
  if (role == kPlain && Plain()) {  // most characters
    Put(key, char_class);
    return;
  }
  if (pending_.in_note && role != kNoteClose && note_match_ >= 0) {
    const bool matches = static_cast<std::size_t>(note_match_) < PageBreakLength &&
                         key == classes_->page_break[note_match_];
    note_match_ = matches ? note_match_ + 1 : -1;
  }
  if (pending_.emphasis != Emphasis::kNone && OnEmphasis(key, char_class, role)) return;
  if (pending_.bracket_held) {
    pending_.bracket_held = false;
    // Within an annotation still open, a second ［＃ changes nothing: its ］
    // would close the first.
    if (role == kNoteHash && !pending_.in_note) {
      note_sheet_ = sheet_;
      pending_.in_note = true;
      note_match_ = 0;
      Put(BracketKey(), PlainClass);
      Put(key, char_class);
      return;
    }
    Put(BracketKey(), PlainClass);
  }
  switch (role) {
    case kNoteOpen:
      pending_.ruby = Ruby::kNone;
      pending_.bracket_held = true;
      return;
    case kNoteClose:
      if (pending_.in_note) {
        pending_.in_note = false;
        sheet_ = note_sheet_;
        if (note_match_ == static_cast<int>(PageBreakLength)) sheet_.PageBreak();
        pending_.ruby = Ruby::kNone;
        after_kanji_ = false;
        return;
      }
      break;
    case kRubyBar:
      // A ｜ in a base or a reading means what came before was no ruby.
      pending_.ruby = Ruby::kBase;
      ruby_length_ = 0;
      ruby_sheet_ = sheet_;
      Put(key, char_class);
      return;
    case kRubyOpen:
      // It may open emphasis too, if another 《 follows.
      pending_.emphasis = Emphasis::kOpening;
      emphasis_sheet_ = sheet_;
      if (pending_.ruby == Ruby::kBase && ruby_length_ > 0) {
        pending_.ruby = Ruby::kReading;
        base_length_ = ruby_length_;
        ruby_length_ = 0;
        Put(key, char_class);
        return;
      }
      pending_.ruby = Ruby::kNone;
      if (after_kanji_) {
        pending_.ruby = Ruby::kReading;
        base_length_ = 0;  // the kanji up to it
        ruby_length_ = 0;
        ruby_sheet_ = sheet_;
        Put(key, char_class);
        return;
      }
      break;
    case kRubyClose:
      if (pending_.ruby == Ruby::kReading && ruby_length_ > 0) {
        pending_.ruby = Ruby::kNone;
        ruby_sheet_.AddRuby(sheet_, base_length_, ruby_length_);
        sheet_ = ruby_sheet_;
        after_kanji_ = false;
        return;
      }
      pending_.ruby = Ruby::kNone;
      break;
  }
  if (pending_.ruby != Ruby::kNone) {
    if (++ruby_length_ > MaxRubyLength) {
      pending_.ruby = Ruby::kNone;
    } else if (pending_.ruby == Ruby::kBase) {
      // The base is printed: ruby or not.
      ruby_sheet_.Put(key, char_class & square::Traits);
    }
  }
  Put(key, char_class);
}

template <class Sheet>
void ManuscriptReader<Sheet>::EndLine() {
  if (pending_.bracket_held) {
    pending_.bracket_held = false;
    Put(BracketKey(), PlainClass);
  }
  // Markup still open at the line end is no markup: the sheet as if plain.
  pending_.ruby = Ruby::kNone;
  pending_.in_note = false;
  pending_.emphasis = Emphasis::kNone;
  after_kanji_ = false;
  sheet_.EndLine(!line_has_text_);
  ++lines_;
  if (line_has_word_) ++paragraphs_;
  line_has_text_ = false;
  line_has_word_ = false;
}

template <class Sheet>
void ManuscriptReader<Sheet>::Finish() {
  std::size_t at = 0;
  while (at < cut_size_) {
    std::uint32_t key = 0;
    at += NextCharacterIn(encoding_, cut_ + at, cut_size_ - at, true, &key);
    OnCharacter(key);
  }
  cut_size_ = 0;
  if (cr_held_) {
    cr_held_ = false;
    OnPrinted('\r', classes_->Of('\r'));
  }
  if (line_has_text_) EndLine();
}

template <class Sheet>
template <Encoding kEncoding>
void ManuscriptReader<Sheet>::FeedAs(const unsigned char* bytes, std::size_t size) {
  // First the character that the last block cut off, joined with the start of
  // this one: no character is longer than cut_ holds, so a join of cut_ and
  // as many bytes again always ends one, unless this block is too short.
  while (cut_size_ > 0 && size > 0) {
    unsigned char joined[2 * sizeof cut_];
    const std::size_t added = std::min(size, sizeof cut_);
    std::memcpy(joined, cut_, cut_size_);
    std::memcpy(joined + cut_size_, bytes, added);
    std::uint32_t key = 0;
    const std::size_t taken = NextCharacter<kEncoding>(joined, cut_size_ + added, false, &key);
    if (taken == 0) {  // still cut off: the whole block belongs to it
      std::memcpy(cut_ + cut_size_, bytes, size);
      cut_size_ += size;
      return;
    }
    OnCharacter(key);
    if (taken >= cut_size_) {
      bytes += taken - cut_size_;
      size -= taken - cut_size_;
      cut_size_ = 0;
    } else {  // the cut-off bytes were not one character: read the rest again
      std::memmove(cut_, cut_ + taken, cut_size_ - taken);
      cut_size_ -= taken;
    }
  }
  std::size_t at = 0;
  while (at < size) {
    std::uint32_t key = 0;
    const std::size_t taken = NextCharacter<kEncoding>(bytes + at, size - at, false, &key);
    if (taken == 0) {
      std::memcpy(cut_, bytes + at, size - at);
      cut_size_ = size - at;
      return;
    }
    at += taken;
    // Most characters: printed, no markup, and nothing held or pending.
    if (key > '\r' && !bom_may_follow_ && !cr_held_ && Plain()) {
      const std::uint8_t char_class = classes_->Of(key);
      if (char_class >> RoleShift == kPlain) {
        line_has_text_ = true;
        line_has_word_ |= !(char_class & square::Space);
        Put(key, char_class);
        continue;
      }
    }
    OnCharacter(key);
  }
}

template <class Sheet>
void ManuscriptReader<Sheet>::Feed(const unsigned char* bytes, std::size_t size) {
  switch (encoding_) {
    case Encoding::kShiftJis:
      return FeedAs<Encoding::kShiftJis>(bytes, size);
    case Encoding::kUtf8:
      return FeedAs<Encoding::kUtf8>(bytes, size);
    case Encoding::kUtf16Le:
      return FeedAs<Encoding::kUtf16Le>(bytes, size);
    case Encoding::kUtf16Be:
      return FeedAs<Encoding::kUtf16Be>(bytes, size);
    case Encoding::kEucJp:
      return FeedAs<Encoding::kEucJp>(bytes, size);
  }
}

template class ManuscriptReader<CountingSheet>;
template class ManuscriptReader<LayoutSheet>;

ManuscriptCounts ManuscriptCounter::Counts() const {
  ManuscriptReader<CountingSheet> end = reader_;
  end.Finish();
  ManuscriptCounts counts;
  counts.characters = end.sheet().characters;
  counts.lines = end.lines();
  counts.paragraphs = end.paragraphs();
  counts.rows = end.sheet().place.rows;
  counts.pages = (counts.rows + RowsPerPage - 1) / RowsPerPage;
  const PageLayout& layout = end.sheet().layout;
  if (!layout.IsSheet()) {
    const std::uint64_t rows = end.sheet().layout_place.rows;
    counts.layout_pages = (rows + layout.lines - 1) / layout.lines;
  }
  return counts;
}
