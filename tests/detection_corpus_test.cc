// The detection against `nkf --guess` on real Japanese text that no one here
// wrote: the documentation Debian ships in Japanese (debian-reference-ja,
// maint-guide-ja, manpages-ja), every file of it that holds a byte of 0x80 or
// more (decompressed), converted as `iconv -c` converts (the same library)
// to Shift_JIS (CP932), EUC-JP (eucJP-ms), UTF-8, UTF-8 with a byte-order
// mark and UTF-16 in both orders, with and without a mark. Each file must be
// detected as what it is, or else be judged weak (the program then warns and
// names --encoding), and formatted to the bytes the plain reference
// formatter writes; the pictures and PDFs among them must be found not text.
// A text that iconv -c leaves all ASCII is read as Shift_JIS with a warning.
// Named as what it is, no file is said to read as another; named as another
// (EUC-JP for Shift_JIS, Shift_JIS for the others, the other byte order for
// UTF-16), every file not judged weak is said to read as what it is ("said").
//
// What it showed (Debian 12: debian-reference-ja 2.100, maint-guide-ja
// 1.2.53, manpages-ja 0.5.0.0.20221215, nkf 2.1.5; 957 texts, links to other
// files left out, and 10 pictures and PDFs):
//
//   made as                   files  detected  weak  said  nkf agrees  nkf says otherwise
//   Shift_JIS (CP932)           954       954     0   954         954
//   EUC-JP (eucJP-ms)           957       953     4   953         956  Shift_JIS 1
//   UTF-8                       957       954     3   954         954  EUC-JP 2, Shift_JIS 1
//   UTF-8 with a mark           957       957     0               957
//   UTF-16 LE without a mark    957       957     0   957           0  BINARY 954, EUC-JP 2, CP932
//   1 UTF-16 BE without a mark    957       957     0   957           0  BINARY 955, EUC-JP 2
//   UTF-16 LE, BE with a mark   957       957     0               957
//   not text                     10        10                      10
//   all ASCII in Shift_JIS        3  (Shift_JIS, with the warning)
//
// Every file not detected is judged weak: the 3 whose only letters beyond
// ASCII are Latin (é, ř: UTF-8 of two bytes, which is not evidence enough,
// and JIS X 0212 in EUC-JP; in Shift_JIS iconv -c drops them and nothing is
// left to detect), and one English changelog whose only Japanese, 肖盛文 in
// EUC-JP, reads in Shift_JIS as the halfwidth katakana ｾﾞﾀｹﾊｸ just as well.
// Where nkf cannot tell (UTF-16 without a mark, the Latin letters), the
// tables of textio/detection_test.cc decide. Every file is taken whole
// (there is no sampling): about 12 seconds in a release build.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "format/format_text.h"
#include "format/text_run.h"
#include "tests/reference_format.h"
#include "tests/scratch_dir.h"
#include "textio/byte_stream.h"
#include "textio/choose_encoding.h"
#include "textio/detection.h"
#include "textio/encoding.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const Packages[] = {"debian-reference-ja", "maint-guide-ja", "manpages-ja"};

/// What a file was made as, and what it was taken for.
enum class Kind {
  kShiftJis,
  kEucJp,
  kUtf8,
  kUtf8Mark,
  kUtf16Le,
  kUtf16Be,
  kUtf16LeMark,
  kUtf16BeMark,
  kNotText,
  kOther,  // anything else nkf may say
};

const char* Name(Kind kind) {
  switch (kind) {
    case Kind::kShiftJis:
      return "Shift_JIS";
    case Kind::kEucJp:
      return "EUC-JP";
    case Kind::kUtf8:
      return "UTF-8";
    case Kind::kUtf8Mark:
      return "UTF-8 with a mark";
    case Kind::kUtf16Le:
      return "UTF-16 LE";
    case Kind::kUtf16Be:
      return "UTF-16 BE";
    case Kind::kUtf16LeMark:
      return "UTF-16 LE with a mark";
    case Kind::kUtf16BeMark:
      return "UTF-16 BE with a mark";
    case Kind::kNotText:
      return "not text";
    case Kind::kOther:
      return "other";
  }
  return "?";
}

/// Whether `program` is a file that can be run, found on PATH.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

/// Runs a command (no shell: the arguments are passed as they are) and
/// returns what it printed on standard output; fails the test if it fails.
std::string RunCommand(const std::vector<std::string>& arguments) {
  std::FILE* out = std::tmpfile();
  EXPECT_NE(out, nullptr);
  if (out == nullptr) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  std::string text;
  int status = 0;
  if (failed == 0 && waitpid(pid, &status, 0) == pid) {
    std::rewind(out);
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, out)) > 0) text.append(chunk, got);
  }
  std::fclose(out);
  EXPECT_TRUE(failed == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << arguments[0] << " failed";
  return text;
}

/// `utf8` in another encoding, as `iconv -c` makes it: a character with no
/// form there is left out.
std::string Convert(const std::string& utf8, const char* encoding) {
  iconv_t converter = iconv_open(encoding, "UTF-8");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "iconv has no " << encoding;
  if (converter == reinterpret_cast<iconv_t>(-1)) return "";
  std::string result(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out = result.data();
  std::size_t out_left = result.size();
  while (in_left > 0) {
    if (iconv(converter, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1)) break;
    if (errno == EILSEQ) {  // no form there: skip the character
      const unsigned char lead = static_cast<unsigned char>(*in);
      const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::size_t skip = std::min(length, in_left);
      in += skip;
      in_left -= skip;
    } else if (errno == E2BIG) {
      const std::size_t used = result.size() - out_left;
      result.resize(result.size() * 2);
      out = result.data() + used;
      out_left = result.size() - used;
    } else {
      break;  // a character cut by the end
    }
  }
  iconv_close(converter);
  result.resize(result.size() - out_left);
  return result;
}

/// The whole decision, as the program makes it (ChooseEncoding, on the text
/// in memory as on a file): a byte-order mark, then the NUL bytes, then the
/// window from the first byte of 0x80 or more.
struct Detected {
  Kind kind;
  bool weak = false;
  bool ascii_only = false;  // Shift_JIS for want of anything to tell it by
};

Detected Detect(const std::string& text) {
  MemorySource source(text);
  TextLineReader reader;
  reader.Attach(&source);
  Detection detection;
  Error err;
  if (!ChooseEncoding(&reader, {}, &detection, &err)) {
    return {err.fault == Fault::kNotText ? Kind::kNotText : Kind::kOther};
  }
  if (detection.bom_size > 0) {
    switch (detection.encoding) {
      case Encoding::kUtf8:
        return {Kind::kUtf8Mark};
      case Encoding::kUtf16Le:
        return {Kind::kUtf16LeMark};
      case Encoding::kUtf16Be:
        return {Kind::kUtf16BeMark};
      default:
        return {Kind::kOther};
    }
  }
  switch (detection.encoding) {
    case Encoding::kUtf16Le:
      return {Kind::kUtf16Le};
    case Encoding::kUtf16Be:
      return {Kind::kUtf16Be};
    case Encoding::kUtf8:
      return {Kind::kUtf8, detection.guessed};
    case Encoding::kEucJp:
      return {Kind::kEucJp, detection.guessed};
    case Encoding::kShiftJis:
      return {Kind::kShiftJis, detection.guessed, detection.ascii_only};
  }
  return {Kind::kOther};
}

/// For a file with no mark: the encoding it is in, and one it is not in (the
/// other byte order, for UTF-16: a byte encoding named would refuse its NULs).
struct Names {
  Encoding right, wrong;
};

std::optional<Names> NamesOf(Kind kind) {
  switch (kind) {
    case Kind::kShiftJis:
      return Names{Encoding::kShiftJis, Encoding::kEucJp};
    case Kind::kEucJp:
      return Names{Encoding::kEucJp, Encoding::kShiftJis};
    case Kind::kUtf8:
      return Names{Encoding::kUtf8, Encoding::kShiftJis};
    case Kind::kUtf16Le:
      return Names{Encoding::kUtf16Le, Encoding::kUtf16Be};
    case Kind::kUtf16Be:
      return Names{Encoding::kUtf16Be, Encoding::kUtf16Le};
    default:
      return {};
  }
}

/// What the program tells of `text` when `named` is named: the encoding the
/// text reads as instead, or nothing.
std::optional<Encoding> ReadsAsWhenNamed(const std::string& text, Encoding named) {
  MemorySource source(text);
  TextLineReader reader;
  reader.Attach(&source);
  Detection detection;
  Error err;
  EXPECT_TRUE(ChooseEncoding(&reader, NamedEncoding{named}, &detection, &err));
  return detection.reads_as;
}

/// The program's copy of `bytes`, made in memory as it makes it of a file:
/// empty when it refuses them.
std::string FormatInMemory(const std::string& bytes) {
  MemorySource source(bytes);
  StringSink sink;
  TextLineReader reader;
  TextLineWriter writer;
  reader.Attach(&source);
  writer.Attach(&sink);
  Detection detection;
  Error err;
  if (!ChooseEncoding(&reader, {}, &detection, &err)) return "";
  TextEnd end;
  EXPECT_TRUE(FormatText(&reader, detection, Settings{}, &writer, nullptr, &err) &&
              reader.FinishInput(&end, &err) && writer.Flush(&err));
  return sink.bytes();
}

/// What nkf --guess names: "name: guess (LF)" a line.
Kind NkfKind(std::string guess) {
  for (const char* line_ends : {" (LF)", " (CRLF)", " (CR)", " (MIXED NL)"}) {
    const std::string tail = line_ends;
    if (guess.size() > tail.size() &&
        guess.compare(guess.size() - tail.size(), tail.size(), tail) == 0) {
      guess.resize(guess.size() - tail.size());
    }
  }
  static const std::map<std::string, Kind> Guesses = {
      {"Shift_JIS", Kind::kShiftJis},
      {"CP932", Kind::kShiftJis},
      {"EUC-JP", Kind::kEucJp},
      {"EUCJP-MS", Kind::kEucJp},
      {"CP51932", Kind::kEucJp},
      {"UTF-8", Kind::kUtf8},
      {"UTF-8 (BOM)", Kind::kUtf8Mark},
      {"UTF-16 LE (BOM)", Kind::kUtf16LeMark},
      {"UTF-16 BE (BOM)", Kind::kUtf16BeMark},
      {"UTF-16 (BOM)", Kind::kUtf16BeMark},
      {"BINARY", Kind::kNotText},
  };
  const auto found = Guesses.find(guess);
  return found == Guesses.end() ? Kind::kOther : found->second;
}

bool HoldsHighBytes(const std::string& bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

/// One kind of file: how many, and how the two judges did.
struct Tally {
  int files = 0, detected = 0, weak = 0, nkf_agrees = 0;
  int named_wrong_said = 0;  // named as another encoding, and said to read as its own
  std::map<std::string, int> nkf_says;
  std::vector<std::string> missed;  // each with what it was taken for
};

struct Source {
  std::string name;   // the package's file
  std::string bytes;  // decompressed
};

/// The packages' files, decompressed, that hold a byte of 0x80 or more: the
/// texts (in UTF-8, every one) and the rest. Empty, with `missing` saying
/// what is missing, where the packages or the programs are not installed.
void LoadDocumentation(std::vector<Source>* texts, std::vector<Source>* not_text,
                       std::string* missing) {
  std::vector<fs::path> sources;
  for (const char* package : Packages) {
    std::ifstream list(std::string("/var/lib/dpkg/info/") + package + ".list");
    if (!list) {
      *missing = std::string("needs the Debian package ") + package + " (.ci/run installs it)";
      return;
    }
    std::string line;
    while (std::getline(list, line)) {
      std::error_code error;
      if (fs::symlink_status(line, error).type() == fs::file_type::regular) sources.push_back(line);
    }
  }
  for (const char* program : {"nkf", "gzip"}) {
    if (!OnPath(program)) {
      *missing = std::string("needs ") + program + " (.ci/run installs it)";
      return;
    }
  }

  // The sources, decompressed in one run of gzip, named by number: the
  // names that nkf prints back are then plain.
  ScratchDir scratch;
  std::vector<std::string> gzip = {"gzip", "-d", "-f", "--"};
  std::vector<std::string> copies;
  for (const fs::path& source : sources) {
    const std::string name = scratch / std::to_string(copies.size());
    const bool compressed = source.extension() == ".gz";
    fs::copy_file(source, compressed ? name + ".gz" : name);
    if (compressed) gzip.push_back(name + ".gz");
    copies.push_back(name);
  }
  if (gzip.size() > 4) RunCommand(gzip);

  for (std::size_t i = 0; i < copies.size(); ++i) {
    std::string bytes = ReadBytesFromFile(copies[i]);
    fs::remove(copies[i]);
    if (!HoldsHighBytes(bytes)) continue;
    auto& into = bytes.find('\0') != std::string::npos ? *not_text : *texts;
    into.push_back({sources[i].string(), std::move(bytes)});
  }
  if (texts->size() < 500) {
    *missing = "only " + std::to_string(texts->size()) + " of the packages' texts are on the disk" +
               " (does a dpkg path-exclude leave them out?)";
    texts->clear();
  }
}

TEST(DetectionCorpus, AgreesWithNkfOnDebiansJapaneseDocumentation) {
  std::vector<Source> texts;  // in UTF-8, every one
  std::vector<Source> not_text;
  std::string missing;
  LoadDocumentation(&texts, &not_text, &missing);
  if (texts.empty()) GTEST_SKIP() << missing;
  ScratchDir scratch;

  struct Version {
    Kind kind;
    std::string (*make)(const std::string& utf8);
  };
  const Version versions[] = {
      {Kind::kShiftJis, [](const std::string& t) { return Convert(t, "CP932"); }},
      {Kind::kEucJp, [](const std::string& t) { return Convert(t, "EUC-JP-MS"); }},
      {Kind::kUtf8, [](const std::string& t) { return t; }},
      {Kind::kUtf8Mark, [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
      {Kind::kUtf16Le, [](const std::string& t) { return Convert(t, "UTF-16LE"); }},
      {Kind::kUtf16Be, [](const std::string& t) { return Convert(t, "UTF-16BE"); }},
      {Kind::kUtf16LeMark,
       [](const std::string& t) { return "\xFF\xFE" + Convert(t, "UTF-16LE"); }},
      {Kind::kUtf16BeMark,
       [](const std::string& t) { return "\xFE\xFF" + Convert(t, "UTF-16BE"); }},
  };
  std::map<Kind, Tally> tallies;
  const auto judge = [&](Kind kind, const std::vector<Source>& files) {
    // nkf in one run over all the files of one kind.
    std::vector<std::string> nkf = {"nkf", "--guess"};
    for (std::size_t i = 0; i < files.size(); ++i) {
      nkf.push_back(scratch / (std::to_string(i) + ".txt"));
      WriteBytesToFile(nkf.back(), files[i].bytes);
    }
    std::stringstream guesses(RunCommand(nkf));
    Tally& tally = tallies[kind];
    std::string line;
    for (std::size_t i = 0; i < files.size(); ++i) {
      ASSERT_TRUE(std::getline(guesses, line)) << "nkf said nothing of " << nkf[i + 2];
      ASSERT_EQ(line.compare(0, nkf[i + 2].size() + 2, nkf[i + 2] + ": "), 0) << line;
      const std::string guess = line.substr(nkf[i + 2].size() + 2);
      const Detected detected = Detect(files[i].bytes);
      ++tally.files;
      if (detected.kind == kind) ++tally.detected;
      if (detected.weak) ++tally.weak;
      if (NkfKind(guess) == kind) ++tally.nkf_agrees;
      ++tally.nkf_says[guess];
      if (detected.kind != kind) {
        tally.missed.push_back(files[i].name + ": " + Name(detected.kind) +
                               (detected.weak ? ", weak" : "") + "; nkf: " + guess);
      }
      // And formatted to the bytes the plain reference formatter writes.
      EXPECT_EQ(FormatInMemory(files[i].bytes), ReferenceFormat(files[i].bytes))
          << files[i].name << " made as " << Name(kind);
      // Never a wrong choice without a warning.
      EXPECT_TRUE(detected.kind == kind || detected.weak)
          << files[i].name << " made as " << Name(kind) << " was taken for " << Name(detected.kind)
          << "; nkf says " << guess;
      // Named as it is made: nothing to say. Named as another: the user is
      // told what it reads as, unless the choice is weak.
      if (const std::optional<Names> names = NamesOf(kind)) {
        EXPECT_EQ(ReadsAsWhenNamed(files[i].bytes, names->right), std::nullopt)
            << files[i].name << " made as " << Name(kind) << " and named so";
        const std::optional<Encoding> said = ReadsAsWhenNamed(files[i].bytes, names->wrong);
        EXPECT_EQ(said, detected.weak ? std::nullopt : std::optional<Encoding>(names->right))
            << files[i].name << " made as " << Name(kind) << " and named otherwise";
        if (said) ++tally.named_wrong_said;
      }
      fs::remove(nkf[i + 2]);
    }
  };
  std::map<Kind, int> ascii_only;  // versions left all ASCII
  for (const Version& version : versions) {
    std::vector<Source> files;
    for (const Source& text : texts) {
      std::string file = version.make(text.bytes);
      if (HoldsHighBytes(file)) {
        files.push_back({text.name, std::move(file)});
      } else if (version.kind == Kind::kShiftJis || version.kind == Kind::kEucJp) {
        // A text left all ASCII (iconv -c dropped its only letters) is the
        // same in every encoding: nothing to detect. Shift_JIS, as ever, and
        // the user told that nothing showed it.
        const Detected detected = Detect(file);
        EXPECT_TRUE(detected.kind == Kind::kShiftJis && detected.ascii_only)
            << text.name << " made as " << Name(version.kind) << ", all ASCII";
        ++ascii_only[version.kind];
      }
    }
    judge(version.kind, files);
  }
  judge(Kind::kNotText, not_text);

  for (const auto& [kind, tally] : tallies) {
    std::printf(
        "%-22s %5d files, %5d detected (%d weak), %d all ASCII, %d named otherwise and "
        "said, nkf agrees on %d; nkf says:",
        Name(kind), tally.files, tally.detected, tally.weak, ascii_only[kind],
        tally.named_wrong_said, tally.nkf_agrees);
    for (const auto& [guess, count] : tally.nkf_says) std::printf(" %s %d,", guess.c_str(), count);
    std::printf("\n");
    for (const std::string& missed : tally.missed) std::printf("    missed %s\n", missed.c_str());
    // The byte-order marks and the NUL bytes decide every file.
    if (kind != Kind::kShiftJis && kind != Kind::kEucJp && kind != Kind::kUtf8) {
      EXPECT_EQ(tally.detected, tally.files) << Name(kind);
    }
    // And the judgement all but a few in a hundred: those whose letters are
    // all Latin, and the odd one whose only Japanese reads as halfwidth
    // katakana too.
    EXPECT_GE(tally.detected * 100, tally.files * 99) << Name(kind);
  }
}

/// The copy of `bytes` read as `named` and written in `output`, as the
/// program writes it; empty, with `err` set, when it refuses them.
std::string FormatInto(const std::string& bytes, Encoding named, OutputEncoding output,
                       Error* err) {
  MemorySource source(bytes);
  StringSink sink;
  TextRun run;
  RunOptions options;
  options.encoding = NamedEncoding{named};
  options.settings.output_encoding = output;
  run.Start(&source, options);
  if (run.Decide(err) != TextRun::Status::kDone ||
      run.Format(&sink, err) != TextRun::Status::kDone) {
    return "";
  }
  return sink.bytes();
}

// Every text of the documentation, made Shift_JIS and EUC-JP as iconv -c
// makes them, written in UTF-8 and UTF-16 and back: the copy in the other
// encoding is what the reference formatter writes of the text as iconv
// converts it, and back in its own encoding it is the copy of the input.
TEST(DetectionCorpus, OutputEncodingGoesThereAndBackOnDebiansJapaneseDocumentation) {
  std::vector<Source> texts;
  std::vector<Source> not_text;
  std::string missing;
  LoadDocumentation(&texts, &not_text, &missing);
  if (texts.empty()) GTEST_SKIP() << missing;
  struct Trip {
    const char* legacy_name;
    Encoding legacy;
    OutputEncoding back;
    Encoding there;
    OutputEncoding to;
    const char* there_name;
  };
  const Trip trips[] = {
      {"CP932", Encoding::kShiftJis, OutputEncoding::kShiftJis, Encoding::kUtf8,
       OutputEncoding::kUtf8, "UTF-8"},
      {"EUC-JP-MS", Encoding::kEucJp, OutputEncoding::kEucJp, Encoding::kUtf16Be,
       OutputEncoding::kUtf16Be, "UTF-16BE"},
  };
  for (const Trip& trip : trips) {
    int round_trips = 0;
    for (const Source& text : texts) {
      const std::string legacy = Convert(text.bytes, trip.legacy_name);
      if (legacy.empty()) continue;
      Error err;
      const std::string there = FormatInto(legacy, trip.legacy, trip.to, &err);
      ASSERT_EQ(err.fault, Fault::kNone) << text.name << " in " << trip.legacy_name << ": "
                                         << (err.args.empty() ? "" : err.args[0]);
      // The reference's copy of the text as iconv writes it there: the
      // byte-order mark of UTF-16 first.
      iconv_t to_there = iconv_open(trip.there_name, trip.legacy_name);
      ASSERT_NE(to_there, reinterpret_cast<iconv_t>(-1));
      std::string converted(legacy.size() * 4 + 16, '\0');
      char* in = const_cast<char*>(legacy.data());
      char* out = converted.data();
      std::size_t in_left = legacy.size(), out_left = converted.size();
      ASSERT_NE(iconv(to_there, &in, &in_left, &out, &out_left), static_cast<std::size_t>(-1))
          << text.name;
      iconv_close(to_there);
      converted.resize(converted.size() - out_left);
      const std::string mark = trip.there == Encoding::kUtf16Be ? "\xFE\xFF" : "";
      EXPECT_EQ(there, mark + ReferenceFormat(converted, NamedEncoding{trip.there}))
          << text.name << " from " << trip.legacy_name << " to " << trip.there_name;
      const std::string back = FormatInto(there, trip.there, trip.back, &err);
      EXPECT_EQ(err.fault, Fault::kNone) << text.name;
      EXPECT_EQ(back, FormatInto(legacy, trip.legacy, OutputEncoding::kSame, &err))
          << text.name << " back to " << trip.legacy_name;
      ++round_trips;
    }
    std::printf("%s there and back: %d texts\n", trip.legacy_name, round_trips);
    EXPECT_GE(round_trips, 500);
  }
}

}  // namespace
