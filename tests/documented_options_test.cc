// The documents against the table of options: the manual pages and the
// Windows guide name every option and no other; every option the READMEs
// show exists.

#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"

namespace {

using Names = std::set<std::string>;

/// The synopsis's stand-in for any of the settings, "--setting=value".
constexpr char SettingStandIn[] = "--setting";

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(PARAINDENT_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(in) << "cannot read " << name;
  return text.str();
}

/// The text as it reads: a manual page's escaped hyphens ("\-") made plain.
std::string Plain(std::string text) {
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
  return text;
}

/// The long options ("--name") in `text`.
Names LongOptions(const std::string& text) {
  static const std::regex option("(^|[^A-Za-z0-9_-])(--[a-z][a-z0-9]*(-[a-z0-9]+)*)");
  Names names;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
    names.insert((*it)[2]);
  return names;
}

/// The short options ("-e") in `text`, standing alone.
Names ShortOptions(const std::string& text) {
  static const std::regex option("(^|[^A-Za-z0-9_-])(-[a-z])(?![A-Za-z0-9_-])");
  Names names;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
    names.insert((*it)[2]);
  return names;
}

Names TableLongOptions() {
  Names names;
  for (const Option& option : Options) {
    if (option.kind != OptionKind::kEndOfOptions) names.insert(std::string("--") + option.long_name);
  }
  return names;
}

std::string Listed(const Names& names) {
  std::string list;
  for (const std::string& name : names) list += " " + name;
  return list;
}

TEST(DocumentedOptions, ManualPagesAndGuideNameEveryOptionAndNoOther) {
  const Names table = TableLongOptions();
  for (const char* document : {"paraindent.1", "paraindent.ja.1", "packaging/windows-guide.txt"}) {
    const std::string text = Plain(ReadSource(document));
    Names named = LongOptions(text);
    named.erase(SettingStandIn);
    Names missing, unknown;
    for (const std::string& name : table) {
      if (!named.count(name)) missing.insert(name);
    }
    for (const std::string& name : named) {
      if (!table.count(name)) unknown.insert(name);
    }
    const Names short_named = ShortOptions(text);
    for (const Option& option : Options) {
      const std::string name = {'-', option.short_name};
      if (option.short_name && !short_named.count(name)) missing.insert(name);
    }
    EXPECT_TRUE(missing.empty()) << document << " does not name" << Listed(missing);
    EXPECT_TRUE(unknown.empty()) << document << " names what is no option:" << Listed(unknown);
  }
}

/// Pieces of commands in a Markdown text: the lines of its code blocks and
/// its inline code, cut at && || | ; ( ) and line ends.
std::vector<std::string> Commands(const std::string& markdown) {
  std::vector<std::string> code;
  std::istringstream lines(markdown);
  // Inline code never spans paragraphs: each is searched on its own.
  std::vector<std::string> paragraphs(1);
  bool fenced = false;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent != std::string::npos && line.compare(indent, 3, "```") == 0) {
      fenced = !fenced;
      paragraphs.emplace_back();
    } else if (fenced) {
      code.push_back(line);
    } else if (indent == std::string::npos) {
      paragraphs.emplace_back();
    } else {
      paragraphs.back() += line + "\n";
    }
  }
  static const std::regex inline_code("`([^`]+)`");
  for (const std::string& prose : paragraphs) {
    for (std::sregex_iterator it(prose.begin(), prose.end(), inline_code), end; it != end; ++it)
      code.push_back((*it)[1]);
  }
  std::vector<std::string> commands;
  static const std::regex cut("&&|\\|\\||[|;()\\n]");
  for (const std::string& piece : code) {
    for (std::sregex_token_iterator it(piece.begin(), piece.end(), cut, -1), end; it != end; ++it)
      commands.push_back(*it);
  }
  return commands;
}

TEST(DocumentedOptions, ReadmesShowOnlyOptionsThatExist) {
  const Names table = TableLongOptions();
  for (const char* document : {"README.md", "README.ja.md"}) {
    const std::string text = ReadSource(document);
    // The options a command gives another program are that program's, in the
    // rest of the text too ("the zips with `--target package`").
    Names others;
    for (const std::string& command : Commands(text)) {
      // The program: the first word after sudo and the environment's settings.
      static const std::regex assignment("[A-Za-z_][A-Za-z0-9_]*=.*");
      std::istringstream words(command);
      std::string word, program;
      while (words >> word) {
        if (word == "sudo" || std::regex_match(word, assignment)) continue;
        program = word;
        break;
      }
      const std::string name = program.substr(program.rfind('/') + 1);
      const Names given = LongOptions(command);
      if (name == "paraindent" || name == "paraindent.exe") {
        for (const std::string& option : given) {
          EXPECT_TRUE(table.count(option) || option == SettingStandIn)
              << document << ": " << command << ": " << option << " is no option";
        }
      } else if (std::regex_match(program, std::regex("[a-z][a-z0-9_.+-]*"))) {
        others.insert(given.begin(), given.end());
      }
    }
    for (const std::string& option : LongOptions(text)) {
      if (table.count(option) || option == SettingStandIn) continue;
      EXPECT_TRUE(others.count(option)) << document << " shows " << option
                                        << ", which is no option";
      if (others.count(option)) std::cout << document << ": " << option << ": another program's\n";
    }
  }
}

}  // namespace
