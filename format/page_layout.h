#ifndef PARAINDENT_FORMAT_PAGE_LAYOUT_H_
#define PARAINDENT_FORMAT_PAGE_LAYOUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The page a manuscript is laid out on: `characters` squares a line (a
/// column, written vertically) and `lines` lines a page. The 400-character
/// sheet, 20 × 20, is the default; contests ask for 42 × 34, 40 × 40 and the
/// like.
struct PageLayout {
  static constexpr int Fewest = 10, Most = 60;
  int characters = 20;
  int lines = 20;

  bool operator==(const PageLayout&) const = default;
  bool IsSheet() const { return characters == 20 && lines == 20; }
};

/// The layout written as a setting takes it, `CxL` ("42x34"): C and L from
/// PageLayout::Fewest to Most, written in ASCII digits without a sign or a
/// leading zero, joined by a lowercase ASCII x.
std::optional<PageLayout> ParsePageLayout(std::string_view text);
std::string PageLayoutText(const PageLayout& layout);

/// A length in pages of the layout, as a contest states it: at least `min`,
/// at most `max`, either one left open.
struct PageLength {
  std::optional<std::uint64_t> min;
  std::optional<std::uint64_t> max;

  bool operator==(const PageLength&) const = default;
  bool IsOpen() const { return !min && !max; }
};

/// The length written as a setting takes it: "min-max", "-max", "min-" (or
/// "", no length), in ASCII digits; min no more than max.
std::optional<PageLength> ParsePageLength(std::string_view text);
std::string PageLengthText(const PageLength& length);

/// Where a manuscript of `pages` pages stands against a length.
struct LengthVerdict {
  enum class Kind : std::uint8_t { kNone, kWithin, kOver, kUnder };
  Kind kind = Kind::kNone;
  /// Pages over the most, or under the fewest.
  std::uint64_t by = 0;
};
LengthVerdict JudgeLength(std::uint64_t pages, const PageLength& length);

#endif  // PARAINDENT_FORMAT_PAGE_LAYOUT_H_
