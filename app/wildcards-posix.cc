/*
 * On POSIX each name stands for itself: appended unchanged, never failing.
 */
#include "app/wildcards.h"

bool ExpandWildcards(const std::string& name, std::vector<std::string>* names, std::string*) {
  names->push_back(name);
  return true;
}
