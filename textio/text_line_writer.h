#ifndef PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_
#define PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_

#include <cstddef>
#include <cstring>
#include <memory>

#include "textio/byte_stream.h"
#include "textio/encoding.h"
#include "textio/error.h"
#include "textio/line_piece.h"

/// Writes text with CR LF line ends (or LF, where asked), through a buffer of
/// its own, to a sink.
/// The first failure sticks: later bytes are dropped and Flush reports it.
class TextLineWriter {
 public:
  static constexpr std::size_t DefaultBufferSize = 256 * 1024;

  explicit TextLineWriter(std::size_t buffer_size = DefaultBufferSize);
  TextLineWriter(const TextLineWriter&) = delete;
  TextLineWriter& operator=(const TextLineWriter&) = delete;

  /// Writes to `sink`, which it must outlive, from here on, as a new text.
  void Attach(ByteSink* sink);

  /// Appends the bytes as they are, with no translation: for bytes that hold
  /// no line end, such as a byte-order mark.
  void WriteVerbatim(const unsigned char* bytes, std::size_t size) {
    if (capacity_ - used_ >= size) {
      std::memcpy(buffer_.get() + used_, bytes, size);
      used_ += size;
      return;
    }
    Append(bytes, size);
  }

  // WritePiece says whether every write so far succeeded. Only a write to
  // the sink can fail, so when the bytes fit in the buffer it says true at
  // once, and a caller's check of it costs nothing.

  /// A line piece as the reader hands it out, in the units of
  /// textio/units.h, after the first `indent_size` bytes of `indent` (0 for
  /// none), and its line end, if it has one, as the units CR LF (LF alone
  /// when not `CrLf`). Every byte of a run passes here, so it must stay
  /// cheap: one check for room, whole-block copies, and no branch for the
  /// indent. True when every write so far succeeded: only a write to the sink
  /// can fail, so when the bytes fit in the buffer it says true at once, and
  /// a caller's check of it costs nothing. Always inlined: among the loops
  /// made for each setting the compiler would otherwise make it a call, at a
  /// third of a run's cost.
  template <class Units, bool CrLf = true>
  [[gnu::always_inline]] bool WritePiece(const LinePiece& piece,
                                         const unsigned char (&indent)[MaxCharacterSize] = {},
                                         std::size_t indent_size = 0) {
    constexpr std::size_t unit = Units::Size;
    static_assert(MaxCharacterSize <= ReadSlack);
    const unsigned char* const bytes = piece.bytes;
    const std::size_t size = piece.size;
    const bool ends_line = piece.ends_line;
    // Locals, not members, across the stores: a store through unsigned char
    // may alias anything and would make the compiler load the members again.
    unsigned char* const out = buffer_.get();
    std::size_t used = used_;
    constexpr std::size_t line_end = CrLf ? 2 * unit : unit;
    if (used + size < piece_room_) {
      // The whole array, and indent_size bytes of it counted.
      std::memcpy(out + used, indent, MaxCharacterSize);
      used += indent_size;
      if (size <= ShortLine) {
        CopyShortLine(out + used, bytes);  // both sides have ReadSlack to spare
      } else {
        std::memcpy(out + used, bytes, size);
      }
      // The line end is stored whether or not the piece has one, and
      // counted only when it has: there is room for it either way, and a
      // branch here would cost more than the stores.
      if constexpr (CrLf) {
        Units::Put(out + used + size, 0x0D);
        Units::Put(out + used + size + unit, 0x0A);
      } else {
        Units::Put(out + used + size, 0x0A);
      }
      used_ = used + size + ends_line * line_end;
      return true;
    }
    Append(indent, indent_size);
    Append(bytes, size);
    if (ends_line) {
      unsigned char end[2 * unit];
      if constexpr (CrLf) Units::Put(end, 0x0D);
      Units::Put(end + line_end - unit, 0x0A);
      Append(end, line_end);
    }
    return ok();
  }

  // For a loop that stores its bytes straight into the buffer (the
  // formatter's one pass, format/line_kernel.h): it takes the buffer and
  // what is used of it, keeps the count in a local while it stores, and
  // gives the count back. It may store up to ReadSlack bytes past the
  // buffer's Capacity, in the slack, where nothing it stores is kept.

  /// The buffer: Capacity bytes and ReadSlack to spare.
  unsigned char* Buffer() { return buffer_.get(); }
  std::size_t Capacity() const { return capacity_; }
  std::size_t Used() const { return used_; }
  void SetUsed(std::size_t used) { used_ = used; }
  /// Writes out what the buffer holds, so that all of it is free again:
  /// false once a write has failed.
  bool Drain() {
    WriteOut();
    return ok();
  }

  /// False once a write has failed.
  bool ok() const { return error_.fault == Fault::kNone; }

  /// Writes out what the buffer holds. False, with `err` set, when any write
  /// so far failed.
  bool Flush(Error* err);

 private:
  void Append(const unsigned char* bytes, std::size_t size);
  void WriteOut();
  /// Hands bytes to the sink; a failure sticks.
  void Send(const unsigned char* bytes, std::size_t size);

  /// What is not yet written out, and ReadSlack bytes to spare for the
  /// whole-block copies.
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t capacity_;  // buffer_ without the slack
  /// A piece's text of `size` bytes fits with an indent and a line end, of
  /// any encoding, while `used_ + size` is below this; 0 when even an empty
  /// one might not. One comparison, where the sizes added up cost three.
  std::size_t piece_room_;
  std::size_t used_ = 0;
  ByteSink* sink_ = nullptr;
  Error error_;
};

#endif  // PARAINDENT_TEXTIO_TEXT_LINE_WRITER_H_
