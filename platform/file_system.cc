#include "platform/file_system.h"

#include <cstdio>

bool CreateTempFile(const Folder& folder, FileHandle* file, std::string* temp_name,
                    Error* err) {
  // Later calls in the same process go on where the last one stopped.
  static std::uint64_t counter = 0;
  const std::uint64_t seed = TempNameSeed();
  constexpr int Attempts = 100;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    // A dot first, so that listings pass over it; the process number, so that
    // a leftover can be traced to its run; and a part that is hard to guess.
    char name[64];
    std::snprintf(name, sizeof name, ".paraindent-%llu-%06llx.tmp",
                  static_cast<unsigned long long>(ProcessNumber()),
                  static_cast<unsigned long long>((seed + counter++ * 7919) & 0xffffff));
    bool taken = false;
    if (CreateNewFile(folder, name, file, &taken, err)) {
      *temp_name = name;
      return true;
    }
    if (!taken) return false;
  }
  *err = Error{Fault::kNoTemporaryName};
  return false;
}
