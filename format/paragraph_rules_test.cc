#include "format/paragraph_rules.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/encode.h"
#include "textio/jis_symbols.h"

namespace {

/// A piece as the reader hands it over, from test text in which a LF unit at
/// the end is the line end; `buffer` holds it with room to be read past its
/// end, as the reader's buffer has.
LinePiece PieceOf(Encoding encoding, const std::string& piece, bool continues_line,
                  unsigned char (&buffer)[LineBufferSize + ReadSlack]) {
  const std::string line_end = Encode(u"\n", encoding);
  const bool ends_line =
      piece.size() >= line_end.size() &&
      piece.compare(piece.size() - line_end.size(), line_end.size(), line_end) == 0;
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, piece.data(), piece.size());
  return LinePiece{buffer, piece.size() - (ends_line ? line_end.size() : 0), ends_line,
                   continues_line};
}

/// The plain rules' decision on a piece.
LineAction Decide(Encoding encoding, const std::string& piece, bool continues_line = false) {
  const LineRules rules(encoding);
  unsigned char buffer[LineBufferSize + ReadSlack];
  return DecidePiece(rules, PieceOf(encoding, piece, continues_line, buffer));
}

/// The decisions of the rules with `settings` on pieces in a row, as the
/// reader hands them out (a piece after one that does not end its line
/// carries that line on), as a word each: D(rop), K(eep), I(ndent), B(lank),
/// H(old), after a "^" for each empty line written first and with "-n" for n characters
/// of leading spaces left out.
std::string Judge(Encoding encoding, const Settings& settings,
                  const std::vector<std::u16string>& pieces, bool first_continues = false) {
  const LineRules rules(encoding, settings);
  LineState state;
  std::string words;
  bool continues = first_continues;
  for (const std::u16string& text : pieces) {
    unsigned char buffer[LineBufferSize + ReadSlack];
    const LinePiece piece = PieceOf(encoding, Encode(text, encoding), continues, buffer);
    continues = !piece.ends_line;
    const LineDecision decision = DecideLine(rules, &state, piece);
    if (!words.empty()) words += ' ';
    words += std::string(decision.blank_first, '^');
    words += "DKIBH"[static_cast<int>(decision.action)];
    std::size_t characters = 0;
    for (std::size_t bytes = 0; bytes < decision.skip; ++characters)
      bytes += Encode(text.substr(characters, 1), encoding).size();
    if (characters > 0) words += "-" + std::to_string(characters);
  }
  return words;
}

constexpr LineAction Drop = LineAction::kDrop, Keep = LineAction::kKeep,
                     Indent = LineAction::kIndent;

TEST(ParagraphRules, TheSameRulesInEveryEncoding) {
  struct Case {
    std::u16string piece;  // as the reader hands it over: LF is the line end
    LineAction action;
  } cases[] = {
      {u"\n", Drop},
      {u"abc\n", Indent},
      {u"「あ」\n", Keep},
      {u"『あ』\n", Keep},
      {u"（あ）\n", Keep},
      {u"　あ\n", Keep},    // already indented
      {u"　　x\n", Keep},   // indented twice
      {u"　\n", Keep},      // an ideographic space alone
      {u"」あ\n", Indent},  // a closing bracket is no mark
      {u"）x\n", Indent},
      {u"』x\n", Indent},
      {u"(x)\n", Indent},  // nor is an ASCII parenthesis
      {u"  \n", Indent},   // spaces make a line that is not empty
      {u"\t\n", Indent},
      {u"\r\n", Indent},  // so does a lone CR
      {u"abc", Indent},   // the last line, with no line end
      {u"漢", Indent},
      {u"【あ】\n", Indent},  // only with openers = "wide"
      {std::u16string(u"\0x\n", 3), Indent},
      {std::u16string(u"\0\n", 2), Indent},
  };
  for (Encoding encoding : AllEncodings) {
    for (const auto& c : cases) {
      const std::string piece = Encode(c.piece, encoding);
      EXPECT_EQ(Decide(encoding, piece), c.action)
          << TableOf(encoding).name << ", piece of " << piece.size() << " bytes";
      // What carries on a line begun in an earlier piece is written as it is.
      EXPECT_EQ(Decide(encoding, piece, true), Keep) << TableOf(encoding).name;
      // The rules for every setting decide the same with the defaults.
      const char* word = c.action == Drop ? "D" : c.action == Keep ? "K" : "I";
      EXPECT_EQ(Judge(encoding, {}, {c.piece}), word) << TableOf(encoding).name;
      EXPECT_EQ(Judge(encoding, {}, {c.piece}, true), "K") << TableOf(encoding).name;
    }
  }
}

TEST(ParagraphRules, MarksAreTheFourOpeningsOnly) {
  // Every sequence that differs from a mark in its last byte only, in each
  // encoding: two-byte marks, and three-byte ones in UTF-8.
  for (Encoding encoding : AllEncodings) {
    const EncodingTable& table = TableOf(encoding);
    std::vector<std::string> marks;
    for (char32_t mark : std::u32string_view(DocumentOpeners)) {
      SymbolBytes symbol;
      EncodeSymbol(mark, encoding, &symbol);
      marks.emplace_back(reinterpret_cast<const char*>(symbol.bytes), symbol.size);
    }
    for (const std::string& mark : marks) {
      for (int last = 0; last < 256; ++last) {
        std::string piece = mark;
        piece.back() = static_cast<char>(last);
        bool is_mark = false;
        for (const std::string& other : marks) is_mark |= piece == other;
        EXPECT_EQ(Decide(encoding, piece + std::string(table.unit, '\0')), is_mark ? Keep : Indent)
            << table.name << ", last byte 0x" << std::hex << last;
        // A mark cut short at the end of the input is no mark.
        EXPECT_EQ(Decide(encoding, piece.substr(0, mark.size() - 1)), Indent) << table.name;
      }
    }
  }
  // The Shift_JIS marks are the bytes the JIS tables give.
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81\x40x\n"), Keep);
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81\x75x\n"), Keep);
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81\x69x\n"), Keep);
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81\x77x\n"), Keep);
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x40\x81x\n"), Indent);  // a mark's bytes reversed
  EXPECT_EQ(Decide(Encoding::kShiftJis, "\x81"), Indent);         // one byte at the end
}

TEST(ParagraphRules, TheEmptyLineIsTheLfUnitAlone) {
  EXPECT_EQ(Decide(Encoding::kUtf16Le, std::string("\n\0", 2)), Drop);
  EXPECT_EQ(Decide(Encoding::kUtf16Le, std::string("\0\n", 2)), Indent);  // U+0A00
  EXPECT_EQ(Decide(Encoding::kUtf16Be, std::string("\0\n", 2)), Drop);
  EXPECT_EQ(Decide(Encoding::kUtf16Be, std::string("\n\0", 2)), Indent);
  EXPECT_EQ(Decide(Encoding::kUtf8, "\n"), Drop);
  EXPECT_EQ(Decide(Encoding::kShiftJis, std::string("\n\0", 2)), Indent);
}

TEST(ParagraphRules, OpenersInEveryEncoding) {
  struct Case {
    const char* openers;
    std::u16string piece;
    const char* decision;
    bool byte_encodings = true;  // the case holds in Shift_JIS and EUC-JP too
  } cases[] = {
      {"wide", u"【あ】\n", "K"},
      {"wide", u"［＃あ］\n", "K"},
      {"wide", u"[newpage]\n", "K"},
      {"wide", u"◇\n", "K"},
      {"wide", u"※あ\n", "K"},
      {"wide", u"｢あ\n", "K"},  // one byte in Shift_JIS, 8E A2 in EUC-JP
      {"wide", u"“あ\n", "K"},
      {"wide", u"〝あ\n", "K"},
      {"wide", u"「あ」\n", "K"},  // the document's openers stay
      {"wide", u"　あ\n", "K"},
      {"wide", u"】あ\n", "I"},
      {"wide", u"―あ\n", "I"},
      {"wide", u"＃\n", "I"},
      {"wide―", u"―あ\n", "K"},     // a word and more characters
      {" wide", u"【あ】\n", "K"},  // spaces before the word stand for nothing too
      {"wide—", u"―あ\n", "K"},     // U+2014, the twin of U+2015
      {"document", u"【あ】\n", "I"},
      {"【", u"【あ】\n", "K"},  // the characters alone
      {"【", u"「あ」\n", "I"},  // the document's openers are not among them
      {"【", u"　あ\n", "K"},    // the ideographic space always is
      {"【 ◇", u"◇\n", "K"},     // spaces between them stand for nothing
      {"【 ◇", u" ◇\n", "I"},
      {"(", u"(x)\n", "K"},  // one byte
      {"(", u"（x）\n", "I"},
      {"", u"「あ」\n", "I"},
      {"", u"　あ\n", "K"},
      {"𠮷", u"𠮷野家\n", "K", false},  // four bytes, two units
      {"𠮷", u"\xD842\n", "I", false},  // half a pair is none
  };
  for (Encoding encoding : AllEncodings) {
    const bool bytes = encoding == Encoding::kShiftJis || encoding == Encoding::kEucJp;
    for (const auto& c : cases) {
      if (bytes && !c.byte_encodings) continue;
      Settings settings;
      settings.openers = c.openers;
      EXPECT_EQ(Judge(encoding, settings, {c.piece}), c.decision)
          << TableOf(encoding).name << ", openers " << c.openers << ", piece of "
          << Encode(c.piece, encoding).size() << " bytes";
    }
  }
  // An opener cut short by the end of the text is none.
  Settings wide;
  wide.openers = "wide";
  EXPECT_EQ(Judge(Encoding::kUtf8, wide, {u"【"}), "K");
  const LineRules rules(Encoding::kUtf8, wide);
  LineState state;
  unsigned char buffer[LineBufferSize + ReadSlack] = {0xE3, 0x80, 0x90};  // 【
  EXPECT_EQ(DecideLine(rules, &state, LinePiece{buffer, 2, false, false}).action, Indent);
  // A character the text's encoding cannot hold never matches there.
  Settings kanji;
  kanji.openers = "第";
  EXPECT_EQ(Judge(Encoding::kUtf8, kanji, {u"第一章\n"}), "K");
  const LineRules sjis(Encoding::kShiftJis, kanji);
  const unsigned char dai[] = {0x91, 0xE6};  // 第 in Shift_JIS
  std::memcpy(buffer, dai, sizeof dai);
  EXPECT_EQ(DecideLine(sjis, &state, LinePiece{buffer, 2, true, false}).action, Indent);
}

TEST(ParagraphRules, LeadingSpacesNormalised) {
  Settings settings;
  settings.leading_spaces = LeadingSpaces::kNormalise;
  struct Case {
    std::u16string piece;
    const char* decision;
  } cases[] = {
      {u"   あ\n", "I-3"},                             // one indent, not three spaces after it
      {u"\t\tあ\n", "I-2"},   {u"　　あ\n", "I-2"},    // two ideographic spaces become one
      {u" 　\tあ\n", "I-3"},  {u"  「あ」\n", "K-2"},  // none before an opening bracket
      {u"　「あ」\n", "K-1"}, {u"   \n", "D-3"},       // nothing else: an empty line
      {u"　\n", "D-1"},       {u"あ  \n", "I"},        // only at the start
      {u"\r\n", "I"},                                  // a lone CR is no space
  };
  for (Encoding encoding : AllEncodings) {
    for (const auto& c : cases) {
      EXPECT_EQ(Judge(encoding, settings, {c.piece}), c.decision) << TableOf(encoding).name;
    }
    // Kept: spaces are text, and an ideographic space an existing indent.
    EXPECT_EQ(Judge(encoding, {}, {u"   \n", u"   あ\n", u"　　あ\n"}), "I I K")
        << TableOf(encoding).name;
  }
}

TEST(ParagraphRules, RunsOfEmptyLines) {
  const std::vector<std::u16string> text = {u"\n", u"a\n", u"\n", u"b\n", u"\n", u"\n", u"c\n",
                                            u"\n", u"\n",  u"\n", u"d\n", u"\n", u"\n"};
  struct Case {
    BlankLines blank_lines;
    std::uint32_t scene_break;
    const char* decisions;
  } cases[] = {
      {BlankLines::kDrop, 2, "D I D I D D I D D D I D D"},
      {BlankLines::kKeep, 2, "B I B I B B I B B B I B B"},
      // Runs of at least scene-break become that many empty lines, before
      // the text after them, so that a second run keeps them; shorter runs
      // go, and so do the runs at the start and the end.
      {BlankLines::kScenes, 2, "D I D I D D ^^I D D D ^^I D D"},
      {BlankLines::kScenes, 1, "D I D ^I D D ^I D D D ^I D D"},
      {BlankLines::kScenes, 3, "D I D I D D I D D D ^^^I D D"},
  };
  for (Encoding encoding : AllEncodings) {
    for (const auto& c : cases) {
      Settings settings;
      settings.blank_lines = c.blank_lines;
      settings.scene_break = c.scene_break;
      EXPECT_EQ(Judge(encoding, settings, text), c.decisions)
          << TableOf(encoding).name << ", scene-break " << c.scene_break;
    }
    // With normalise, a line of spaces is an empty line for the run too.
    Settings scenes;
    scenes.blank_lines = BlankLines::kScenes;
    scenes.leading_spaces = LeadingSpaces::kNormalise;
    EXPECT_EQ(Judge(encoding, scenes, {u"a\n", u" \n", u"　\n", u"「b」\n"}), "I D-1 D-1 ^^K")
        << TableOf(encoding).name;
  }
}

TEST(ParagraphRules, ALineOfASceneMarkKeepsAnEmptyLineOnEachSide) {
  Settings scenes;
  scenes.blank_lines = BlankLines::kScenes;
  scenes.scene_break = 3;
  struct Case {
    std::vector<std::u16string> text;
    const char* decisions;
  } cases[] = {
      {{u"a\n", u"\n", u"◇\n", u"\n", u"b\n"}, "I D ^I D ^I"},
      {{u"a\n", u"\n", u"\n", u"＊＊＊\n", u"\n", u"\n", u"b\n"}, "I D D ^I D D ^I"},
      {{u"a\n", u"\n", u"　※ ※\t※\n", u"\n", u"b\n"}, "I D ^K D ^I"},
      {{u"a\n", u"\n", u"*\n", u"\n", u"\n", u"\n", u"b\n"}, "I D ^I D D D ^^^I"},
      // Only the empty lines there are: none is added.
      {{u"a\n", u"★☆\n", u"b\n"}, "I I I"},
      // Not a line of marks alone; and a mark's line before the first text.
      {{u"a\n", u"\n", u"◇あ\n", u"\n", u"b\n"}, "I D I D I"},
      {{u"a\n", u"\n", u"　\n", u"\n", u"b\n"}, "I D K D I"},
      {{u"\n", u"●\n", u"\n", u"b\n"}, "D I D ^I"},
  };
  for (Encoding encoding : AllEncodings) {
    for (const auto& c : cases) {
      EXPECT_EQ(Judge(encoding, scenes, c.text), c.decisions)
          << TableOf(encoding).name << ": " << c.decisions;
    }
    // Without scenes, a mark's line is text like any other.
    EXPECT_EQ(Judge(encoding, {}, {u"a\n", u"\n", u"◇\n", u"\n", u"b\n"}), "I D I D I");
  }
}

TEST(ParagraphRules, AHeadCutByThePieceEndIsHeld) {
  Settings settings;
  settings.leading_spaces = LeadingSpaces::kNormalise;
  // A piece that does not end its line, as the reader cuts a long one:
  // spaces alone so far, or a last character that may go on, are held.
  EXPECT_EQ(Judge(Encoding::kUtf8, settings, {u"   ", u"   x\n"}), "H-3 I-3");
  EXPECT_EQ(Judge(Encoding::kUtf8, settings, {u"   ", u"\n"}), "H-3 D");
  EXPECT_EQ(Judge(Encoding::kUtf8, settings, {u"  ab", u"c\n"}), "H-2 I");
  // Long enough: nothing of the head is cut.
  EXPECT_EQ(Judge(Encoding::kUtf8, settings, {u"  abcd", u"e\n"}), "I-2 K");
  // Without normalise nothing is held: the reader cuts only long lines.
  EXPECT_EQ(Judge(Encoding::kUtf8, {}, {u"   ", u"   x\n"}), "I K");
}

// A run of empty lines longer than the counter holds: "drop" still writes
// none, and "scenes" makes a break only at scene-break empty lines.
TEST(ParagraphRules, AVeryLongRunOfEmptyLines) {
  unsigned char buffer[LineBufferSize + ReadSlack];
  const LinePiece empty = PieceOf(Encoding::kUtf8, "\n", false, buffer);
  unsigned char text_buffer[LineBufferSize + ReadSlack];
  const LinePiece text = PieceOf(Encoding::kUtf8, "a\n", false, text_buffer);
  struct Case {
    BlankLines blank_lines;
    std::uint32_t scene_break;
    std::uint64_t empty_lines;  // in a row, after a line of text
    bool broken;
  } cases[] = {
      {BlankLines::kDrop, 2, 4294967293u, false},
      {BlankLines::kDrop, 2, 4294967294u, false},
      {BlankLines::kScenes, 4294967295u, 4294967294u, false},
      {BlankLines::kScenes, 4294967295u, 4294967295u, true},
  };
  for (const auto& c : cases) {
    Settings settings;
    settings.blank_lines = c.blank_lines;
    settings.scene_break = c.scene_break;
    settings.line_ends = LineEnds::kLf;
    const LineRules rules(Encoding::kUtf8, settings);
    LineState state;
    DecideLine(rules, &state, text);
    // The run's last two empty lines, judged; the ones before, counted as
    // the rules count them.
    state.blank_run = std::min<std::uint64_t>(1 + c.empty_lines - 2, rules.break_run);
    DecideLine(rules, &state, empty);
    DecideLine(rules, &state, empty);
    EXPECT_EQ(DecideLine(rules, &state, text).blank_first, c.broken ? c.scene_break : 0)
        << "blank-lines " << static_cast<int>(c.blank_lines) << ", " << c.empty_lines
        << " empty lines";
  }
}

}  // namespace
