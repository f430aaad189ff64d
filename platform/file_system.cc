#include "platform/file_system.h"

#include <cstdio>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr char TempPrefix[] = ".paraindent-";
constexpr char TempSuffix[] = ".tmp";
// The widest each part of a temporary name may be, in hexadecimal digits.
constexpr std::size_t ProcessDigits = 8, StartedDigits = 12, RandomDigits = 6;
static_assert(TempStartedMask == (std::uint64_t{1} << (4 * StartedDigits)) - 1);
// The prefix, host and boot (8 digits each), the process, the start, the
// random part, three dashes, the suffix and the NUL.
static_assert(sizeof TempPrefix - 1 + 16 + ProcessDigits + StartedDigits + RandomDigits + 3 +
                      sizeof TempSuffix <=
                  TempNameSize,
              "the longest temporary name must fit the interrupt handler's buffer");

/// The value of `digits`, all hexadecimal and at most `most` of them.
bool ReadHex(std::string_view digits, std::size_t most, std::uint64_t* value) {
  if (digits.empty() || digits.size() > most) return false;
  *value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return false;
    *value = *value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

}  // namespace

std::string TempName(const TempMaker& maker, std::uint32_t random) {
  // A dot first, so that listings pass over it; then who made it, so that a
  // later run can tell a leftover from a file being written.
  char name[TempNameSize];
  std::snprintf(name, sizeof name, "%s%08x%08x-%llx-%llx-%06x%s", TempPrefix,
                static_cast<unsigned>(maker.host), static_cast<unsigned>(maker.boot),
                static_cast<unsigned long long>(maker.process & 0xffffffff),
                static_cast<unsigned long long>(maker.started & TempStartedMask),
                static_cast<unsigned>(random & 0xffffff), TempSuffix);
  return name;
}

bool ReadTempName(const std::string& name, TempMaker* maker) {
  std::string_view rest = name;
  const std::string_view prefix = TempPrefix, suffix = TempSuffix;
  if (rest.size() < prefix.size() + suffix.size() || rest.substr(0, prefix.size()) != prefix ||
      rest.substr(rest.size() - suffix.size()) != suffix) {
    return false;
  }
  rest = rest.substr(prefix.size(), rest.size() - prefix.size() - suffix.size());
  std::string_view parts[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t dash = i < 3 ? rest.find('-') : rest.size();
    if (dash == std::string_view::npos) return false;
    parts[i] = rest.substr(0, dash);
    rest = rest.substr(i < 3 ? dash + 1 : dash);
  }
  std::uint64_t host_and_boot, process, started, random;
  if (parts[0].size() != 16 || !ReadHex(parts[0], 16, &host_and_boot) ||
      !ReadHex(parts[1], ProcessDigits, &process) || !ReadHex(parts[2], StartedDigits, &started) ||
      parts[3].size() != RandomDigits || !ReadHex(parts[3], RandomDigits, &random)) {
    return false;
  }
  maker->host = static_cast<std::uint32_t>(host_and_boot >> 32);
  maker->boot = static_cast<std::uint32_t>(host_and_boot);
  maker->process = process;
  maker->started = started;
  return true;
}

std::uint32_t NameDigest(std::string_view text) {
  // FNV-1a: short, and the same on every platform.
  std::uint32_t hash = 2166136261u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

bool FirstLookThisRun(const Folder& folder) {
  // A run over many files in one folder lists it once, whichever of its
  // jobs comes first.
  static std::mutex lock;
  static std::vector<FileIdentity> done;
  FileIdentity identity;
  if (!FolderIdentity(folder, &identity)) return false;
  const std::lock_guard<std::mutex> held(lock);
  for (const FileIdentity& seen : done) {
    if (seen == identity) return false;
  }
  done.push_back(identity);
  return true;
}

bool CreateNamedTemp(const Folder& folder, FileHandle* file, std::string* temp_name, Error* err) {
  // Later calls in the same process go on where the last one stopped.
  static std::atomic<std::uint64_t> counter = 0;
  const std::uint64_t seed = TempNameSeed();
  const TempMaker maker = ThisRun();
  constexpr int Attempts = 100;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    const std::string name = TempName(maker, static_cast<std::uint32_t>(seed + counter++ * 7919));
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
