#ifndef PARAINDENT_FORMAT_FORMAT_TEXT_H_
#define PARAINDENT_FORMAT_FORMAT_TEXT_H_

#include <cstdint>
#include <memory>

#include "format/paragraph_rules.h"
#include "format/settings.h"
#include "textio/detection.h"
#include "textio/encoding.h"
#include "textio/error.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

/// What a run did to the lines of a text, for those who show it.
/// Every line of the input is one of the four: lines_in is their sum.
struct LineTally {
  std::uint64_t lines_in = 0;  // lines of the input, the last one's end or not
  std::uint64_t kept = 0;      // written as they were (less any leading spaces)
  std::uint64_t indented = 0;  // written after the indent
  std::uint64_t dropped = 0;   // empty lines, removed
  std::uint64_t blank = 0;     // empty lines written: kept, or one for a scene break
  std::uint64_t lines_out() const { return kept + indented + blank; }
};

/// What the loop with settings keeps besides the rules' state: the held
/// bytes of an unsettled head, with room to join the next piece after them
/// and ReadSlack to spare, as a piece has in the reader's buffer.
struct HeldHead {
  LineState state;
  unsigned char joined[MaxCharacterSize + LineBufferSize + ReadSlack] = {};
  std::size_t held = 0;
};

/// The encoding a copy is written in: the input's own, or the one the
/// output-encoding setting names, with its byte-order mark or without.
struct CopyEncoding {
  Encoding encoding = Encoding::kShiftJis;
  bool bom = false;
  /// Written as the input is: its bytes pass through as they are.
  bool same = true;
};
CopyEncoding CopyEncodingOf(const Detection& detection, const Settings& settings);

/// What the loop that rewrites a text keeps (format_text.cc): a text whose
/// characters go through the manuscript rules, or into another encoding.
struct Rewriting;

/// One run of the formatter over a text, for a source that may say
/// ByteSource::ReadLater: it stops where the bytes at hand end and goes on
/// from there when asked again. FormatText, below, is the run for a source
/// that waits for its bytes.
class TextFormatter {
 public:
  TextFormatter();
  ~TextFormatter();

  /// Starts the run, as FormatText does: the byte-order mark first, as it
  /// is, then the text cut in the encoding chosen. The three must outlive
  /// the run. False, with `err` set, when the input could not be read.
  bool Start(TextLineReader* reader, const Detection& detection, const Settings& settings,
             TextLineWriter* writer, LineTally* tally, Error* err);

  /// Formats the pieces at hand: kEnd once the text is all written (or a
  /// write failed, which the writer's Flush reports), kLater
  /// when the source has no more bytes at hand yet (asked again, it goes on),
  /// kError with `err` set when the input could not be read.
  ReadStatus Continue(Error* err);

  /// The run one piece at a time, for those who show what became of each of
  /// a few lines (format/line_changes.h): the next piece is formatted as
  /// Continue would, through the same loop, and handed back in `piece`
  /// (its bytes valid until the next call). kPiece after each; kEnd once
  /// the text is all written, a head still held written too; kLater or
  /// kError as Continue says. Start must have been given a tally. Slow: for
  /// a few hundred lines, never a whole run.
  ReadStatus Step(LinePiece* piece, Error* err);

 private:
  TextLineReader* reader_ = nullptr;
  TextLineWriter* writer_ = nullptr;
  LineTally* tally_ = nullptr;
  Encoding encoding_ = Encoding::kShiftJis;
  bool cr_line_ends_ = false;
  LineRules rules_{Encoding::kShiftJis};
  HeldHead head_;
  /// Set when the text is rewritten; its bytes pass through the reader's
  /// pieces as they are otherwise.
  std::unique_ptr<Rewriting> rewriting_;
};

/// Formats the whole text, in the encoding chosen, into `writer`: the
/// byte-order mark first, as it is (or the copy's own, in another
/// encoding), then every line piece as the rules decide with `settings`; counts the lines into
/// `tally` when one is given. False, with `err` set, when the input could not be read; a failed
/// write sticks in the writer, whose Flush reports it.
bool FormatText(TextLineReader* reader, const Detection& detection, const Settings& settings,
                TextLineWriter* writer, LineTally* tally, Error* err);

#endif  // PARAINDENT_FORMAT_FORMAT_TEXT_H_
