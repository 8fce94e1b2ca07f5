// The command line of the build's small programs (sk-screens, sk-icons, the
// store test's writer): words in their places, --help, and nothing else. A
// word that starts with '-' and is not known is an error, never a file name;
// "--" ends the options, so a path may still start with '-' after it.
// Header-only, so that a test helper can use it without the game's libraries.
#pragma once

#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct ToolArgs {
  bool help = false;               // --help or -h: print the usage, exit 0
  std::vector<std::string> words;  // the positional words, in order
  std::string error;               // why the line is refused (exit 2); empty: accepted
};

// Parses argv[1..] for a program that takes `least` to `most` words.
inline ToolArgs parseToolArgs(int argc, char** argv, std::size_t least, std::size_t most) {
  ToolArgs t;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      t.help = true;
    } else if (options && a.size() > 1 && a[0] == '-') {
      t.error = "unknown option '" + a + "' (see --help)";
      return t;
    } else {
      t.words.push_back(a);
    }
  }
  if (t.help) return t;
  if (t.words.size() < least)
    t.error = "too few arguments (see --help)";
  else if (t.words.size() > most)
    t.error = "too many arguments (see --help)";
  return t;
}

// The words of a program called `name`, or none when it is to end now with
// `status`: 0 after printing `usage` for --help, 2 after saying what is wrong.
inline std::optional<std::vector<std::string>> toolWords(int argc, char** argv, const char* name,
                                                         const char* usage, std::size_t least,
                                                         std::size_t most, int& status) {
  ToolArgs t = parseToolArgs(argc, argv, least, most);
  if (t.help) {
    std::cout << usage;
    status = 0;
    return std::nullopt;
  }
  if (!t.error.empty()) {
    std::cerr << name << ": " << t.error << "\n" << usage;
    status = 2;
    return std::nullopt;
  }
  return std::move(t.words);
}

}  // namespace game
