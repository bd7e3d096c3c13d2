#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvadelo {

struct Options {
  bool verify = false;
  bool serveOnly = false;
  // Kept wide so that a negative or oversized value reaches the port check instead of wrapping.
  std::int64_t port = 43171;
};

enum class ParseOutcome { kOk, kHelp, kError };

struct ParseResult {
  ParseOutcome outcome = ParseOutcome::kOk;
  Options options;
  std::string error;  // the parser's message when outcome is kError
};

// Parses the arguments after the program name in one pass: "-name" or "--name", "-verify=false",
// "-port=N" or "-port N", "-h"/"-help". Positional arguments are refused: the launcher takes none,
// and silently ignoring "-verify false" would do the opposite of what was asked.
ParseResult parseOptions(const std::vector<std::string>& args);

// Usage text listing every option with its help text and default.
std::string usageText();

// 1024 <= port <= 65535, as one unsigned comparison so negative values fail too.
bool portAllowed(std::int64_t port);

}  // namespace korvadelo
