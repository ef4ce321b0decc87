/*
 * Splits a command-line text into arguments and builds one back under the rules in the header.
 * SplitCommandLine walks blanks, quotes and backslash runs; QuoteArgument quotes an argument when
 * needed; JoinCommandLine joins quoted arguments with single spaces.
 */
#include "runtime/os/command_line.h"

namespace vo::os {

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  size_t i = 0, n = commandLine.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (true) {
    while (i < n && isBlank(commandLine[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !isBlank(commandLine[i]))) {
      char c = commandLine[i];
      if (c == '\\') {
        size_t slashes = 0;
        while (i < n && commandLine[i] == '\\') ++slashes, ++i;
        // A backslash run escapes only before a quote: three backslashes and a quote give one
        // backslash and a literal quote, while four give two backslashes and the quote then
        // toggles the quoted run.
        if (i < n && commandLine[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (c == '"') {
        if (quoted && i + 1 < n && commandLine[i + 1] == '"') {  // "" inside quotes: a literal quote
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    // A run of only quotes, such as "", still yields an argument, an empty one.
    args.push_back(arg);
  }
  return args;
}

std::string QuoteArgument(const std::string& argument) {
  // An empty argument is quoted too, so it is written as "" rather than left out.
  if (!argument.empty() && argument.find_first_of(" \t\n\r\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Only backslashes before a quote are doubled, plus one more for the quote: a\"b becomes
    // a\\\"b.
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, '\\');  // before the closing quote
  out += '"';
  return out;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i) line += ' ';
    line += QuoteArgument(arguments[i]);
  }
  return line;
}

}  // namespace vo::os
