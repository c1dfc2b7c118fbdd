// Tokens of a resource script, after the preprocessor: #include, #define
// (object-like; function-like ones are kept and refused only when used),
// #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma (ignored), #error.
//
// A file included with a C or C++ extension (.h, .hpp, .c, .cpp) is read for
// its directives only, so a header of #defines shared with the program's code
// may hold code as well. The known constants (KnownConstants.h) are
// predefined macros. Text is Windows-1252; UTF-8 files are converted first.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

struct ScriptError : std::runtime_error {
  ScriptError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + message) {}
};

struct Token {
  enum Kind { End, Ident, Number, String, Punct };
  Kind kind = End;
  std::string text;     // identifier, string contents (escapes resolved) or operator
  int64_t value = 0;    // numbers
  std::string file;     // where the token was written (for messages and relative paths)
  int line = 0;
  int depth = 0;        // macro expansion depth, to stop self-expanding macros

  bool Is(Kind k, const char* t) const { return kind == k && text == t; }
  bool IsPunct(const char* t) const { return Is(Punct, t); }
  bool IsWord(const char* upper) const;   // identifier, compared without regard to case
};

// Expressions nested deeper than this are refused rather than run off the stack.
constexpr int kMaxExpressionDepth = 256;

// The bytes of a regular file; false for a missing file and for anything that
// is not a plain file (a directory, a device), which must not read as empty.
bool ReadSourceFile(const std::string& path, std::string* bytes);
std::string DirOf(const std::string& path);   // "." for a bare name

class ScriptLexer {
 public:
  ScriptLexer(const std::string& path, std::vector<std::string> includeDirs);

  Token Next();
  const Token& Peek();
  // Every file read so far, the script first: the build's dependencies.
  const std::vector<std::string>& Files() const { return files_; }
  [[noreturn]] void Fail(const Token& at, const std::string& message) const;

 private:
  struct Source {
    std::string path;
    std::string text;
    size_t pos = 0;
    int line = 1;
    bool lineStart = true;
    bool directivesOnly = false;
    size_t condDepth = 0;   // conditional stack height when the file was entered
  };
  struct Macro {
    std::vector<Token> body;
    bool functionLike = false;
  };
  struct Cond {
    bool active;        // this branch is being read
    bool taken;         // some branch of this #if was taken
    bool parentActive;
    int line;           // of the #if, for the message when it is never closed
    bool hadElse;       // a second #else or an #elif after it is an error
  };

  void Open(const std::string& path, const std::string& from, int fromLine, bool directivesOnly);
  Token Raw();                         // next token of the files, directives done
  bool Scan(Source& s, Token* t);      // one token from s; false at its end
  void Directive(Source& s);
  std::string DirectiveLine(Source& s);
  std::vector<Token> Tokenize(const std::string& text, const std::string& file, int line);
  int64_t EvalCondition(std::vector<Token> tokens, const std::string& file, int line);
  bool Active() const { return conds_.empty() || conds_.back().active; }
  void SkipInactiveLine(Source& s);
  std::string Resolve(const std::string& name, const std::string& fromDir, bool angled) const;

  std::vector<std::string> includeDirs_;
  std::vector<Source> sources_;
  std::vector<Cond> conds_;
  std::map<std::string, Macro> macros_;
  std::vector<Token> pending_;         // expanded macro tokens, next one last
  size_t expanded_ = 0;                // tokens the name being expanded has made so far
  std::vector<std::string> files_;
  Token end_;                          // where the script ended
  Token peek_;
  bool peeked_ = false;
};

}  // namespace rc
