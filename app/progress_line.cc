#include "app/progress_line.h"

#include <cstdio>

#include "messages/messages.h"
#include "platform/console.h"

namespace {

/// A second before the line first shows, a quarter between two drawings.
constexpr std::chrono::milliseconds FirstAfter{1000};
constexpr std::chrono::milliseconds Between{250};

/// The columns a line of UTF-8 takes on a terminal: the Japanese line's
/// characters of three bytes take two, the rest one.
std::size_t Columns(const std::string& text) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    columns += length >= 3 ? 2 : 1;
    at += length;
  }
  return columns;
}

std::string MiB(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", bytes / (1024.0 * 1024.0));
  return text;
}

}  // namespace

ProgressLine::ProgressLine(bool shown, std::size_t files_found)
    : shown_(shown), files_found_(files_found), start_(Clock::now()), drawn_at_(start_) {}

std::string ProgressLine::Line(std::size_t files_done, std::size_t files_found,
                               std::uint64_t bytes_written, double seconds) {
  return Say(Text::kProgress,
             {std::to_string(files_done), std::to_string(files_found),
              MiB(static_cast<double>(bytes_written)),
              MiB(seconds > 0 ? static_cast<double>(bytes_written) / seconds : 0)});
}

void ProgressLine::Update(std::size_t files_done, std::uint64_t bytes_written) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < FirstAfter || now - drawn_at_ < Between) return;
  drawn_at_ = now;
  const std::string line = Line(files_done, files_found_, bytes_written,
                                std::chrono::duration<double>(now - start_).count());
  const std::size_t columns = Columns(line);
  // Drawn over the last one from its start; what the last one had beyond
  // this one's end is blanked.
  // (Appended piece by piece: GCC 12 warns wrongly of a '"\r" + string'.)
  std::string text(1, '\r');
  text += line;
  if (columns < columns_) {
    text.append(columns_ - columns, ' ');
    text += '\r';
    text += line;
  }
  WriteError(text);
  columns_ = columns;
}

void ProgressLine::Clear() {
  if (columns_ == 0) return;
  std::string text(1, '\r');
  text.append(columns_, ' ');
  text += '\r';
  WriteError(text);
  columns_ = 0;
}
