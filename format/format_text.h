#ifndef PARAINDENT_FORMAT_FORMAT_TEXT_H_
#define PARAINDENT_FORMAT_FORMAT_TEXT_H_

#include <cstdint>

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

/// Formats the whole text, in the encoding chosen, into `writer`: the
/// byte-order mark first, as it is, then every line piece as the rules
/// decide with `settings`; counts the lines into `tally` when one is given.
/// False, with `err` set, when the input could not be read; a failed write
/// sticks in the writer, whose Flush reports it.
bool FormatText(TextLineReader* reader, const Detection& detection, const Settings& settings,
                TextLineWriter* writer, LineTally* tally, Error* err);

#endif  // PARAINDENT_FORMAT_FORMAT_TEXT_H_
