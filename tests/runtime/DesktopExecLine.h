// Reads a launcher's Exec line back into its words, by the desktop entry
// format's rules and independently of the code that writes it: first the
// value's escapes (\s \n \t \r \\), then the Exec key's quoting (words apart
// by spaces; "..." with \" \` \$ \\ escaped; %% a literal %). Answers nothing
// for a line the format does not allow (a reserved character outside quotes,
// an unknown escape, an open quote, a field code).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktopexec {

inline std::optional<std::string> Unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= value.size()) return std::nullopt;
    switch (value[i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

inline std::optional<std::vector<std::string>> ExecWords(std::string_view value) {
  std::optional<std::string> text = Unescape(value);
  if (!text) return std::nullopt;
  static const std::string_view kReserved = "\t\n\"'\\><~|&;$*?#()`";
  std::vector<std::string> words;
  const std::string& s = *text;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    if (s[i] == '"') {
      for (++i;; ++i) {
        if (i >= s.size()) return std::nullopt;
        char c = s[i];
        if (c == '"') break;
        if (c == '\\') {
          if (i + 1 >= s.size()) return std::nullopt;
          char e = s[++i];
          if (e != '"' && e != '`' && e != '$' && e != '\\') return std::nullopt;
          c = e;
        } else if (c == '`' || c == '$') {
          return std::nullopt;   // must be escaped inside quotes
        } else if (c == '%') {
          if (i + 1 >= s.size() || s[i + 1] != '%') return std::nullopt;
          ++i;
        }
        word += c;
      }
      ++i;
      if (i < s.size() && s[i] != ' ') return std::nullopt;   // a quote ends the word
    } else {
      for (; i < s.size() && s[i] != ' '; ++i) {
        char c = s[i];
        if (kReserved.find(c) != std::string_view::npos) return std::nullopt;
        if (c == '%') {
          if (i + 1 >= s.size() || s[i + 1] != '%') return std::nullopt;
          ++i;
        }
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace desktopexec
