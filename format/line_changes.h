#ifndef PARAINDENT_FORMAT_LINE_CHANGES_H_
#define PARAINDENT_FORMAT_LINE_CHANGES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/settings.h"
#include "textio/encoding.h"
#include "textio/error.h"

/// What the formatter did to one line of the input.
enum class LineKind {
  kSame,      // written as it was (an empty line kept among them)
  kIndented,  // written after the indent, less any leading spaces
  kChanged,   // written without its leading spaces, not indented
  kRemoved,   // not written: an empty line, or one of spaces alone
};

/// One line of the input beside the copy's line made of it, both without
/// their line ends and in the text's encoding.
struct LineChange {
  LineKind kind;
  std::string before;
  std::string after;  // empty for a removed line
};

/// What the formatter does to the first lines of a text.
struct LineChanges {
  Encoding encoding = Encoding::kShiftJis;  // what `before` and `after` are in
  std::vector<LineChange> lines;
};

/// The first `limit` lines of the input whose beginning is `head` (all of
/// it when `whole`), as one run with `settings` makes them: the encoding
/// chosen as a run chooses it (in the one named, or as the head shows),
/// then the head formatted through the run's own loop a piece at a time,
/// each line told by what the run counted of it. A line that the head cuts
/// off is left out unless it is the only one, and so are empty lines at the
/// head's end when more follows, whose fate depends on what comes next.
/// False, with `err` set, when the input is refused.
bool ChangesOfLines(std::string_view head, bool whole, const std::optional<NamedEncoding>& encoding,
                    const Settings& settings, std::size_t limit, LineChanges* changes, Error* err);

#endif  // PARAINDENT_FORMAT_LINE_CHANGES_H_
