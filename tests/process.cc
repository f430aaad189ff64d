/*
 * Gives the variables every run's environment sets: the defaults first, then the caller's own.
 */
#include "tests/process.h"

#include "tests/scratch_dir.h"

std::vector<std::pair<std::string, std::string>> ProgramEnvironment(const RunOptions& options) {
  // Made once, left empty, removed when the tests end.
  static const ScratchDir home;
  std::vector<std::pair<std::string, std::string>> variables = {
      {"HOME", home.path().string()},
      {"XDG_CONFIG_HOME", (home.path() / "config").string()},
      {"APPDATA", (home.path() / "AppData").string()},
      {"LANG", options.language},
      {"LC_ALL", options.language},
  };
  for (const auto& variable : options.environment) {
    // A caller's variable replaces a default of the same name, and a later one an earlier, so each
    // name appears once.
    std::erase_if(variables, [&](const auto& given) { return given.first == variable.first; });
    variables.push_back(variable);
  }
  return variables;
}
