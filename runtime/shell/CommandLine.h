// Command lines as words: WinExec and Program Manager items take a command
// line as one text and need the program and its arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Splits like a POSIX shell splits words, and does nothing else a shell does:
// blanks (space, tab, newline) separate words; '...' keeps everything inside;
// "..." keeps everything but lets a backslash escape $ ` " \ and newline;
// outside quotes a backslash keeps the next character. Adjacent pieces join
// ("a"'b'c is one word abc). There is no expansion of variables, globs or ~,
// and ; | & < > are ordinary characters, so no text can become a second
// command. Answers nothing for an unclosed quote or a trailing backslash.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line);

// One argument quoted for the Exec key of a desktop entry (before the key's
// own string escaping): plain words stay as they are, others go in double
// quotes with " ` $ \ escaped; '%' is doubled in both cases.
std::string QuoteExecArgument(const std::string& arg);

}  // namespace rt
