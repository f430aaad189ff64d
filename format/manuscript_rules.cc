#include "format/manuscript_rules.h"

ManuscriptRules::ManuscriptRules(const Settings&) {}

void ManuscriptRules::Feed(std::u32string_view characters, std::u32string* out) {
  out->append(characters);
}

void ManuscriptRules::EndLine(std::u32string*) {}
