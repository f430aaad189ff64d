#ifndef PARAINDENT_FORMAT_MANUSCRIPT_RULES_H_
#define PARAINDENT_FORMAT_MANUSCRIPT_RULES_H_

#include <string>
#include <string_view>

#include "format/settings.h"

// The manuscript rules a writer may turn on, each off by default: applied to
// a line's characters as they stream past, in constant memory, before the
// paragraph rules see the line. Ruby, annotations and addresses are never
// touched.

class ManuscriptRules {
 public:
  explicit ManuscriptRules(const Settings& settings);

  /// Whether any rule is on; when none is, the text is never handed here.
  bool active() const { return active_; }

  /// The next characters of the current line, in order, with no line end
  /// among them. Appends to `out` what is settled, and may hold back a
  /// bounded run whose fate the characters after it decide.
  void Feed(std::u32string_view characters, std::u32string* out);

  /// The line ended (its line end is not fed) or the text did: appends what
  /// was held back, and starts a new line.
  void EndLine(std::u32string* out);

 private:
  bool active_ = false;
};

#endif  // PARAINDENT_FORMAT_MANUSCRIPT_RULES_H_
