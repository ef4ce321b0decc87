// Command lines in the system's own form: one text in which arguments are separated by
// blanks, an argument with blanks stands in double quotes, and backslashes are literal
// except before a double quote (2n backslashes and a quote give n backslashes and end or
// begin a quoted run; 2n + 1 give n backslashes and a literal quote).
#pragma once

#include <string>
#include <vector>

namespace vo::os {

std::vector<std::string> SplitCommandLine(const std::string& commandLine);
std::string QuoteArgument(const std::string& argument);
std::string JoinCommandLine(const std::vector<std::string>& arguments);

}  // namespace vo::os
