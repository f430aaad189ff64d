#include "textio/file_system.h"

#include <emscripten.h>

#include "web/page_io.h"

// The file services for the page. Only reading the input and writing the
// output mean anything here; a page has no folders, so everything that would
// name a file fails with a plain message and no run ever asks for it.

namespace {

constexpr char kNoFiles[] = "a web page cannot open files by name";

// Copies up to `size` bytes of the run's input, from where the last read
// stopped, into the memory at `bytes`; the count copied, 0 at the end.
EM_JS(int, ReadPageInput, (void* bytes, int size), {
  const run = Module.paraindentRun;
  const count = Math.min(size, run.input.length - run.position);
  HEAPU8.set(run.input.subarray(run.position, run.position + count), bytes);
  run.position += count;
  return count;
});

// Keeps a copy of `size` bytes of output: the memory at `bytes` is the
// writer's buffer and is used again for the next block.
EM_JS(void, WritePageOutput, (const void* bytes, int size), {
  Module.paraindentRun.output.push(HEAPU8.slice(bytes, bytes + size));
});

}  // namespace

bool OpenInputFile(const std::string&, FileHandle*, FileIdentity*, std::uint32_t*,
                   std::string* err) {
  *err = kNoFiles;
  return false;
}

bool EntryIdentity(const std::string&, FileIdentity*) { return false; }

bool OpenFileIdentity(FileHandle, FileIdentity*) { return false; }

bool CreateOutputFile(const std::string&, FileHandle*, std::string* err) {
  *err = kNoFiles;
  return false;
}

std::int64_t ReadFileBytes(FileHandle file, void* bytes, std::size_t size, std::string* err) {
  if (file != kPageInput) {
    *err = kNoFiles;
    return -1;
  }
  return ReadPageInput(bytes, static_cast<int>(size));
}

bool WriteFileBytes(FileHandle file, const void* bytes, std::size_t size, std::string* err) {
  if (file != kPageOutput) {
    *err = kNoFiles;
    return false;
  }
  WritePageOutput(bytes, static_cast<int>(size));
  return true;
}

// The output goes to JavaScript, whose blob is made when the run ends.
bool SyncFile(FileHandle, std::string*) { return true; }

bool CloseFile(FileHandle, std::string*) { return true; }

bool MakeDirectory(const std::string&, bool*, std::string* err) {
  *err = kNoFiles;
  return false;
}

bool OpenFolder(const std::string&, Folder*, std::string* err) {
  *err = kNoFiles;
  return false;
}

void CloseFolder(Folder*) {}

bool LookAtEntry(const Folder&, const std::string&, Entry*, std::string* err) {
  *err = kNoFiles;
  return false;
}

bool CreateTempFile(const Folder&, FileHandle*, std::string*, std::string* err) {
  *err = kNoFiles;
  return false;
}

bool CopyAttributes(FileHandle, const Entry&, std::string* err) {
  *err = kNoFiles;
  return false;
}

bool GiveNewPermissions(FileHandle, std::uint32_t, std::string* err) {
  *err = kNoFiles;
  return false;
}

bool MoveTempOver(const Folder&, FileHandle, const std::string&, const std::string&,
                  std::string* err) {
  *err = kNoFiles;
  return false;
}

void RemoveTemp(const Folder&, FileHandle, const std::string&) {}

bool CreateNewFile(const Folder&, const std::string&, FileHandle*, bool*, std::string* err) {
  *err = kNoFiles;
  return false;
}

std::uint64_t ProcessNumber() { return 0; }
std::uint64_t TempNameSeed() { return 0; }
