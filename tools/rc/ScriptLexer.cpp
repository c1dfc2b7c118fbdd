/*
 * Turns a script and the files it includes into one stream of tokens, with conditionals resolved
 * and macros replaced. Next() pulls tokens from Raw(), which scans the innermost open source and
 * runs directives as it meets them at line starts; Next() then expands names through a stack of
 * pending tokens. The open sources, conditionals and macros are shared state, so a directive
 * affects only what is read after it. Conditions take their own route: Tokenize(), a separate
 * expansion in EvalCondition(), then ConditionParser. Errors are thrown as ScriptError with a file
 * and line.
 */
#include "ScriptLexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "Cp1252.h"
#include "KnownConstants.h"

namespace rc {
namespace {

constexpr int kMaxIncludeDepth = 32;
constexpr int kMaxExpansionDepth = 64;
// Tokens one name may expand to. Each macro may name another twice, so depth
// alone lets a few lines grow into billions of tokens.
constexpr size_t kMaxExpansionTokens = 1u << 16;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsHeaderName(const std::string& path) {
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = Upper(path.substr(dot + 1));
  return ext == "H" || ext == "HPP" || ext == "HH" || ext == "C" || ext == "CPP";
}

bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A C expression over tokens, for #if: every identifier left is 0.
class ConditionParser {
 public:
  ConditionParser(const std::vector<Token>& t, const ScriptLexer& lexer) : t_(t), lexer_(lexer) {}
  int64_t Parse() {
    int64_t v = Ternary();
    // One full expression must use up all tokens, so "#if 1 2" is refused rather than read as 1.
    if (i_ < t_.size()) lexer_.Fail(t_[i_], "unexpected '" + t_[i_].text + "' in #if");
    return v;
  }

 private:
  bool Eat(const char* op) {
    if (i_ < t_.size() && t_[i_].IsPunct(op)) { ++i_; return true; }
    return false;
  }
  // Counts the nesting of the recursive steps below.
  struct Nest {
    // Ternary and Unary each hold a Nest, because a long run of '(' or '-' recurses through them
    // once per character. Binary needs none of its own: its direct recursion ends after the ten
    // levels of its table. When this throws, the destructor does not run and depth_ stays raised,
    // which does no harm because the exception ends the parse.
    explicit Nest(ConditionParser& p) : p_(p) {
      if (++p_.depth_ > kMaxExpressionDepth) p_.Fail("#if expression nested too deeply");
    }
    ~Nest() { --p_.depth_; }
    ConditionParser& p_;
  };
  int64_t Ternary() {
    Nest nest(*this);
    int64_t c = Binary(0);
    if (!Eat("?")) return c;
    int64_t a = Ternary();
    if (!Eat(":")) Fail("expected ':' in #if");
    // Both branches are parsed whatever c is, since i_ has to move past their tokens. Recursing
    // here groups a ? b : c ? d : e to the right, as in C.
    int64_t b = Ternary();
    return c ? a : b;
  }
  // Precedence climbing: kLevels runs from the loosest operators to the tightest, and past its end
  // come the unary ones. For 1 + 2 * 3 the "+" level holds v = 1 and gets r = 6 from the level
  // below, giving 7. The right operand is read one level tighter and the loop goes on with the
  // result, so 10 - 4 - 3 is (10 - 4) - 3 = 3.
  int64_t Binary(int level) {
    static const std::vector<std::vector<const char*>> kLevels = {
        {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"},
        {"+", "-"}, {"*", "/", "%"}};
    if (level == static_cast<int>(kLevels.size())) return Unary();
    int64_t v = Binary(level + 1);
    for (;;) {
      const char* op = nullptr;
      for (const char* o : kLevels[level])
        if (i_ < t_.size() && t_[i_].IsPunct(o)) op = o;
      if (!op) return v;
      ++i_;
      int64_t r = Binary(level + 1);
      std::string s = op;
      if (s == "||") v = v || r;
      else if (s == "&&") v = v && r;
      else if (s == "|") v |= r;
      else if (s == "^") v ^= r;
      else if (s == "&") v &= r;
      else if (s == "==") v = v == r;
      else if (s == "!=") v = v != r;
      else if (s == "<") v = v < r;
      else if (s == ">") v = v > r;
      else if (s == "<=") v = v <= r;
      else if (s == ">=") v = v >= r;
      else if (s == "<<") v = r >= 0 && r < 63 ? v << r : 0;
      else if (s == ">>") v = r >= 0 && r < 63 ? v >> r : 0;
      else if (s == "+") Checked(__builtin_add_overflow(v, r, &v));
      else if (s == "-") Checked(__builtin_sub_overflow(v, r, &v));
      else if (s == "*") Checked(__builtin_mul_overflow(v, r, &v));
      else {
        if (r == 0) Fail("division by zero in #if");
        // INT64_MIN / -1 does not fit in 64 bits, and C++ leaves the remainder undefined as well,
        // so both operators refuse that pair.
        Checked(v == INT64_MIN && r == -1);
        v = s == "/" ? v / r : v % r;
      }
    }
  }
  void Checked(bool overflow) {
    if (overflow) Fail("value out of range in #if");
  }
  int64_t Unary() {
    Nest nest(*this);
    if (Eat("-")) {
      int64_t v = Unary();
      // The lowest value has no positive counterpart in 64 bits; negating it would overflow.
      Checked(v == INT64_MIN);
      return -v;
    }
    if (Eat("+")) return Unary();
    if (Eat("~")) return ~Unary();
    if (Eat("!")) return !Unary();
    if (Eat("(")) {
      int64_t v = Ternary();
      if (!Eat(")")) Fail("expected ')' in #if");
      return v;
    }
    if (i_ >= t_.size()) Fail("#if expression ends early");
    const Token& t = t_[i_++];
    if (t.kind == Token::Number) return t.value;
    if (t.kind == Token::Ident) return 0;
    lexer_.Fail(t, "unexpected '" + t.text + "' in #if");
  }
  // Blames the token at the read position, or the last one when the expression ran out. With no
  // tokens, the empty Token has no file, and the lexer falls back to the place it is reading.
  [[noreturn]] void Fail(const char* message) {
    lexer_.Fail(i_ < t_.size() ? t_[i_] : t_.empty() ? Token{} : t_.back(), message);
  }

  // Held by reference, so the token vector must outlive the parser; EvalCondition ensures this by
  // using the parser as a temporary beside its own vector.
  const std::vector<Token>& t_;
  const ScriptLexer& lexer_;
  size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

// "res/app.rc" gives "res" and "app.rc" gives ".". "/app.rc" gives an empty string, which still
// works because Resolve puts a "/" between directory and name.
std::string DirOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Exists() comes first because it also turns away directories, which a stream may manage to open.
// *bytes is written only on success.
bool ReadSourceFile(const std::string& path, std::string* bytes) {
  if (!Exists(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buf;
  buf << in.rdbuf();
  // Only the input stream is tested. For an empty file the << sets the fail bit of buf, and that
  // must not count as an error: the result is an empty text.
  if (in.bad()) return false;
  *bytes = buf.str();
  return true;
}

// `upper` must already be in upper case, since only the token's side is converted. Quoted strings
// do not match, so "BEGIN" in quotes is not taken for the keyword.
bool Token::IsWord(const char* upper) const {
  if (kind != Ident || text.size() != std::char_traits<char>::length(upper)) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i]) return false;
  return true;
}

ScriptLexer::ScriptLexer(const std::string& path, std::vector<std::string> includeDirs)
    : includeDirs_(std::move(includeDirs)) {
  // Each constant becomes an ordinary macro with a one-token body, so #define, #undef and defined
  // treat it like the script's own. The tokens have no file or line; Next() gives them those of
  // the name they replace.
  for (const KnownConstant& k : KnownConstants()) {
    Token t;
    t.kind = Token::Number;
    t.value = k.value;
    t.text = std::to_string(k.value);
    macros_[k.name].body = {t};
  }
  Open(path, path, 0, false);
}

void ScriptLexer::Fail(const Token& at, const std::string& message) const {
  if (!at.file.empty()) throw ScriptError(at.file, at.line, message);
  // Tokens without a place, such as the bodies of known constants met in a condition, are reported
  // at the current position of the innermost source.
  const Source* s = sources_.empty() ? nullptr : &sources_.back();
  throw ScriptError(s ? s->path : "?", s ? s->line : 0, message);
}

void ScriptLexer::Open(const std::string& path, const std::string& from, int fromLine,
                       bool directivesOnly) {
  // The script itself counts as one, so 31 includes can be open below it. The error names the
  // #include line, not the file that was about to be opened.
  if (static_cast<int>(sources_.size()) >= kMaxIncludeDepth)
    throw ScriptError(from, fromLine, "#include nested too deeply (a file including itself?)");
  std::string text;
  if (!ReadSourceFile(path, &text)) throw ScriptError(from, fromLine, "cannot open \"" + path + "\"");
  // The UTF-8 byte order mark goes before any scanning, as its bytes would otherwise be unexpected
  // characters at the start of the script.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  // The rest of the lexer works on single Windows-1252 bytes, so UTF-8 text is converted as a
  // whole here. Other text is taken as it is.
  if (LooksLikeUtf8(text)) {
    std::string converted;
    int bad = 0;
    if (!Utf8ToCp1252(text, &converted, &bad))
      throw ScriptError(path, bad, "character not in the Windows-1252 code page");
    text = std::move(converted);
  }
  Source s;
  s.path = path;
  s.text = std::move(text);
  s.directivesOnly = directivesOnly;
  // Remembers how many conditionals were open on entry. Directive() and Raw() compare against
  // this, so an included file can neither close an #if of its includer nor leave one of its own
  // open.
  s.condDepth = conds_.size();
  sources_.push_back(std::move(s));
  // A file included twice is read twice but listed once, at the place of its first opening.
  if (std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
}

// A quoted name is sought beside the including file and then in the include directories; an angled
// one only in the latter. When nothing is found, a quoted name still yields a path, so that Open()
// fails with it in the message, while an angled one yields an empty string, which Directive()
// passes over.
std::string ScriptLexer::Resolve(const std::string& name, const std::string& fromDir,
                                 bool angled) const {
  if (!name.empty() && name[0] == '/') return name;
  if (!angled && Exists(fromDir + "/" + name)) return fromDir + "/" + name;
  for (const std::string& dir : includeDirs_)
    if (Exists(dir + "/" + name)) return dir + "/" + name;
  return angled ? std::string() : fromDir + "/" + name;
}

const Token& ScriptLexer::Peek() {
  if (!peeked_) {
    peek_ = Next();
    peeked_ = true;
  }
  return peek_;
}

Token ScriptLexer::Next() {
  if (peeked_) {
    peeked_ = false;
    return peek_;
  }
  for (;;) {
    Token t;
    // Expansion output is used up before more text is read. The tokens pass through the macro
    // lookup again, which is how a macro naming another macro gets resolved.
    if (!pending_.empty()) {
      t = pending_.back();
      pending_.pop_back();
    } else {
      t = Raw();
      // The budget belongs to one name in the text: it is reset only when a fresh token is read
      // and keeps adding up while pending tokens are expanded.
      expanded_ = 0;
    }
    if (t.kind != Token::Ident) return t;
    auto m = macros_.find(t.text);
    if (m == macros_.end()) return t;
    if (m->second.functionLike) Fail(t, "function-like macro " + t.text + " cannot be used in a script");
    // depth travels with each token, so only a chain of nested expansions counts. After #define A
    // A, the name climbs from depth 0 to 64 and fails there; using an ordinary macro a thousand
    // times in a row does not.
    if (t.depth >= kMaxExpansionDepth) Fail(t, "macro " + t.text + " expands into itself");
    expanded_ += m->second.body.size();
    if (expanded_ > kMaxExpansionTokens)
      Fail(t, "macro " + t.text + " expands to more than " + std::to_string(kMaxExpansionTokens) + " tokens");
    // The body takes the place (file and line) of the name it replaces.
    for (auto it = m->second.body.rbegin(); it != m->second.body.rend(); ++it) {
      Token b = *it;
      b.file = t.file;
      b.line = t.line;
      b.depth = t.depth + 1;
      pending_.push_back(std::move(b));
    }
  }
}

Token ScriptLexer::Raw() {
  for (;;) {
    if (sources_.empty()) return end_;
    Source& s = sources_.back();
    if (s.pos >= s.text.size()) {
      // Checked before the source is popped, while its condDepth is still at hand. The line given
      // is that of the unclosed #if, not the end of the file.
      if (conds_.size() > s.condDepth) throw ScriptError(s.path, conds_.back().line, "#if without #endif");
      // Only the end of the script itself produces an End token, which is kept in end_ and
      // returned again on each later call. The end of an included file just resumes its includer
      // after the #include line.
      if (sources_.size() == 1) {
        end_.kind = Token::End;
        end_.file = s.path;
        // A final newline has already moved s.line past the last line of text, so it is taken back
        // by one.
        end_.line = s.line - (!s.text.empty() && s.text.back() == '\n' ? 1 : 0);
      }
      sources_.pop_back();
      continue;
    }
    // Directives and skipped lines are handled at the start of a line.
    if (s.lineStart) {
      // Looks ahead with a separate index, so a line that turns out not to be a directive is still
      // scanned from its beginning.
      size_t p = s.pos;
      while (p < s.text.size() && (s.text[p] == ' ' || s.text[p] == '\t' || s.text[p] == '\r')) ++p;
      if (p < s.text.size() && s.text[p] == '#') {
        s.pos = p + 1;
        Directive(s);   // may open an included file: `s` is not used after it
        continue;
      }
      // Tested after the '#' check: directives inside skipped text must still be seen, or nested
      // #if and #endif would not pair up. The rest of the line is not scanned, so an unclosed
      // quote there is no error.
      if (!Active()) {
        SkipInactiveLine(s);
        continue;
      }
    }
    Token t;
    if (!Scan(s, &t)) continue;   // a line end, a comment or the end of the text
    // Header text is scanned although its tokens are dropped, because comments have to be
    // recognised: a line starting with '#' inside a block comment is not a directive.
    if (s.directivesOnly) continue;
    return t;
  }
}

void ScriptLexer::SkipInactiveLine(Source& s) {
  while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
  if (s.pos < s.text.size()) {
    ++s.pos;
    ++s.line;
  }
  s.lineStart = true;
}

// Reads one token; returns false (with nothing read but blanks, a comment or
// a newline) when it stops at a line end or at the end of the text.
bool ScriptLexer::Scan(Source& s, Token* t) {
  const std::string& x = s.text;
  for (;;) {
    if (s.pos >= x.size()) return false;
    char c = x[s.pos];
    if (c == '\n') {
      ++s.pos;
      ++s.line;
      s.lineStart = true;
      return false;
    }
    // Treating '\r' as a blank makes CRLF files work, as lines are counted by '\n' alone.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\0' || c == '\x1A') {
      ++s.pos;
      continue;
    }
    if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '/') {
      while (s.pos < x.size() && x[s.pos] != '\n') ++s.pos;
      continue;
    }
    if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '*') {
      int startLine = s.line;
      size_t end = x.find("*/", s.pos + 2);
      if (end == std::string::npos) throw ScriptError(s.path, startLine, "comment not closed");
      // The search jumps over the comment's newlines, so they are counted here to keep later line
      // numbers right.
      s.line += static_cast<int>(std::count(x.begin() + s.pos, x.begin() + end, '\n'));
      s.pos = end + 2;
      continue;
    }
    break;
  }
  // A token starts here, so a '#' later on this line is no longer taken for a directive.
  s.lineStart = false;
  t->file = s.path;
  t->line = s.line;
  char c = x[s.pos];
  if (IdentStart(c)) {
    size_t b = s.pos;
    while (s.pos < x.size() && IdentChar(x[s.pos])) ++s.pos;
    // L"..." is a wide string in C headers; the script treats it as a string.
    if (s.pos - b == 1 && c == 'L' && s.pos < x.size() && x[s.pos] == '"') return Scan(s, t);
    t->kind = Token::Ident;
    t->text = x.substr(b, s.pos - b);
    return true;
  }
  if (std::isdigit(static_cast<unsigned char>(c))) {
    size_t b = s.pos;
    int base = 10;
    if (c == '0' && s.pos + 1 < x.size() && (x[s.pos + 1] == 'x' || x[s.pos + 1] == 'X')) {
      base = 16;
      s.pos += 2;
    }
    uint64_t v = 0;
    size_t digits = 0;
    while (s.pos < x.size() && std::isxdigit(static_cast<unsigned char>(x[s.pos]))) {
      char d = x[s.pos];
      int dv = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::toupper(d) - 'A' + 10;
      if (dv >= base) break;
      v = v * base + dv;
      // Tested after every digit, which also keeps v far from overflowing its 64 bits. The largest
      // number accepted is 4294967295.
      if (v > 0xFFFFFFFFull) throw ScriptError(s.path, s.line, "number too large");
      ++s.pos;
      ++digits;
    }
    // Reached by "0x" with no hex digit after it.
    if (digits == 0) throw ScriptError(s.path, s.line, "malformed number");
    while (s.pos < x.size() && std::strchr("lLuU", x[s.pos]) && x[s.pos] != '\0') ++s.pos;
    // After the suffix letters no identifier character may follow: "12px" is an error instead of a
    // number 12 and a name px.
    if (s.pos < x.size() && IdentChar(x[s.pos]))
      throw ScriptError(s.path, s.line, "malformed number " + x.substr(b, s.pos - b + 1));
    t->kind = Token::Number;
    t->value = static_cast<int64_t>(v);
    t->text = x.substr(b, s.pos - b);
    return true;
  }
  if (c == '"' || c == '\'') {
    const char quote = c;
    int startLine = s.line;
    ++s.pos;
    std::string out;
    for (;;) {
      if (s.pos >= x.size() || x[s.pos] == '\n')
        throw ScriptError(s.path, startLine, "string not closed on its line");
      char d = x[s.pos++];
      if (d == quote) {
        // "say ""hi""" reads as say "hi". Only double quotes work this way; a single quote always
        // closes its constant.
        if (quote == '"' && s.pos < x.size() && x[s.pos] == '"') {   // "" stands for one quote
          out.push_back('"');
          ++s.pos;
          continue;
        }
        break;
      }
      if (d != '\\') {
        out.push_back(d);
        continue;
      }
      if (s.pos >= x.size()) throw ScriptError(s.path, startLine, "string not closed");
      char e = x[s.pos++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'a': out.push_back('\a'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'v': out.push_back('\v'); break;
        case 'x': {
          int v = 0, n = 0;
          // At most two digits are taken, so "\x41B" is the bytes 'A' and 'B', not one larger
          // code.
          while (n < 2 && s.pos < x.size() && std::isxdigit(static_cast<unsigned char>(x[s.pos]))) {
            char h = x[s.pos++];
            v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : std::toupper(h) - 'A' + 10);
            ++n;
          }
          if (n == 0) throw ScriptError(s.path, s.line, "\\x without hex digits");
          out.push_back(static_cast<char>(v));
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0', n = 1;
            // Up to three octal digits in all: \101 is 1 × 64 + 0 × 8 + 1 = 65, 'A'. Three digits
            // can reach 511, so the mask below keeps the low byte.
            while (n < 3 && s.pos < x.size() && x[s.pos] >= '0' && x[s.pos] <= '7') {
              v = v * 8 + (x[s.pos++] - '0');
              ++n;
            }
            out.push_back(static_cast<char>(v & 0xFF));
          } else {
            out.push_back(e);   // \\ \" \' and any other escaped character stand for themselves
          }
      }
    }
    if (quote == '\'') {
      // A character constant (only met in C headers): its value.
      t->kind = Token::Number;
      // Goes through unsigned char so that codes above 127 stay positive: '\xFF' is 255, not -1.
      t->value = out.empty() ? 0 : static_cast<unsigned char>(out[0]);
      t->text = out;
      return true;
    }
    t->kind = Token::String;
    t->text = std::move(out);
    return true;
  }
  // Tried before the single characters, or "<=" would come out as '<' and '='. At the last
  // character of the text compare() sees just one character, which matches none of these.
  static const char* const kOps[] = {"==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "::", "->"};
  for (const char* op : kOps) {
    if (x.compare(s.pos, 2, op) == 0) {
      t->kind = Token::Punct;
      t->text = op;
      s.pos += 2;
      return true;
    }
  }
  if (std::strchr(",|&~()[]{}+-*/%!=<>^;.:?#", c) && c != '\0') {
    t->kind = Token::Punct;
    t->text = std::string(1, c);
    ++s.pos;
    return true;
  }
  if (s.directivesOnly) {   // C++ text we do not read
    ++s.pos;
    t->kind = Token::Punct;
    t->text = std::string(1, c);
    return true;
  }
  throw ScriptError(s.path, s.line, std::string("unexpected character '") + c + "'");
}

// The rest of a directive line, with backslash-newline joined and comments
// removed; leaves the source at the start of the next line.
std::string ScriptLexer::DirectiveLine(Source& s) {
  std::string out;
  const std::string& x = s.text;
  while (s.pos < x.size()) {
    char c = x[s.pos];
    if (c == '\\' && s.pos + 1 < x.size() && (x[s.pos + 1] == '\n' || x[s.pos + 1] == '\r')) {
      s.pos = x.find('\n', s.pos);
      if (s.pos == std::string::npos) s.pos = x.size();
      else ++s.pos;
      ++s.line;
      // The space keeps the words on either side of the join apart; a removed block comment leaves
      // one for the same reason.
      out.push_back(' ');
      continue;
    }
    if (c == '\n') break;
    if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '/') {
      while (s.pos < x.size() && x[s.pos] != '\n') ++s.pos;
      break;
    }
    if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '*') {
      size_t end = x.find("*/", s.pos + 2);
      if (end == std::string::npos) throw ScriptError(s.path, s.line, "comment not closed");
      s.line += static_cast<int>(std::count(x.begin() + s.pos, x.begin() + end, '\n'));
      s.pos = end + 2;
      out.push_back(' ');
      continue;
    }
    if (c == '"' || c == '\'') {   // copy literals whole, so "//" inside one is no comment
      size_t e = s.pos + 1;
      while (e < x.size() && x[e] != c && x[e] != '\n') e += x[e] == '\\' ? 2 : 1;
      e = std::min(e + 1, x.size());
      out.append(x, s.pos, e - s.pos);
      s.pos = e;
      continue;
    }
    out.push_back(c);
    ++s.pos;
  }
  if (s.pos < x.size()) {
    ++s.pos;
    ++s.line;
  }
  s.lineStart = true;
  return out;
}

// Runs Scan() over a piece of a directive through a temporary Source, leaving the open sources
// alone. Names are not expanded here, so a macro body may mention macros defined later.
std::vector<Token> ScriptLexer::Tokenize(const std::string& text, const std::string& file, int line) {
  Source s;
  s.path = file;
  s.text = text;
  s.line = line;
  s.lineStart = false;
  s.directivesOnly = true;   // tolerate any character in a definition
  std::vector<Token> out;
  Token t;
  while (s.pos < s.text.size()) {
    // A false result only means that blanks or a comment ran out; the loop is ended by the
    // position.
    if (Scan(s, &t)) out.push_back(t);
  }
  return out;
}

int64_t ScriptLexer::EvalCondition(std::vector<Token> in, const std::string& file, int line) {
  // defined X / defined(X) first, then macro expansion.
  std::vector<Token> t;
  // defined has to be settled before expansion, which would otherwise replace the very name being
  // asked about.
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i].kind == Token::Ident && in[i].text == "defined") {
      bool paren = i + 1 < in.size() && in[i + 1].IsPunct("(");
      size_t n = i + (paren ? 2 : 1);
      if (n >= in.size() || in[n].kind != Token::Ident) throw ScriptError(file, line, "defined needs a name");
      Token v;
      v.kind = Token::Number;
      v.value = macros_.count(in[n].text) ? 1 : 0;
      v.file = file;
      v.line = line;
      t.push_back(v);
      i = n + (paren ? 1 : 0);
      continue;
    }
    t.push_back(in[i]);
  }
  std::vector<Token> out;
  std::vector<std::pair<Token, int>> work;
  size_t expanded = 0;
  for (auto it = t.rbegin(); it != t.rend(); ++it) work.push_back({*it, 0});
  while (!work.empty()) {
    auto [tok, depth] = work.back();
    work.pop_back();
    auto m = tok.kind == Token::Ident ? macros_.find(tok.text) : macros_.end();
    // A function-like name is left in place rather than refused as Next() does, and the parser
    // then takes it as 0, like an unknown name.
    if (m == macros_.end() || m->second.functionLike) {
      out.push_back(tok);
      continue;
    }
    if (depth >= kMaxExpansionDepth) throw ScriptError(file, line, "macro " + tok.text + " expands into itself");
    expanded += m->second.body.size();
    if (expanded > kMaxExpansionTokens)
      throw ScriptError(file, line,
                        "macro " + tok.text + " expands to more than " + std::to_string(kMaxExpansionTokens) + " tokens");
    for (auto it = m->second.body.rbegin(); it != m->second.body.rend(); ++it) work.push_back({*it, depth + 1});
  }
  // Also reached when the condition consists only of macros with empty bodies.
  if (out.empty()) throw ScriptError(file, line, "#if without a condition");
  return ConditionParser(out, *this).Parse();
}

void ScriptLexer::Directive(Source& s) {
  const std::string path = s.path;
  // Copied before DirectiveLine() moves s.line on to the next line, so that messages name the
  // directive's own line.
  const int line = s.line;
  std::string text = DirectiveLine(s);
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  size_t b = p;
  while (p < text.size() && IdentChar(text[p])) ++p;
  std::string name = text.substr(b, p - b);
  std::string rest = text.substr(p);

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    // Inside skipped text the condition is not evaluated, so it may be nonsense there. The entry
    // is pushed all the same, for the matching #endif to remove.
    bool parent = Active();
    bool value = false;
    if (parent) {
      std::vector<Token> t = Tokenize(rest, path, line);
      if (name == "if") {
        value = EvalCondition(t, path, line) != 0;
      } else {
        if (t.empty() || t[0].kind != Token::Ident) throw ScriptError(path, line, "#" + name + " needs a name");
        value = (macros_.count(t[0].text) != 0) == (name == "ifdef");
      }
    }
    conds_.push_back({parent && value, parent && value, parent, line, false});
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    // Counts only conditionals opened in this file; those of the including file lie below
    // condDepth.
    if (conds_.size() <= s.condDepth) throw ScriptError(path, line, "#" + name + " without #if");
    Cond& c = conds_.back();
    if (name == "endif") {
      conds_.pop_back();
    } else if (c.hadElse) {
      throw ScriptError(path, line, "#" + name + " after #else");
    } else if (name == "else") {
      // `taken` records that some branch has already been chosen. For #if 0, #elif 1, #else, the
      // #elif sets it, so the #else stays inactive.
      c.active = c.parentActive && !c.taken;
      c.taken = true;
      c.hadElse = true;
    } else {
      // The condition is evaluated only if it can still matter; after a chosen branch it is not
      // even tokenized.
      bool value = c.parentActive && !c.taken && EvalCondition(Tokenize(rest, path, line), path, line) != 0;
      c.active = value;
      c.taken = c.taken || value;
    }
    return;
  }
  if (!Active()) return;   // every other directive counts only where text is read

  if (name == "include") {
    size_t q = rest.find_first_of("\"<");
    if (q == std::string::npos) throw ScriptError(path, line, "#include needs \"file\" or <file>");
    char close = rest[q] == '"' ? '"' : '>';
    size_t e = rest.find(close, q + 1);
    if (e == std::string::npos) throw ScriptError(path, line, "#include file name not closed");
    std::string file = rest.substr(q + 1, e - q - 1);
    std::string resolved = Resolve(file, DirOf(path), close == '>');
    if (resolved.empty()) {
      // <windows.h> and its kind: the known constants stand in for them.
      return;
    }
    // Inherited, so whatever a header includes is also read for its directives alone, whatever its
    // extension.
    bool directivesOnly = s.directivesOnly || IsHeaderName(resolved);
    Open(resolved, path, line, directivesOnly);
    return;
  }
  if (name == "define") {
    size_t q = 0;
    while (q < rest.size() && (rest[q] == ' ' || rest[q] == '\t')) ++q;
    size_t nb = q;
    while (q < rest.size() && IdentChar(rest[q])) ++q;
    std::string macro = rest.substr(nb, q - nb);
    if (macro.empty() || !IdentStart(macro[0])) throw ScriptError(path, line, "#define needs a name");
    Macro m;
    // Only a '(' directly after the name makes a macro function-like. #define A(x) is one, while
    // #define A (1) has the body "(1)". The parameters are skipped, but the name still counts for
    // defined and #ifdef.
    if (q < rest.size() && rest[q] == '(') {
      m.functionLike = true;
      q = rest.find(')', q);
      q = q == std::string::npos ? rest.size() : q + 1;
    }
    m.body = Tokenize(rest.substr(q), path, line);
    // Replaces an earlier definition without complaint, which is what lets a script override a
    // known constant.
    macros_[macro] = std::move(m);
    return;
  }
  if (name == "undef") {
    std::vector<Token> t = Tokenize(rest, path, line);
    if (t.empty() || t[0].kind != Token::Ident) throw ScriptError(path, line, "#undef needs a name");
    macros_.erase(t[0].text);
    return;
  }
  // A '#' alone on a line is allowed and does nothing, as in C.
  if (name == "pragma" || name == "line" || name.empty()) return;
  if (name == "error") throw ScriptError(path, line, "#error" + rest);
  throw ScriptError(path, line, "unknown directive #" + name);
}

}  // namespace rc
