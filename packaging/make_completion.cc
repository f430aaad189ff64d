// Writes the bash completion from its template, with the options' list made
// from the program's own table: make_completion TEMPLATE OUTPUT.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/options.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_completion TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "make_completion: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string completion = text.str();
  const std::string marker = "@PARAINDENT_OPTIONS@\n";
  const std::size_t at = completion.find(marker);
  if (at == std::string::npos) {
    std::cerr << "make_completion: " << argv[1] << " has no " << marker;
    return 1;
  }
  completion.replace(at, marker.size(), CompletionOptions());
  std::ofstream out(argv[2], std::ios::binary);
  out << completion;
  out.close();
  if (!out) {
    std::cerr << "make_completion: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
