#ifndef PARAINDENT_FORMAT_FORMAT_TEXT_H_
#define PARAINDENT_FORMAT_FORMAT_TEXT_H_

#include <optional>
#include <string>

#include "format/paragraph_rules.h"
#include "textio/encoding.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

/// Decides the encoding of the input that `reader` is open on, from its head,
/// or takes the one the user named. Reads only the head; nothing is written.
/// False, with `err` set, for an input that is refused (UTF-32) or cannot be
/// read.
bool ChooseEncoding(TextLineReader* reader, const std::optional<Encoding>& named,
                    Detection* detection, std::string* err);

/// Formats the whole text, in the encoding chosen, into `writer`: the
/// byte-order mark first, as it is, then every line piece as the rules
/// decide. False, with `err` set, when the input could not be read; a failed
/// write sticks in the writer, whose Close reports it.
bool FormatText(TextLineReader* reader, const Detection& detection, TextLineWriter* writer,
                std::string* err);

#endif  // PARAINDENT_FORMAT_FORMAT_TEXT_H_
