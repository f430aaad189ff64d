#include "tests/reference_format.h"

std::string ReferenceFormat(const std::string& input) {
  // The text ends at the first 0x1A.
  std::string text = input.substr(0, input.find('\x1A'));

  // CR LF is one line end; any other CR is text.
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }

  std::string out;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t lf = lines.find('\n', start);
    std::size_t end = lf == std::string::npos ? lines.size() : lf;
    std::string line = lines.substr(start, end - start);
    bool has_end = lf != std::string::npos;
    start = has_end ? lf + 1 : lines.size();
    if (line.empty()) continue;  // an empty line goes
    std::string head = line.substr(0, 2);
    bool opens_with_mark =
        head == "\x81\x40" || head == "\x81\x75" || head == "\x81\x69" || head == "\x81\x77";
    if (!opens_with_mark) out += "\x81\x40";
    out += line;
    if (has_end) out += "\r\n";
  }
  return out;
}
