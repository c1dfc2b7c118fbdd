/*
 * Turns command text into names and argument lists in one forward pass. A cursor consumes
 * characters as it matches them and does not step back, so the first mismatch ends the whole parse
 * and commands already collected are dropped. Names are not checked against a known set here.
 */
#include "shell/ProgmanCommands.h"

namespace rt {
namespace {

constexpr size_t kMaxText = 64 * 1024;
constexpr size_t kMaxArgs = 16;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool NameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  void SkipBlanks() {
    while (!AtEnd() && Blank(s_[i_])) ++i_;
  }
  bool Take(char c) {
    if (Peek() != c || AtEnd()) return false;
    ++i_;
    return true;
  }

  bool Command(ProgmanCommand* cmd) {
    if (!Take('[')) return false;
    SkipBlanks();
    while (!AtEnd() && NameChar(s_[i_])) cmd->name += s_[i_++];
    if (cmd->name.empty()) return false;
    SkipBlanks();
    if (Take('(')) {
      SkipBlanks();
      // "()" gives no arguments, but "(,)" gives two empty ones, since an unquoted argument may be
      // empty.
      if (!Take(')')) {
        for (;;) {
          std::string arg;
          if (!Argument(&arg)) return false;
          cmd->args.push_back(std::move(arg));
          // Tested after the push, so the 17th argument is what fails.
          if (cmd->args.size() > kMaxArgs) return false;
          if (Take(')')) break;
          if (!Take(',')) return false;
        }
      }
      SkipBlanks();
    }
    return Take(']');
  }

 private:
  bool Argument(std::string* arg) {
    SkipBlanks();
    if (Take('"')) {
      // There is no escape for a quote; commas and brackets before the closing one are plain text.
      size_t end = s_.find('"', i_);
      if (end == std::string_view::npos) return false;
      *arg = s_.substr(i_, end - i_);
      i_ = end + 1;
      SkipBlanks();
      // Only peeks: the caller must still take the comma or parenthesis to tell whether another
      // argument follows.
      return Peek() == ',' || Peek() == ')';
    }
    size_t start = i_;
    while (!AtEnd() && s_[i_] != ',' && s_[i_] != ')' && s_[i_] != '(' && s_[i_] != '[' && s_[i_] != ']' &&
           s_[i_] != '"')
      ++i_;
    // A quote or bracket inside unquoted text stops the scan and fails here, as in a"b".
    if (Peek() != ',' && Peek() != ')') return false;
    size_t end = i_;
    while (end > start && Blank(s_[end - 1])) --end;
    *arg = s_.substr(start, end - start);
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

std::optional<std::vector<ProgmanCommand>> ParseProgmanCommands(std::string_view text) {
  if (text.size() > kMaxText) return std::nullopt;
  Reader r(text);
  std::vector<ProgmanCommand> commands;
  r.SkipBlanks();
  while (!r.AtEnd()) {
    ProgmanCommand cmd;
    if (!r.Command(&cmd)) return std::nullopt;
    commands.push_back(std::move(cmd));
    r.SkipBlanks();
  }
  // Empty or all-blank text is refused too.
  if (commands.empty()) return std::nullopt;
  return commands;
}

}  // namespace rt
