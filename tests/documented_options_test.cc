// The documents against the table of options: the manual pages and the
// Windows guide name every option and no other; every option the READMEs
// show exists.

#include <fstream>
#include <iostream>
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

/// Whether `c` may be part of a word an option stands apart from.
bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

/// The long options ("--name") in `text`.
Names LongOptions(const std::string& text) {
  Names names;
  for (std::size_t at = 0; (at = text.find("--", at)) != std::string::npos; at += 2) {
    if (at > 0 && IsWordCharacter(text[at - 1])) continue;
    std::size_t end = at + 2;
    if (end >= text.size() || text[end] < 'a' || text[end] > 'z') continue;
    while (end < text.size() && IsWordCharacter(text[end]) && text[end] != '_' &&
           !(text[end] >= 'A' && text[end] <= 'Z') && text.compare(end, 2, "--") != 0)
      ++end;
    while (text[end - 1] == '-') --end;
    names.insert(text.substr(at, end - at));
  }
  return names;
}

/// The short options ("-e") in `text`, standing alone.
Names ShortOptions(const std::string& text) {
  Names names;
  for (std::size_t at = 0; (at = text.find('-', at)) != std::string::npos; ++at) {
    if (at > 0 && IsWordCharacter(text[at - 1])) continue;
    if (at + 1 >= text.size() || text[at + 1] < 'a' || text[at + 1] > 'z') continue;
    if (at + 2 < text.size() && IsWordCharacter(text[at + 2])) continue;
    names.insert(text.substr(at, 2));
  }
  return names;
}

Names TableLongOptions() {
  Names names;
  for (const Option& option : Options) {
    if (option.kind != OptionKind::kEndOfOptions)
      names.insert(std::string("--") + option.long_name);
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
  for (const std::string& prose : paragraphs) {
    for (std::size_t open = 0; (open = prose.find('`', open)) != std::string::npos;) {
      const std::size_t close = prose.find('`', open + 1);
      if (close == std::string::npos) break;
      code.push_back(prose.substr(open + 1, close - open - 1));
      open = close + 1;
    }
  }
  // "&&" and "||" cut as "&" and "|" do: one empty piece more, no harm.
  std::vector<std::string> commands;
  for (const std::string& piece : code) {
    std::string command;
    for (char c : piece + "\n") {
      if (c == '&' || c == '|' || c == ';' || c == '(' || c == ')' || c == '\n') {
        commands.push_back(command);
        command.clear();
      } else {
        command += c;
      }
    }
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
      const auto assignment = [](const std::string& word) {
        const std::size_t equals = word.find('=');
        if (equals == 0 || equals == std::string::npos || (word[0] >= '0' && word[0] <= '9'))
          return false;
        for (std::size_t i = 0; i < equals; ++i) {
          if (!IsWordCharacter(word[i]) || word[i] == '-') return false;
        }
        return true;
      };
      std::istringstream words(command);
      std::string word, program;
      while (words >> word) {
        if (word == "sudo" || assignment(word)) continue;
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
      } else if (!program.empty() && program[0] >= 'a' && program[0] <= 'z' &&
                 program.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.+-") ==
                     std::string::npos) {
        others.insert(given.begin(), given.end());
      }
    }
    for (const std::string& option : LongOptions(text)) {
      if (table.count(option) || option == SettingStandIn) continue;
      EXPECT_TRUE(others.count(option))
          << document << " shows " << option << ", which is no option";
      if (others.count(option)) std::cout << document << ": " << option << ": another program's\n";
    }
  }
}

}  // namespace
