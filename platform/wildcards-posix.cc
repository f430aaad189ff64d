/*
 * Appends the name unchanged and always succeeds, leaving err untouched.
 */
#include "platform/wildcards.h"

bool ExpandWildcards(const std::string& name, std::vector<std::string>* names, Error*) {
  names->push_back(name);
  return true;
}
