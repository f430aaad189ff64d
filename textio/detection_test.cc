#include "textio/detection.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

const char* Name(Encoding encoding) {
  switch (encoding) {
    case Encoding::kShiftJis:
      return "Shift_JIS";
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kUtf16Le:
      return "UTF-16LE";
    case Encoding::kUtf16Be:
      return "UTF-16BE";
    case Encoding::kEucJp:
      return "EUC-JP";
  }
  return "?";
}

// 　吾輩は猫である。名前はまだ無い。 (an indent, kana, kanji and punctuation)
const std::string SjisText =
    "\x81\x40\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x96\xbc\x91\x4f"
    "\x82\xcd\x82\xdc\x82\xbe\x96\xb3\x82\xa2\x81\x42";
const std::string EucText =
    "\xa1\xa1\xb8\xe3\xc7\xda\xa4\xcf\xc7\xad\xa4\xc7\xa4\xa2\xa4\xeb\xa1\xa3\xcc\xbe\xc1\xb0"
    "\xa4\xcf\xa4\xde\xa4\xc0\xcc\xb5\xa4\xa4\xa1\xa3";
const std::string Utf8Sample =
    "\xe3\x80\x80\xe5\x90\xbe\xe8\xbc\xa9\xe3\x81\xaf\xe7\x8c\xab\xe3\x81\xa7\xe3\x81\x82\xe3"
    "\x82\x8b\xe3\x80\x82\xe5\x90\x8d\xe5\x89\x8d\xe3\x81\xaf\xe3\x81\xbe\xe3\x81\xa0\xe7\x84"
    "\xa1\xe3\x81\x84\xe3\x80\x82";
// 「こんにちは」
const std::string SjisHello = "\x81\x75\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x76";
const std::string EucHello = "\xa1\xd6\xa4\xb3\xa4\xf3\xa4\xcb\xa4\xc1\xa4\xcf\xa1\xd7";
const std::string Utf8Hello =
    "\xe3\x80\x8c\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\xe3\x80\x8d";
// 名前: two kanji
const std::string SjisName = "\x96\xbc\x91\x4f";
const std::string EucName = "\xcc\xbe\xc1\xb0";
const std::string Utf8Name = "\xe5\x90\x8d\xe5\x89\x8d";
// 紂王の話。
const std::string SjisTale = "\xe3\x40\x89\xa4\x82\xcc\x98\x62\x81\x42";
// 終わ, and the first two bytes of the り after it
const std::string Utf8Ending = "\xe7\xb5\x82\xe3\x82\x8f\xe3\x82";

/// A whole text judged as the program will judge it: from its first byte of
/// 0x80 or more, as many bytes as the window and its edge take.
Judgement Judge(const std::string& text) {
  const std::size_t start = FirstNonAscii(Bytes(text), text.size());
  const std::size_t size = std::min(text.size() - start, DetectionWindow + 3);
  return JudgeWindow(Bytes(text) + start, size, start + size == text.size());
}

std::string Repeated(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

std::string Paragraphs(const std::string& paragraph, int count) {
  return Repeated(paragraph + "\r\n", count);
}

TEST(Detection, FirstNonAscii) {
  for (std::size_t at : {0, 1, 31, 32, 33, 64, 100}) {
    std::string text(at, 'a');
    EXPECT_EQ(FirstNonAscii(Bytes(text), text.size()), at);
    text += "\xe9" + std::string(40, 'b');
    EXPECT_EQ(FirstNonAscii(Bytes(text), text.size()), at);
  }
}

TEST(Detection, JudgesTheWindow) {
  const std::string Latin1 = "caf\xe9 au lait";
  struct Case {
    const char* what;
    std::string text;
    Encoding encoding;
    bool weak;
    std::size_t ill_formed;
    std::string first;  // where the first ill-formed sequence begins
    bool last = false;  // at the last place that `first` is found
  } cases[] = {
      {"nothing but ASCII", "plain ASCII\r\n", Encoding::kShiftJis, false, 0, ""},
      {"a paragraph in Shift_JIS", Paragraphs(SjisText, 1), Encoding::kShiftJis, false, 0, ""},
      {"in UTF-8", Paragraphs(Utf8Sample, 1), Encoding::kUtf8, false, 0, ""},
      {"in EUC-JP", Paragraphs(EucText, 1), Encoding::kEucJp, false, 0, ""},
      {"many paragraphs in Shift_JIS", Paragraphs(SjisText + SjisHello, 3000), Encoding::kShiftJis,
       false, 0, ""},
      {"in UTF-8", Paragraphs(Utf8Sample + Utf8Hello, 3000), Encoding::kUtf8, false, 0, ""},
      {"in EUC-JP", Paragraphs(EucText + EucHello, 3000), Encoding::kEucJp, false, 0, ""},
      {"a Latin-1 byte pasted into UTF-8",
       Paragraphs(Utf8Sample, 1) + Latin1 + "\r\n" + Paragraphs(Utf8Sample, 1), Encoding::kUtf8,
       false, 1, "\xe9 au"},
      {"and into a long UTF-8 text, one in each paragraph",
       Paragraphs(Utf8Sample + Latin1 + Utf8Hello, 500), Encoding::kUtf8, false, 500, "\xe9 au"},
      {"UTF-8 cut by the end of the text", Paragraphs(Utf8Sample, 2) + Utf8Ending, Encoding::kUtf8,
       false, 1, "\xe3\x82", true},
      {"English front matter, then UTF-8",
       Paragraphs(std::string(79, 'a'), 1000) + Paragraphs(Utf8Sample, 1), Encoding::kUtf8, false,
       0, ""},
      {"65,533 ASCII bytes, CR LF, then Shift_JIS (its first byte E3 at the old window's edge)",
       std::string(65533, 'a') + "\r\n" + SjisTale, Encoding::kShiftJis, false, 0, ""},
      // Short texts of one line.
      {"a line in Shift_JIS", SjisHello + "\r\n", Encoding::kShiftJis, false, 0, ""},
      {"in UTF-8", Utf8Hello + "\r\n", Encoding::kUtf8, false, 0, ""},
      {"in EUC-JP, where all but ん read as ､ or ｡ and a halfwidth katakana", EucHello + "\r\n",
       Encoding::kEucJp, true, 0, ""},
      {"two kanji in Shift_JIS, which no other reading takes", SjisName + "\r\n",
       Encoding::kShiftJis, false, 0, ""},
      {"in UTF-8, which Shift_JIS reads as three kanji", Utf8Name + "\r\n", Encoding::kUtf8, true,
       0, ""},
      {"in EUC-JP, whose bytes read as halfwidth katakana ﾌｾﾁｰ", EucName + "\r\n",
       Encoding::kShiftJis, true, 0, ""},
      {"あいう in EUC-JP, う as ､ｦ", "\xa4\xa2\xa4\xa4\xa4\xa6", Encoding::kEucJp, true, 0, ""},
      // Halfwidth katakana in Shift_JIS: real text, whatever else it reads as.
      {"ｱｲｳｴｵ, EUC-JP kanji pairs but for the last", "\xb1\xb2\xb3\xb4\xb5\r\n",
       Encoding::kShiftJis, false, 0, ""},
      {"ｱｲｳｴｵ alone", "\xb1\xb2\xb3\xb4\xb5", Encoding::kShiftJis, true, 0, ""},
      {"ﾃﾞｰﾀﾍﾞｰｽ, four EUC-JP kanji", "\xc3\xde\xb0\xc0\xcd\xde\xb0\xbd\r\n", Encoding::kShiftJis,
       true, 0, ""},
      {"ﾂｯ, well-formed UTF-8 of two bytes", "\xc2\xaf\r\n", Encoding::kShiftJis, true, 0, ""},
      {"ﾂｯ and a kanji that make well-formed UTF-8 with a wide character, as before",
       "\xc2\xaf\xe3\x81\xa1\r\n", Encoding::kUtf8, true, 0, ""},
      {"well-formed UTF-8, Cyrillic and a dash, which Shift_JIS reads as kana: as before, but weak",
       Repeated("\xd1\x82", 20) + "\xe2\x80\x94" + Repeated("\xd1\x82", 20) + "\r\n",
       Encoding::kUtf8, true, 0, ""},
      {"halfwidth katakana in a Shift_JIS paragraph",
       Paragraphs(SjisText + "\xc3\xde\xb0\xc0\xcd\xde\xb0\xbd" + SjisHello, 3),
       Encoding::kShiftJis, false, 0, ""},
      {"EUC-JP with halfwidth katakana and JIS X 0212",
       Paragraphs(EucText + "\x8e\xb1\x8e\xb2\x8f\xb0\xa1" + EucHello, 3), Encoding::kEucJp, false,
       0, ""},
      // Mixed evidence: a passage pasted from another encoding.
      {"Shift_JIS with a UTF-8 paragraph",
       Paragraphs(SjisText, 10) + Paragraphs(Utf8Hello, 1) + Paragraphs(SjisText, 10),
       Encoding::kShiftJis, false, 1, "\x8d\r"},
      {"UTF-8 with a Shift_JIS paragraph",
       Paragraphs(Utf8Sample, 10) + Paragraphs(SjisHello, 1) + Paragraphs(Utf8Sample, 10),
       Encoding::kUtf8, false, 7, SjisHello},
      {"EUC-JP with a UTF-8 paragraph",
       Paragraphs(EucText, 10) + Paragraphs(Utf8Hello, 1) + Paragraphs(EucText, 10),
       Encoding::kEucJp, false, 15, Utf8Hello},
      {"Shift_JIS and EUC-JP, half and half: Shift_JIS reads EUC-JP as halfwidth katakana",
       Paragraphs(SjisText, 10) + Paragraphs(EucText, 10), Encoding::kShiftJis, false, 0, ""},
      {"EUC-JP, then a longer Shift_JIS text: the whole window decides",
       Paragraphs(EucText, 200) + Paragraphs(SjisText, 1400), Encoding::kShiftJis, false, 0, ""},
      // Ill-formed bytes where no other reading does better.
      {"Shift_JIS with a lead byte before a line end", Paragraphs(SjisText + "\x82", 3),
       Encoding::kShiftJis, false, 3, "\x82\r"},
      {"Shift_JIS with 83 7F", Paragraphs(SjisText + "\x83\x7f" + SjisHello, 3),
       Encoding::kShiftJis, false, 3, "\x83\x7f"},
      // Japanese in none of them: Shift_JIS, as ever, but the user is told.
      {"Latin-1", Latin1 + "\r\n", Encoding::kShiftJis, true, 1, "\xe9 au"},
      {"but kanji with a stray byte, which give Shift_JIS no points, are still Shift_JIS",
       "\x8e\x52\x93\x63\x91\xbe\x98\x59\r\n\xfd\x97\xe9\x96\xd8\x88\xea\x98\x59\r\n",
       Encoding::kShiftJis, false, 1, "\xfd"},
      {"吾輩は猫である。 in UTF-16 LE with no mark, no NUL and no line end",
       "\x3e\x54\x29\x8f\x6f\x30\x2b\x73\x67\x30\x42\x30\x8b\x30\x02\x30", Encoding::kShiftJis,
       true, 1, "\x8b\x30"},
  };
  for (const auto& c : cases) {
    const Judgement judgement = Judge(c.text);
    const std::string what = std::string(c.what) + ", " + std::to_string(c.text.size()) + " bytes";
    EXPECT_STREQ(Name(judgement.encoding), Name(c.encoding)) << what;
    EXPECT_EQ(judgement.weak, c.weak) << what;
    EXPECT_EQ(judgement.ill_formed.count, c.ill_formed) << what;
    if (c.ill_formed > 0) {
      const std::size_t start = FirstNonAscii(Bytes(c.text), c.text.size());
      const std::size_t first = c.last ? c.text.rfind(c.first) : c.text.find(c.first, start);
      EXPECT_EQ(judgement.ill_formed.first, first - start) << what;
    }
  }
}

// Windows of exactly DetectionWindow bytes to judge whose last byte begins
// a character, and the bytes after the edge.
TEST(Detection, TheWindowsEdge) {
  using namespace std::string_literals;
  struct Case {
    std::string edge;
    bool text_ends;          // with the bytes given
    Encoding encoding;       // after © and ASCII: only the character at the edge can make it UTF-8
    std::size_t ill_formed;  // after UTF-8 paragraphs, at the edge
  } cases[] = {
      {"\xe3\x81\x82", false, Encoding::kUtf8, 0},  // あ, finished from the bytes after
      {"\xe0\xa0\x80", false, Encoding::kUtf8, 0},
      {"\xed\x9f\xbf", false, Encoding::kUtf8, 0},      // the last before the surrogates
      {"\xf0\x9f\x98\x80", false, Encoding::kUtf8, 0},  // three bytes after the edge
      {"\xe3\r\n", false, Encoding::kShiftJis, 1},
      {"\xe0\x80\x80", false, Encoding::kShiftJis, 1},  // overlong
      {"\xed\xa0\x80", false, Encoding::kShiftJis, 1},  // a surrogate
      {"\xe3\x81", true, Encoding::kShiftJis, 1},       // cut by the end of the text: no evidence
      {"\xf0\x9f\x98", true, Encoding::kShiftJis, 1},
      {"\xe3\x81", false, Encoding::kShiftJis, 0},  // cut by the bytes given: not known
  };
  const std::string copyright = "\xc2\xa9" + std::string(DetectionWindow - 3, 'a');
  std::string utf8 =
      Paragraphs(Utf8Sample, static_cast<int>(DetectionWindow / (Utf8Sample.size() + 2)));
  utf8 += std::string(DetectionWindow - 1 - utf8.size(), 'a');
  for (const auto& c : cases) {
    const std::string what = "edge " + std::to_string(static_cast<unsigned char>(c.edge[0])) + " " +
                             std::to_string(static_cast<unsigned char>(c.edge[1]));
    std::string window = copyright + c.edge;
    Judgement judgement = JudgeWindow(Bytes(window), window.size(), c.text_ends);
    EXPECT_STREQ(Name(judgement.encoding), Name(c.encoding)) << what;
    window = utf8 + c.edge;
    judgement = JudgeWindow(Bytes(window), window.size(), c.text_ends);
    EXPECT_STREQ(Name(judgement.encoding), "UTF-8") << what;
    EXPECT_EQ(judgement.ill_formed.count, c.ill_formed) << what;
    if (c.ill_formed > 0) {
      EXPECT_EQ(judgement.ill_formed.first, DetectionWindow - 1) << what;
    }
  }
  // Every lead byte of three, at the edge, with its least second byte.
  for (unsigned lead = 0xE0; lead <= 0xEF; ++lead) {
    const unsigned char second = lead == 0xE0 ? 0xA0 : 0x80;
    const std::string window =
        copyright + static_cast<char>(lead) + static_cast<char>(second) + "\x80";
    EXPECT_STREQ(Name(JudgeWindow(Bytes(window), window.size(), true).encoding), "UTF-8")
        << "lead " << lead;
  }
  // A Shift_JIS pair cut by the edge is finished from the byte after it too,
  // and whatever lies past that is not judged.
  std::string sjis =
      Paragraphs(SjisText, static_cast<int>(DetectionWindow / (SjisText.size() + 2)));
  sjis += std::string(DetectionWindow - 1 - sjis.size(), 'a') + "\xe3";
  for (const std::string& after : {"\x40\xff\xff"s, "\r\n\r"s}) {
    const std::string window = sjis + after;
    const Judgement judgement = JudgeWindow(Bytes(window), window.size(), false);
    EXPECT_STREQ(Name(judgement.encoding), "Shift_JIS");
    EXPECT_EQ(judgement.ill_formed.count, after[0] == '\r' ? 1u : 0u);
  }
}

std::string Utf16(const std::string& little_endian, bool big_endian) {
  std::string units = little_endian;
  if (big_endian) {
    for (std::size_t at = 0; at + 1 < units.size(); at += 2) std::swap(units[at], units[at + 1]);
  }
  return units;
}

// 　吾輩は猫である。 / 一二三 (U+4E00: a NUL low byte) / 「名前」 (U+540D: a 0D low byte)
const std::string Utf16LeSample = std::string(
    "\x00\x30\x3e\x54\x29\x8f\x6f\x30\x2b\x73\x67\x30\x42\x30\x8b\x30\x02\x30\x0a\x00"
    "\x00\x30\x00\x4e\x8c\x4e\x09\x4e\x0a\x00"
    "\x0c\x30\x0d\x54\x4d\x52\x0d\x30\x0a\x00",
    40);

TEST(Detection, LooksForNul) {
  using namespace std::string_literals;
  const std::string crlf = Utf16(Utf16LeSample, false);
  std::string crlf_le;  // the same with CR LF line ends
  for (std::size_t at = 0; at + 1 < crlf.size(); at += 2) {
    if (crlf.compare(at, 2, "\x0a\x00"s) == 0) crlf_le += "\x0d\x00"s;
    crlf_le += crlf.substr(at, 2);
  }
  std::string cr_le = crlf;  // and with CR alone
  for (std::size_t at = 0; at + 1 < cr_le.size(); at += 2) {
    if (cr_le.compare(at, 2, "\x0a\x00"s) == 0) cr_le[at] = '\x0d';
  }
  struct Case {
    const char* what;
    std::string head;
    NulReading reading;
  } cases[] = {
      {"Shift_JIS", Paragraphs(SjisText, 3), NulReading::kNone},
      {"UTF-16 LE with indents, LF", Utf16LeSample, NulReading::kUtf16Le},
      {"UTF-16 BE with indents, LF", Utf16(Utf16LeSample, true), NulReading::kUtf16Be},
      {"UTF-16 LE, CR LF", crlf_le, NulReading::kUtf16Le},
      {"UTF-16 BE, CR LF", Utf16(crlf_le, true), NulReading::kUtf16Be},
      {"UTF-16 LE, CR alone", cr_le, NulReading::kUtf16Le},
      {"UTF-16 LE, ASCII", "a\0b\0\t\0c\0\r\0\n\0"s, NulReading::kUtf16Le},
      {"UTF-16 LE with an end-of-file mark", "a\0\n\0\x1a\0"s, NulReading::kUtf16Le},
      // With no line end in either order (a one-line text, or a first line
      // longer than the window), the characters decide.
      {"a line of UTF-16 LE with an indent and no line end", Utf16LeSample.substr(0, 18),
       NulReading::kUtf16Le},
      {"in BE", Utf16(Utf16LeSample.substr(0, 18), true), NulReading::kUtf16Be},
      {"English in UTF-16 LE with no line end", "O\0n\0e\0 \0l\0i\0n\0e\0"s, NulReading::kUtf16Le},
      {"English in ASCII with a NUL and no line end", "One line\0"s, NulReading::kNotText},
      {"UTF-16 LE with no line end, too short to tell", "a\0b\0c\0"s, NulReading::kNotText},
      {"Shift_JIS with a NUL and no line end", SjisText + "\0"s + SjisText, NulReading::kNotText},
      {"UTF-16 LE with a control character (BEL, as in a manual page)", "a\0\x07\0\n\0\n\0"s,
       NulReading::kUtf16Le},
      {"UTF-16 LE with as many control characters as line ends", "a\0\x07\0\x1b\0\n\0\n\0"s,
       NulReading::kNotText},
      {"UTF-16 LE with U+0000", "a\0\0\0\n\0"s, NulReading::kNotText},
      {"UTF-16 LE with U+FFFE", "a\0\xfe\xff\n\0"s, NulReading::kNotText},
      {"UTF-32 LE", "\x42\x30\0\0\n\0\0\0"s, NulReading::kNotText},
      {"UTF-32 BE", "\0\0\x30\x42\0\0\0\n"s, NulReading::kNotText},
      // The first line end and the NUL after it make an LF unit; the second
      // line end lies in the high half of a unit.
      {"ASCII with a NUL after a line end", "line 1\n\0line 22\n"s, NulReading::kNotText},
      {"Shift_JIS with a NUL", SjisText + "\r\n\0"s + SjisText, NulReading::kNotText},
      {"PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0\x5c\x72\xa8\x66"s,
       NulReading::kNotText},
      {"PDF",
       "%PDF-1.5\n%\xd0\xd4\xc5\xd8\n4 0 obj\n<< /Length 5 /Filter /FlateDecode >>\n"
       "stream\nx\x9c\x03\0\0\0\x01\nendstream\n"s,
       NulReading::kNotText},
      {"ZIP",
       "PK\x03\x04\x14\0\0\0\x08\0\x5a\x7b\x8c\x57\x12\x34\x56\x78\x0a\0\0\0\x0c\0\0\0"
       "\x05\0\0\0a.txt"s,
       NulReading::kNotText},
      {"gzip",
       "\x1f\x8b\x08\0\x9a\x3c\x7b\x65\0\x03\x4b\x4c\x4a\xe6\x02\0\x4e\x81\x88\x47"
       "\x04\0\0\0"s,
       NulReading::kNotText},
      {"ELF",
       "\x7f"
       "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0\x01\0\0\0"s,
       NulReading::kNotText},
      {"PE", "MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0\xb8\0\0\0\0\0\0\0"s, NulReading::kNotText},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookForNul(Bytes(c.head), c.head.size()), c.reading) << c.what;
  }
  // Only the first DetectionWindow bytes count.
  const std::string late = Paragraphs(std::string(78, 'a'), 1000) + "\0"s;
  EXPECT_EQ(LookForNul(Bytes(late), late.size()), NulReading::kNone);
}

// Windows with no NUL and no line end, as UTF-16 of kana and kanji without
// ASCII or an indent is: the units of one order read as kana and ideographic
// punctuation, those of the other as scattered kanji and syllables; a text in
// a byte encoding reads as neither.
TEST(Detection, ReadsUtf16ByItsCharacters) {
  using namespace std::string_literals;
  // アイウエオカキクケコ
  const std::string katakana =
      "\xa2\x30\xa4\x30\xa6\x30\xa8\x30\xaa\x30\xab\x30\xad\x30\xaf\x30\xb1\x30\xb3\x30";
  // 吾輩は猫である。 with no indent: no NUL
  const std::string sentence = Utf16LeSample.substr(2, 16);
  const std::string kana = "\x42\x30\x44\x30\x46\x30\x48\x30";  // あいうえ
  const std::string kanji = "\x3e\x54";                         // 吾
  struct Case {
    const char* what;
    std::string window;
    NulReading reading;
  } cases[] = {
      {"katakana in UTF-16 LE", katakana, NulReading::kUtf16Le},
      {"in BE", Utf16(katakana, true), NulReading::kUtf16Be},
      {"a sentence in UTF-16 LE", sentence, NulReading::kUtf16Le},
      {"in BE", Utf16(sentence, true), NulReading::kUtf16Be},
      {"a quarter of the units kana", Repeated(kanji, 12) + kana, NulReading::kUtf16Le},
      {"less than a quarter", Repeated(kanji, 13) + kana, NulReading::kNone},
      {"three kana: too few to tell", kana.substr(0, 6), NulReading::kNone},
      // Shift_JIS read as UTF-16 BE is all kanji (82 A0, あ, is U+82A0).
      {"Shift_JIS", Paragraphs(SjisText, 3), NulReading::kNone},
      {"Shift_JIS with no line end", Repeated(SjisText, 3), NulReading::kNone},
      {"EUC-JP", Repeated(EucText, 3), NulReading::kNone},
      {"UTF-8", Repeated(Utf8Sample, 3), NulReading::kNone},
      // Two ASCII digits make U+3030 to U+3039, 〰 and the repeat marks, in
      // one order or the other: no evidence.
      {"digits", Repeated("01", 100) + "\xe9", NulReading::kNone},
      // A unit no text holds, in the order that reads as kana: a CR in the high half.
      {"katakana with a CR byte in a high half", katakana + "\x41\x0d"s, NulReading::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadUtf16ByCharacters(Bytes(c.window), c.window.size()), c.reading) << c.what;
  }
}

TEST(Detection, CrLineEnds) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    Encoding encoding;
    bool cr;
  } cases[] = {
      {SjisText + "\r" + SjisText + "\r\r", Encoding::kShiftJis, true},
      {SjisText + "\r\n" + SjisText + "\r", Encoding::kShiftJis, false},
      {SjisText + "\r" + SjisText + "\n", Encoding::kShiftJis, false},
      {SjisText, Encoding::kShiftJis, false},
      {Utf8Sample + "\r" + Utf8Sample, Encoding::kUtf8, true},
      {std::string(DetectionWindow, '\r') + "\n", Encoding::kShiftJis, true},  // LF too late
      {"a\0\r\0b\0\r\0"s, Encoding::kUtf16Le, true},
      {"\0a\0\r\0b\0\r"s, Encoding::kUtf16Be, true},
      {"a\0\r\0\n\0"s, Encoding::kUtf16Le, false},
      {"\0a\0\r\0\n"s, Encoding::kUtf16Be, false},
      // 「名前」: 0D bytes that are halves of U+540D and U+300D, no CR.
      {"\x0c\x30\x0d\x54\x4d\x52\x0d\x30"s, Encoding::kUtf16Le, false},
      {"\x0c\x30\x0d\x54\x4d\x52\x0d\x30\x0a\x30\r\0"s, Encoding::kUtf16Le, true},  // and 《
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UsesCrLineEnds(Bytes(c.text), c.text.size(), c.encoding), c.cr)
        << Name(c.encoding) << ", " << c.text.size() << " bytes";
  }
}

TEST(Detection, IllFormedUtf16) {
  using namespace std::string_literals;
  const std::string pair = "\x3d\xd8\x00\xde"s;  // U+1F600 in little-endian
  struct Case {
    const char* what;
    std::string window;
    bool text_ends;
    std::size_t count, first;
  } cases[] = {
      {"well-formed", Utf16LeSample + pair + Utf16LeSample, true, 0, 0},
      {"a lone high surrogate",
       "a\0\x3d\xd8"
       "b\0"s +
           pair,
       true, 1, 2},
      {"a lone low surrogate",
       "a\0"s + pair +
           "\x00\xde"
           "b\0"s,
       true, 1, 6},
      {"reversed", "\x00\xde\x3d\xd8"s, true, 2, 0},
      {"a high surrogate cut by the end of the text", "a\0\x3d\xd8"s, true, 1, 2},
      {"cut by the bytes given", "a\0\x3d\xd8"s, false, 0, 0},
      {"an odd last byte", "a\0b"s, true, 1, 2},
  };
  for (const auto& c : cases) {
    for (Encoding encoding : {Encoding::kUtf16Le, Encoding::kUtf16Be}) {
      const std::string window = Utf16(c.window, encoding == Encoding::kUtf16Be);
      const IllFormed ill_formed = CheckUtf16(Bytes(window), window.size(), encoding, c.text_ends);
      EXPECT_EQ(ill_formed.count, c.count) << c.what << ", " << Name(encoding);
      EXPECT_EQ(ill_formed.first, c.first) << c.what << ", " << Name(encoding);
    }
  }
  // A pair cut by the window's edge is finished from the unit after it; a
  // lone surrogate past the edge is not judged.
  std::string edge = std::string(DetectionWindow - 2, 'a') + pair;
  EXPECT_EQ(CheckUtf16(Bytes(edge), edge.size(), Encoding::kUtf16Le, true).count, 0u);
  edge = std::string(DetectionWindow, 'a') + "\x00\xde"s;
  EXPECT_EQ(CheckUtf16(Bytes(edge), edge.size(), Encoding::kUtf16Le, true).count, 0u);
  edge = std::string(DetectionWindow - 2, 'a') +
         "\x3d\xd8"
         "a\0"s;
  const IllFormed cut = CheckUtf16(Bytes(edge), edge.size(), Encoding::kUtf16Le, true);
  EXPECT_EQ(cut.count, 1u);
  EXPECT_EQ(cut.first, DetectionWindow - 2);
}

}  // namespace
