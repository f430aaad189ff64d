#ifndef PARAINDENT_TEXTIO_CHOOSE_ENCODING_H_
#define PARAINDENT_TEXTIO_CHOOSE_ENCODING_H_

#include <memory>
#include <optional>
#include <vector>

#include "textio/detection.h"
#include "textio/encoding.h"
#include "textio/error.h"
#include "textio/text_line_reader.h"

/// Settles how the input that `reader` is attached to is read, before
/// anything is written: in the encoding its byte-order mark says, or the one
/// the user named (which must not contradict the mark), or the one its bytes
/// make the most plausible; and with which line ends. The plausible choice is
/// made on the text's first 64 KiB from its first byte of 0x80 or more: a
/// source that can start again is read ahead as far as it takes, standard
/// input at most TextLineReader::HeadLimit bytes (kept to be formatted).
///
/// An encoding named is used as named; the text is judged all the same, as
/// if nothing were named, so that the user can be told when it plainly reads
/// as another (Detection::reads_as).
///
/// False, with `err` set, for an input that is refused: UTF-32; a mark the
/// named encoding contradicts; NUL bytes in the first 64 KiB of a text read
/// in a byte encoding (a picture, an archive, a program), after a UTF-8 mark
/// too; or an input that cannot be read. The reader is then at the text's
/// start, ready for FormatText.
bool ChooseEncoding(TextLineReader* reader, const std::optional<NamedEncoding>& named,
                    Detection* detection, Error* err);

/// What EncodingChoice::Choose has to say: the choice is made; the bytes it
/// must see are not all at hand yet (the source said ReadLater); or the input
/// is refused, or could not be read, with `err` set.
enum class Choice { kChosen, kLater, kRefused };

struct ChoiceProgress;

/// ChooseEncoding for a source that may say ByteSource::ReadLater. Nothing is
/// decided on a head cut short by a pause: Choose says kLater, and asked
/// again, with the same reader and name, it goes on: it decides anew on the
/// bytes the reader kept and what has come since, or, where it was passing
/// over a long run of ASCII in a source that can start again, from where it
/// stopped. However the source pauses, the choice is the one ChooseEncoding
/// makes on the whole input, and every call reads on or decides.
class EncodingChoice {
 public:
  EncodingChoice();
  ~EncodingChoice();
  EncodingChoice(const EncodingChoice&) = delete;
  EncodingChoice& operator=(const EncodingChoice&) = delete;

  /// Forgets a choice under way: the next Choose starts on a new input.
  void Reset();

  Choice Choose(TextLineReader* reader, const std::optional<NamedEncoding>& named,
                Detection* detection, Error* err);

 private:
  std::unique_ptr<ChoiceProgress> progress_;
};

/// The warnings a run gives the user: how its encoding was chosen (or that
/// the text reads as another than the one named), the ill-formed bytes the
/// choice saw, and a text cut short by an end mark.
std::vector<Error> WarningsOf(const Detection& detection, const TextEnd& end);

#endif  // PARAINDENT_TEXTIO_CHOOSE_ENCODING_H_
