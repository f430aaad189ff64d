#ifndef PARAINDENT_APP_PROGRESS_LINE_H_
#define PARAINDENT_APP_PROGRESS_LINE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

/// The one line a long run keeps redrawn on standard error: files done of
/// files found, the bytes written and their rate. It shows only when asked
/// for (standard error a terminal, no -q), once the run has gone on for a
/// second, and is redrawn at most four times a second. Whatever else goes
/// to standard error clears it first (Clear), and the run's end too.
class ProgressLine {
 public:
  /// `shown`: whether the line may be drawn at all; `files_found`: the run's files.
  ProgressLine(bool shown, std::size_t files_found);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  /// Draws the line anew, if it is due.
  void Update(std::size_t files_done, std::uint64_t bytes_written);
  /// Takes the line away, when it is drawn.
  void Clear();

  /// The line's text for the figures given, `seconds` into the run.
  static std::string Line(std::size_t files_done, std::size_t files_found,
                          std::uint64_t bytes_written, double seconds);

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  std::size_t files_found_;
  Clock::time_point start_;
  Clock::time_point drawn_at_;
  /// The columns the line drawn takes; 0 when none is drawn.
  std::size_t columns_ = 0;
};

#endif  // PARAINDENT_APP_PROGRESS_LINE_H_
