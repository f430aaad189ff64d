/*
 * Reads and writes the page layout and page length settings as text, and judges a page count
 * against a length. Both parsers rest on one number reader that takes plain ASCII decimal digits
 * alone. Each text function writes the very form its parser takes, so a value parsed and written
 * back reads the same. A refused text gives an empty optional, never a partial value.
 */
#include "format/page_layout.h"

#include <charconv>

namespace {

/// A number in ASCII digits alone, without a sign or a leading zero.
std::optional<std::uint64_t> Number(std::string_view text) {
  // Twelve digits at most keep any value well inside 64 bits; a first digit of 0 is refused except
  // for a lone "0", so "042" fails but "0-5" is a length.
  if (text.empty() || text.size() > 12 || text[0] < '1' || text[0] > '9') {
    if (text != "0") return std::nullopt;
  }
  std::uint64_t number = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace

std::optional<PageLayout> ParsePageLayout(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint64_t> characters = Number(text.substr(0, x));
  const std::optional<std::uint64_t> lines = Number(text.substr(x + 1));
  for (const std::optional<std::uint64_t>& n : {characters, lines}) {
    if (!n || *n < PageLayout::Fewest || *n > PageLayout::Most) return std::nullopt;
  }
  return PageLayout{static_cast<int>(*characters), static_cast<int>(*lines)};
}

std::string PageLayoutText(const PageLayout& layout) {
  return std::to_string(layout.characters) + "x" + std::to_string(layout.lines);
}

std::optional<PageLength> ParsePageLength(std::string_view text) {
  if (text.empty()) return PageLength{};
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view low = text.substr(0, dash), high = text.substr(dash + 1);
  if (low.empty() && high.empty()) return std::nullopt;
  PageLength length;
  if (!low.empty()) {
    length.min = Number(low);
    if (!length.min) return std::nullopt;
  }
  if (!high.empty()) {
    length.max = Number(high);
    if (!length.max) return std::nullopt;
  }
  // A range must not run backwards: "120-80" is refused, while "80-80" is taken.
  if (length.min && length.max && *length.min > *length.max) return std::nullopt;
  return length;
}

std::string PageLengthText(const PageLength& length) {
  if (length.IsOpen()) return "";
  return (length.min ? std::to_string(*length.min) : "") + "-" +
         (length.max ? std::to_string(*length.max) : "");
}

LengthVerdict JudgeLength(std::uint64_t pages, const PageLength& length) {
  if (length.IsOpen()) return {};
  // Both bounds are inclusive: with 80-120, 123 pages is over by 3.
  if (length.max && pages > *length.max) return {LengthVerdict::Kind::kOver, pages - *length.max};
  if (length.min && pages < *length.min) return {LengthVerdict::Kind::kUnder, *length.min - pages};
  return {LengthVerdict::Kind::kWithin, 0};
}
