#include "format/line_changes.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "format/format_text.h"
#include "textio/byte_stream.h"
#include "textio/choose_encoding.h"
#include "textio/detection.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

namespace {

/// The copy's line end, in the encoding's units.
std::string LineEndOf(Encoding encoding, const Settings& settings) {
  const EncodingTable& table = TableOf(encoding);
  std::string end;
  for (char code :
       settings.line_ends == LineEnds::kLf ? std::string_view("\n") : std::string_view("\r\n")) {
    if (table.unit == 2 && table.big_endian) end.push_back('\0');
    end.push_back(code);
    if (table.unit == 2 && !table.big_endian) end.push_back('\0');
  }
  return end;
}

/// The line being read: what the run had counted and written before it.
struct OpenLine {
  LineTally tally;
  std::size_t written = 0;
  std::string before;
  bool ended = false;
};

/// What the run did to the lines, told line by line from what it counted
/// and wrote for each.
class LineLog {
 public:
  LineLog(std::string line_end, std::vector<LineChange>* lines)
      : line_end_(std::move(line_end)), lines_(lines) {}

  /// Closes `line`, which the run counted up to `tally` and wrote up to
  /// `written` of `copy`.
  void Close(const OpenLine& line, const LineTally& tally, const std::string& copy,
             std::size_t written) {
    std::string after = copy.substr(line.written, written - line.written);
    const std::uint64_t indented = tally.indented - line.tally.indented;
    const std::uint64_t kept = tally.kept - line.tally.kept;
    const std::uint64_t blank = tally.blank - line.tally.blank;
    LineChange change{LineKind::kRemoved, line.before, {}};
    if (indented + kept > 0) {
      // The empty lines written before this one's text are a scene break
      // (or the one beside a scene mark's line): the first of the empty
      // lines before it stand for them.
      for (std::uint64_t i = 0; i < blank && after.compare(0, line_end_.size(), line_end_) == 0;
           ++i) {
        after.erase(0, line_end_.size());
        if (run_start_ + i < lines_->size()) {
          LineChange& kept_blank = (*lines_)[run_start_ + i];
          kept_blank.kind = kept_blank.before.empty() ? LineKind::kSame : LineKind::kChanged;
        }
      }
      TrimLineEnd(&after);
      change.after = std::move(after);
      if (indented > 0) {
        change.kind = LineKind::kIndented;
      } else {
        change.kind = change.after == change.before ? LineKind::kSame : LineKind::kChanged;
      }
    } else if (blank > 0) {
      // An empty line kept, or a line of spaces kept as one.
      change.kind = line.before.empty() ? LineKind::kSame : LineKind::kChanged;
    }
    if (change.kind != LineKind::kRemoved) {
      run_start_ = SIZE_MAX;
    } else if (run_start_ == SIZE_MAX) {
      run_start_ = lines_->size();
    }
    lines_->push_back(std::move(change));
  }

 private:
  void TrimLineEnd(std::string* after) const {
    if (after->size() >= line_end_.size() &&
        after->compare(after->size() - line_end_.size(), line_end_.size(), line_end_) == 0) {
      after->resize(after->size() - line_end_.size());
    }
  }

  std::string line_end_;
  std::vector<LineChange>* lines_;
  /// The first of the removed lines just before, if any.
  std::size_t run_start_ = SIZE_MAX;
};

}  // namespace

bool ChangesOfLines(std::string_view head, bool whole, const std::optional<NamedEncoding>& encoding,
                    const Settings& settings, std::size_t limit, LineChanges* changes, Error* err) {
  changes->lines.clear();
  MemorySource source(head);
  // Small blocks: the head is all there is, and the page's memory is small.
  auto reader = std::make_unique<TextLineReader>(64 * 1024);
  reader->Attach(&source);
  Detection detection;
  EncodingChoice choice;
  if (choice.Choose(reader.get(), encoding, &detection, err) != Choice::kChosen) return false;
  changes->encoding = detection.encoding;

  StringSink sink;
  TextLineWriter writer(4096);
  writer.Attach(&sink);
  LineTally tally;
  const auto formatter = std::make_unique<TextFormatter>();
  // Each line before and after in the input's own encoding, whatever the
  // copy's: the view shows what became of the lines, not their bytes.
  Settings in_input_encoding = settings;
  in_input_encoding.output_encoding = OutputEncoding::kSame;
  if (!formatter->Start(reader.get(), detection, in_input_encoding, &writer, &tally, err))
    return false;
  if (!writer.Flush(err)) return false;

  LineLog log(LineEndOf(detection.encoding, settings), &changes->lines);
  std::optional<OpenLine> line;
  for (;;) {
    const LineTally counted = tally;
    const std::size_t written = sink.bytes().size();
    LinePiece piece;
    const ReadStatus status = formatter->Step(&piece, err);
    if (status == ReadStatus::kError) return false;
    if (!writer.Flush(err)) return false;
    if (status != ReadStatus::kPiece) break;  // the end: the head is all read
    if (!piece.continues_line) {
      if (line) {
        log.Close(*line, counted, sink.bytes(), written);
        const std::vector<LineChange>& lines = changes->lines;
        // Enough, once no empty line is left whose fate the next text decides.
        if (lines.size() >= limit && lines.back().kind != LineKind::kRemoved) {
          line.reset();
          break;
        }
      }
      line = OpenLine{counted, written, {}, false};
    }
    line->before.append(reinterpret_cast<const char*>(piece.bytes), piece.size);
    line->ended = piece.ends_line;
  }
  std::vector<LineChange>& lines = changes->lines;
  if (line) {
    log.Close(*line, tally, sink.bytes(), sink.bytes().size());
    // The line the head cuts off, unless it is all there is.
    if (!whole && !line->ended && lines.size() > 1) lines.pop_back();
  }
  if (!whole) {
    while (!lines.empty() && lines.back().kind == LineKind::kRemoved) lines.pop_back();
  }
  if (lines.size() > limit) lines.resize(limit);
  return true;
}
