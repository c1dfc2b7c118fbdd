/*
 * Splits a command line into words and quotes a single word for an Exec key. The splitter makes
 * one pass from left to right, gathering pieces into a word until a blank or the end closes it.
 * The two functions share no state.
 */
#include "shell/CommandLine.h"

namespace rt {

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word being empty, so that a quoted empty argument counts: a '' b gives three
  // words.
  bool inWord = false;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
    } else if (c == '\'') {
      size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(line.substr(i + 1, end - i - 1));
      inWord = true;
      i = end + 1;
    } else if (c == '"') {
      inWord = true;
      ++i;
      for (;;) {
        if (i >= line.size()) return std::nullopt;
        char d = line[i];
        if (d == '"') {
          ++i;
          break;
        }
        if (d == '\\' && i + 1 < line.size()) {
          char e = line[i + 1];
          // A backslash before a newline joins the lines, and both characters vanish. Before a
          // character not handled here the backslash is kept as text.
          if (e == '\n') {
            i += 2;
            continue;
          }
          if (e == '$' || e == '`' || e == '"' || e == '\\') {
            word += e;
            i += 2;
            continue;
          }
        }
        word += d;
        ++i;
      }
    } else if (c == '\\') {
      if (i + 1 >= line.size()) return std::nullopt;
      if (line[i + 1] != '\n') {
        word += line[i + 1];
        inWord = true;
      }
      i += 2;
    } else {
      word += c;
      inWord = true;
      ++i;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::string QuoteExecArgument(const std::string& arg) {
  // Reserved characters of the Exec key: an argument holding any of them
  // must be quoted.
  static const std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument needs quotes too, or it would disappear from the line.
  bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : arg) {
    // A single '%' starts a field code in an Exec key, so 100% is written 100%%.
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

}  // namespace rt
