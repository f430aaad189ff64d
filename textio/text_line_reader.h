#ifndef PARAINDENT_TEXTIO_TEXT_LINE_READER_H_
#define PARAINDENT_TEXTIO_TEXT_LINE_READER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "textio/byte_stream.h"
#include "textio/encoding.h"
#include "textio/error.h"
#include "textio/line_piece.h"
#include "textio/units.h"

/// What the reader has to say. kPiece: a piece is at hand (ReadPiece's
/// answer). kStopped: the visitor of ForEachPiece stopped it. kEnd: the text
/// is all read. kLater: the source has no byte at hand yet
/// (ByteSource::ReadLater); asked again, the reader goes on from where it
/// stopped.
enum class ReadStatus { kPiece, kStopped, kEnd, kError, kLater };

/// How the text ended, as TextLineReader::FinishInput tells it.
struct TextEnd {
  /// The text ended at an end-of-file mark (0x1A, or the unit 001A).
  bool at_mark = false;
  /// Where the mark is: bytes of the input before it.
  std::uint64_t mark_offset = 0;
  /// Bytes of the input after the mark, and whether they are all more marks.
  std::uint64_t bytes_after = 0;
  bool only_marks_after = true;
};

/// Reads a text as line pieces, the way a text-mode stream would: a CR LF
/// pair is one line end, and the first end mark (0x1A) ends the text for
/// good. It works on code units of one byte, or of two in either byte order
/// for UTF-16, where CR, LF and the end mark are units too. Nothing is
/// decoded further, and how the source is cut into reads never shows in the
/// pieces.
class TextLineReader {
 public:
  /// The size of each read from the source. Tests make it tiny so that CR LF
  /// pairs and end marks fall across reads.
  static constexpr std::size_t DefaultReadSize = 256 * 1024;

  /// The most that Head gives: the look-ahead of the encoding's decision on a
  /// source that cannot start again (standard input) is bounded by it, since
  /// whatever it reads must be kept to be formatted. A megabyte is plenty:
  /// real text holds its first kana long before.
  static constexpr std::size_t HeadLimit = (1 << 20) + DetectionWindow + 8;

  explicit TextLineReader(std::size_t read_size = DefaultReadSize);
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  /// Reads `source` from its start, which it must outlive, as a new text.
  void Attach(ByteSource* source);

  /// Before the first piece: the first bytes of the input exactly as they are
  /// in the source (after any Discard), at least `want` of them (HeadLimit at
  /// most) unless `whole` says that is all the input has. False, with `err`
  /// set, when the source could not be read.
  bool Head(std::size_t want, const unsigned char** bytes, std::size_t* size, bool* whole,
            Error* err);
  /// The same, for a source that may say ReadLater: `waiting` says that the
  /// bytes given are fewer than asked (and not the whole input) because the
  /// source has no more at hand yet. Nothing may be decided on them then:
  /// asked again, Head goes on reading where it stopped.
  bool Head(std::size_t want, const unsigned char** bytes, std::size_t* size, bool* whole,
            bool* waiting, Error* err);

  /// Before StartText: passes over the first `size` bytes of the head for
  /// good, so that Head can look further on. They are not formatted: only a
  /// look ahead that then calls Restart may do this.
  void Discard(std::size_t size);

  /// Starts the source again from its first byte, as Attach would; false
  /// where the source cannot (a pipe).
  bool Restart();
  bool CanRestart() const { return source_->CanRewind(); }

  /// Before the first piece, and after any Head: passes over `skip` bytes of
  /// the head (a byte-order mark) and says which encoding's units the text is
  /// cut into from there on, and whether a CR alone ends a line. Without it
  /// the text is read in single bytes, with LF and CR LF line ends.
  void StartText(std::size_t skip, Encoding encoding, bool cr_line_ends = false);

  /// Hands out the next piece: a whole line when it fits, else the next
  /// MaxPieceSize bytes of it (whole units). kEnd when no byte is left;
  /// kError, with `err` set, when the source could not be read; kLater when
  /// it has no byte at hand yet.
  ReadStatus ReadPiece(LinePiece* piece, Error* err);

  /// After the last piece: how the text ended. When it ended at an end mark,
  /// the rest of the input is read and counted, and nothing of it kept: a
  /// program writing into a pipe is never cut off. False, with `err` set,
  /// when the source could not be read.
  bool FinishInput(TextEnd* end, Error* err);

  /// After the last piece, for a source that may say ReadLater: reads and
  /// counts what follows an end mark, as FinishInput does, as far as the
  /// source has bytes at hand: kEnd once the input is all read (FinishInput
  /// then reads nothing more), kLater, or kError with `err` set.
  ReadStatus ReadRest(Error* err);

  /// Hands every piece left to `visit`, in order, in the units of
  /// textio/units.h that StartText was told (ByteUnits, Utf16LeUnits or
  /// Utf16BeUnits), with CR alone a line end when `CrEnds` (as StartText was
  /// told), until `visit` says false. kEnd once every piece was handed out,
  /// kStopped when `visit` stopped it, kError with `err` set, kLater when the
  /// source has no byte at hand yet (called again, it goes on).
  ///
  /// This is the loop every byte of a run passes through. The reader's place
  /// is kept in locals for as long as whole pieces lie in its buffer, and
  /// written back only to read more: `visit` writes through unsigned char,
  /// which may alias anything, and members would be read again for every
  /// line (bench/README.md has the figures).
  template <class Units, bool CrEnds = false, class Visit>
  ReadStatus ForEachPiece(Visit&& visit, Error* err) {
    return ForEachRun(
        [&visit](unsigned char* bytes, std::size_t end, std::size_t stop, Place* place) {
          while (place->begin < stop) {
            LinePiece piece;
            Cut<Units, CrEnds>(bytes, end, place, &piece);
            if (!visit(piece)) return false;
          }
          return true;
        },
        err);
  }

  /// The reader's place, as the loops keep it in locals.
  struct Place {
    std::size_t begin;   // first byte not yet handed out; always on a unit's start
    bool at_line_start;  // the next piece begins a line
  };

  /// What a piece is cut from: LineBufferSize raw bytes always hold a whole
  /// piece (at most MaxPieceSize units, or fewer and a CR LF pair that counts
  /// as one), and one unit more tells whether a CR at its end is followed by
  /// a LF.
  static constexpr std::size_t Window = LineBufferSize + 2;

  /// ForEachPiece for a loop that cuts its pieces itself (the formatter's
  /// one pass, format/line_kernel.h): `run(bytes, end, stop, &place)` is
  /// handed the buffer, which holds text up to `end` and ReadSlack bytes to
  /// spare, and must take every piece that starts before `stop`, each as Cut
  /// would cut it, moving `place` past it; at least Window bytes follow each
  /// such start, or all that is left of the input. It says false to stop
  /// (kStopped), `place` then after the last piece it took.
  template <class Run>
  ReadStatus ForEachRun(Run&& run, Error* err) {
    Place place = Save();
    for (;;) {
      if (end_ - place.begin < Window) {
        // Too little for a whole piece: read more, unless the input is done.
        Restore(place);
        const ReadStatus status = Refill(err);
        if (status != ReadStatus::kPiece) return status;
        place = Save();
      }
      // Whole pieces while a window is at hand, or to the end once the input
      // is done.
      const std::size_t end = end_;
      const std::size_t stop = input_ended_ ? end : end - (Window - 1);
      if (!run(bytes_.get(), end, stop, &place)) {
        Restore(place);
        return ReadStatus::kStopped;
      }
      if (input_ended_) {
        Restore(place);
        return ReadStatus::kEnd;
      }
    }
  }

  /// Cuts the piece that starts at `place->begin` out of `bytes`, which hold
  /// text up to `end`: at least Window bytes of it, or all that is left of the
  /// input.
  template <class Units, bool CrEnds>
  static void Cut(unsigned char* bytes, std::size_t end, Place* place, LinePiece* piece) {
    constexpr std::size_t unit = Units::Size;
    // The most a piece holds, a line end counted as a unit: whole units only.
    constexpr std::size_t max_piece = MaxPieceSize / unit * unit;
    constexpr unsigned char lf = 0x0A, cr = 0x0D;
    const std::size_t begin = place->begin;
    const unsigned char* const raw = bytes + begin;
    const std::size_t available = end - begin;
    const std::size_t whole = available / unit * unit;  // bytes of whole units
    if (unit > 1 && whole == 0) {
      // Half a unit is all that is left of the input: it goes out as it is,
      // like the rest of a line, so it is never indented nor taken for a line.
      *piece = LinePiece{raw, available, false, true};
      place->begin = end;
      return;
    }
    // A line end that starts within `reach` fits in the piece with the text
    // before it: one comparison says so.
    const std::size_t reach = std::min(whole, max_piece);
    std::size_t size;  // bytes of text in the piece
    std::size_t take;  // raw bytes consumed, the line end's included
    bool ends_line;
    if constexpr (!CrEnds) {
      const std::size_t at = FindUnit<Units>(raw, reach, lf);
      if (at < reach) {
        // The LF, and the CR before it, end the line: handed out as one line
        // end, which counts as one unit of the piece.
        size = at >= unit && Units::Is(raw + at - unit, cr) ? at - unit : at;
        take = at + unit;
        ends_line = true;
      } else if (reach == max_piece && whole > max_piece && Units::Is(raw + max_piece, lf) &&
                 Units::Is(raw + max_piece - unit, cr)) {
        // A CR LF pair whose LF is the unit after a full piece: the pair is
        // one unit, so it ends this piece.
        size = max_piece - unit;
        take = max_piece + unit;
        ends_line = true;
      } else {
        // No line end within reach, or no room for it: the line goes on in
        // the next piece. A CR that ends this piece is a lone CR, since the
        // unit after it is no LF.
        size = take = reach;
        ends_line = false;
      }
    } else {
      // A CR ends a line too, and a CR LF pair is one line end. The unit
      // after a CR is always at hand (Window), or the input ends there.
      const std::size_t at = FindEitherUnit<Units>(raw, reach, cr, lf);
      if (at < reach) {
        const bool pair =
            Units::Is(raw + at, cr) && at + 2 * unit <= available && Units::Is(raw + at + unit, lf);
        size = at;
        take = at + (pair ? 2 : 1) * unit;
        ends_line = true;
      } else {
        size = take = reach;
        ends_line = false;
      }
    }
    *piece = LinePiece{raw, size, ends_line, !place->at_line_start};
    place->begin = begin + take;
    place->at_line_start = ends_line;
  }

 private:
  Place Save() const { return Place{begin_, at_line_start_}; }
  void Restore(const Place& place) {
    begin_ = place.begin;
    at_line_start_ = place.at_line_start;
  }

  /// Reads until `want` raw bytes are at hand or the input ends.
  void Fill(std::size_t want);
  /// Fill for the next piece: kPiece when bytes are at hand, kEnd when the
  /// input has none left, kError (with `err` set) when it could not be read,
  /// kLater when the source has too few at hand for a piece yet.
  ReadStatus Refill(Error* err);
  /// Looks for the end mark in what was read since the last look.
  void ScanForEndMark();
  /// Counts `size` raw bytes that follow the end mark into end_after_.
  void CountAfterMark(const unsigned char* bytes, std::size_t size);

  std::size_t read_size_;
  struct Free {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
  };
  /// What was read and not yet handed out, and ReadSlack bytes to spare.
  /// From calloc: fresh pages come zeroed from the system, at no cost, and
  /// the pages of the look-ahead are only touched when it is used.
  std::unique_ptr<unsigned char[], Free> bytes_;
  std::size_t capacity_;        // bytes_ without the slack
  std::size_t begin_ = 0;       // first byte not yet handed out; always on a unit's start
  std::size_t end_ = 0;         // one past the last byte of text read
  std::size_t scanned_ = 0;     // bytes before this were looked at for the end mark
  std::uint64_t consumed_ = 0;  // bytes of the input before bytes_[0]
  Encoding encoding_ = Encoding::kShiftJis;  // whose units the text is cut into
  bool cr_line_ends_ = false;                // a CR alone ends a line
  bool started_ = false;                     // StartText was called, or the first piece read
  bool input_ended_ = false;
  bool waiting_ = false;  // the source said ReadLater: come back for more
  bool at_line_start_ = true;
  TextEnd end_mark_;             // where the end mark was found, and what followed it
  std::size_t after_phase_ = 0;  // of the bytes after the mark: place in a unit
  bool rest_read_ = false;       // ReadRest read the input to its end
  Error read_error_;
  ByteSource* source_ = nullptr;
};

#endif  // PARAINDENT_TEXTIO_TEXT_LINE_READER_H_
