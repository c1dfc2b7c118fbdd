/*
 * Reads the tokens of a resource script by recursive descent and turns each statement into binary
 * resource data. A loop takes one statement at a time from the lexer; its keyword picks a method
 * that consumes the statement's tokens, appends fields to a byte vector and hands it to a shared
 * step that refuses duplicates. Strings are instead gathered across the whole script and packed
 * into blocks after the last statement, so they come last in the result. Numbers go through one
 * expression parser and are then narrowed by range-checking helpers. Errors leave through a call
 * that does not return, so no method has to clean up or report failure to its caller.
 */
#include "ScriptParser.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "ImageFile.h"

namespace rc {
namespace {

constexpr uint32_t kChildVisible = 0x50000000;   // WS_CHILD | WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kSetFont = 0x40;
constexpr uint32_t kDefaultDialogStyle = 0x80880000;   // WS_POPUP | WS_BORDER | WS_SYSMENU

// The cast to unsigned char matters: toupper is undefined for the negative values a signed char
// has from 0x80 up.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool OneOf(const Token& t, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (t.IsWord(w)) return true;
  return false;
}

// The short control statements: class, default style, whether a text comes first.
struct ShortControl {
  const char* keyword;
  const char* className;
  uint32_t style;
  bool hasText;
};
// The style column is added to WS_CHILD | WS_VISIBLE by DialogItem, so DEFPUSHBUTTON starts as
// 0x50000000 | 0x1 | 0x10000 = 0x50010001. The last column decides whether a text and a comma are
// read before the id.
constexpr ShortControl kShortControls[] = {
    {"LTEXT", "Static", 0x0 | kGroup, true},
    {"CTEXT", "Static", 0x1 | kGroup, true},
    {"RTEXT", "Static", 0x2 | kGroup, true},
    {"PUSHBUTTON", "Button", 0x0 | kTabStop, true},
    {"DEFPUSHBUTTON", "Button", 0x1 | kTabStop, true},
    {"CHECKBOX", "Button", 0x2 | kTabStop, true},
    {"AUTOCHECKBOX", "Button", 0x3 | kTabStop, true},
    {"RADIOBUTTON", "Button", 0x4 | kTabStop, true},
    {"STATE3", "Button", 0x5 | kTabStop, true},
    {"AUTO3STATE", "Button", 0x6 | kTabStop, true},
    {"GROUPBOX", "Button", 0x7, true},
    {"AUTORADIOBUTTON", "Button", 0x9 | kTabStop, true},
    {"EDITTEXT", "Edit", 0x0 | kBorder | kTabStop, false},
    {"LISTBOX", "ListBox", 0x1 | kBorder, false},
    {"COMBOBOX", "ComboBox", 0x1 | kTabStop, false},
    {"SCROLLBAR", "ScrollBar", 0x0, false},
};

// Gives the class name in the spelling written to the template, or null when the word is not a
// predefined class; the caller then keeps the word as the script spells it.
const char* PredefinedClass(const Token& t) {
  static const std::pair<const char*, const char*> kClasses[] = {
      {"BUTTON", "Button"}, {"EDIT", "Edit"},           {"STATIC", "Static"},
      {"LISTBOX", "ListBox"}, {"SCROLLBAR", "ScrollBar"}, {"COMBOBOX", "ComboBox"}};
  for (auto& [word, name] : kClasses)
    if (t.IsWord(word)) return name;
  return nullptr;
}

// Dialog template strings: text, or 0xFF and a number.
void PutText(std::vector<uint8_t>& out, const std::string& s) {
  PutBytes(out, s.data(), s.size());
  out.push_back(0);
}
// Takes no terminator: the 0xFF in place of a first character tells a reader that exactly one
// 16-bit number follows.
void PutOrdinal(std::vector<uint8_t>& out, uint16_t n) {
  out.push_back(0xFF);
  Put16(out, n);
}

}  // namespace

// Meant to be called once: the result is moved out of out_, while strings_ keeps its contents.
std::vector<Resource> ScriptParser::Parse() {
  while (lex_.Peek().kind != Token::End) Statement();
  // String tables: 16 strings a resource, numbered n / 16 + 1.
  std::map<uint32_t, std::vector<const std::string*>> blocks;
  // The blocks hold pointers into strings_, which stays unchanged from here on. String 17 goes to
  // block 17 / 16 + 1 = 2, slot 17 % 16 = 1.
  for (auto& [id, text] : strings_) {
    auto& slots = blocks[id / 16 + 1];
    slots.resize(16, nullptr);
    slots[id % 16] = &text.first;
  }
  for (auto& [number, slots] : blocks) {
    std::vector<uint8_t> data;
    for (const std::string* s : slots) {
      // Each string is a 16-bit length and its bytes, without a terminator. An unused slot still
      // writes a zero length, since a string is found by counting slots; a missing string and an
      // empty one therefore look the same.
      Put16(data, s ? static_cast<uint32_t>(s->size()) : 0);
      if (s) PutBytes(data, s->data(), s->size());
    }
    // Add is not needed to keep blocks apart, as the map's keys are distinct. The number fits 16
    // bits: the highest string, 65535, falls in block 4096.
    out_.push_back({ResId{kRtString, {}}, ResId{static_cast<uint16_t>(number), {}}, std::move(data)});
  }
  return std::move(out_);
}

// STRINGTABLE and LANGUAGE have no name in front, so they are tested before a name is read. For
// the rest the name comes first and the type keyword after it.
void ScriptParser::Statement() {
  // Copied, not referenced, so that an error can still point here after the lexer has moved on.
  const Token first = lex_.Peek();
  if (first.IsWord("STRINGTABLE")) {
    lex_.Next();
    StringTable();
    return;
  }
  if (first.IsWord("LANGUAGE")) {   // one language per module: nothing to record
    lex_.Next();
    Expr();
    Comma();
    Expr();
    return;
  }
  ResId name = ResourceName("resource name");
  const Token kind = lex_.Next();
  if (kind.kind == Token::End) Fail(first, "resource " + name.Describe() + " has no type");
  if (kind.IsWord("BITMAP")) return Bitmap(name);
  if (kind.IsWord("ICON")) return IconOrCursor(name, false);
  if (kind.IsWord("CURSOR")) return IconOrCursor(name, true);
  if (kind.IsWord("DIALOG")) return Dialog(name);
  if (kind.IsWord("ACCELERATORS")) return Accelerators(name);
  if (kind.IsWord("RCDATA")) return UserData(ResId{kRtRcData, {}}, name);
  // These must be caught before the next test, which would otherwise accept such a word as a
  // user-defined type name and store its contents as raw data.
  if (OneOf(kind, {"MENU", "MENUEX", "DIALOGEX", "VERSIONINFO", "FONT", "MESSAGETABLE", "TEXTINCLUDE",
                   "HTML", "MANIFEST", "DLGINIT", "TOOLBAR"}))
    Fail(kind, kind.text + " resources are not supported");
  if (kind.kind == Token::Ident || kind.kind == Token::String) {
    std::string type = Upper(kind.text);
    // The two comparisons cover bytes from 0x80 up whether char is signed (they are negative) or
    // unsigned (they exceed 0x7E).
    for (char c : type)
      if (c < 0x20 || c > 0x7E) Fail(kind, "resource type name with a character outside printable ASCII");
    if (type.empty()) Fail(kind, "empty resource type name");
    return UserData(ResId{0, type}, name);
  }
  if (kind.kind == Token::Number) {
    uint16_t type = Word(kind.value, kind, "resource type");
    // Numbers below 256 are held back for the types with their own statements; RCDATA passes
    // because its contents are raw bytes in either form. Type 256 is the first free one.
    if (type == 0 || (type < 256 && type != kRtRcData))
      Fail(kind, "type " + std::to_string(type) + " is a standard type: use its statement");
    return UserData(ResId{type, {}}, name);
  }
  Fail(kind, "expected a resource type after " + name.Describe());
}

// Reads a name as text or number; the what argument is used for messages. A bare word or a string
// gives an upper-cased text name, anything else is parsed as an expression from 1 to 65535.
ResId ScriptParser::ResourceName(const char* what) {
  const Token t = lex_.Peek();
  ResId id;
  if (t.kind == Token::Ident || t.kind == Token::String) {
    lex_.Next();
    if (t.kind == Token::String && t.text.size() > 1 && t.text[0] == '#') {
      // "#123" names the number 123, as lookups by text do.
      int64_t v = 0;
      // For "#123" v runs 1, 12, 123. Stopping once v passes 0xFFFF keeps a long run of digits
      // from overflowing. A non-digit, zero or too large a number falls through, and the text is
      // kept as a name, '#' included.
      for (size_t i = 1; i < t.text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t.text[i]))) { v = -1; break; }
        v = v * 10 + (t.text[i] - '0');
        if (v > 0xFFFF) break;
      }
      if (v > 0 && v <= 0xFFFF) {
        id.number = static_cast<uint16_t>(v);
        return id;
      }
    }
    id.name = Upper(t.text);
    if (id.name.empty()) Fail(t, std::string("empty ") + what);
    for (char c : id.name)
      if (c < 0x20 || c > 0x7E) Fail(t, std::string(what) + " with a character outside printable ASCII");
    return id;
  }
  int64_t v = Expr();
  if (v < 1 || v > 0xFFFF) Fail(t, std::string(what) + " " + std::to_string(v) + " out of range 1..65535");
  id.number = static_cast<uint16_t>(v);
  return id;
}

// Resources are compared by type and name together, so a bitmap and an icon may share a name. The
// token is where a duplicate is reported.
void ScriptParser::Add(const ResId& type, const ResId& name, std::vector<uint8_t> data, const Token& at) {
  for (const Resource& r : out_)
    if (r.type == type && r.name == name) Fail(at, "resource " + name.Describe() + " defined twice");
  out_.push_back({type, name, std::move(data)});
}

// The token decides the directory: a picture named in an included script is looked up beside that
// script, not beside the main one. A leading '/' makes the path absolute. The path is recorded
// once the read has succeeded, and again each time the same file is named.
std::vector<uint8_t> ScriptParser::ReadFile(const Token& at, const std::string& name) {
  std::string path = !name.empty() && name[0] == '/' ? name : DirOf(at.file) + "/" + name;
  std::string s;
  if (!ReadSourceFile(path, &s)) Fail(at, "cannot open \"" + path + "\"");
  dataFiles_.push_back(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// ---- expressions -------------------------------------------------------------

int64_t ScriptParser::StyleExpr(int64_t base) {
  // Ordinary expressions start from 0, where NOT can clear just the bits set earlier in the same
  // expression.
  int64_t acc = base;
  for (;;) {
    if (lex_.Peek().IsWord("NOT")) {
      lex_.Next();
      acc &= ~Binary(0);
    } else {
      acc |= Binary(0);
    }
    if (!lex_.Peek().IsPunct("|")) return acc;
    lex_.Next();
  }
}

// Precedence climbing: the level indexes kLevels from loosest to tightest, and one past the end is
// a single operand. The right side is read one level tighter and the loop folds it into v, which
// makes operators left-associative: 10 - 4 - 3 is 3, and in 2 + 3 * 4 the product 12 is formed
// first.
int64_t ScriptParser::Binary(int level) {
  static const std::vector<std::vector<const char*>> kLevels = {{"^"}, {"&"}, {"+", "-"}, {"*", "/", "%"}};
  if (level == static_cast<int>(kLevels.size())) return Unary();
  int64_t v = Binary(level + 1);
  for (;;) {
    // This reference is used up before Next is called below, which moves the lexer past the token;
    // the operator is then kept as a copy for messages.
    const Token& t = lex_.Peek();
    const char* op = nullptr;
    for (const char* o : kLevels[level])
      if (t.IsPunct(o)) op = o;
    if (!op) return v;
    Token at = lex_.Next();
    int64_t r = Binary(level + 1);
    switch (op[0]) {
      case '^': v ^= r; break;
      case '&': v &= r; break;
      case '+': v += r; break;
      case '-': v -= r; break;
      case '*':
        // Multiplication is checked by the builtin because a signed overflow would already be
        // undefined by the time of the range test below.
        if (__builtin_mul_overflow(v, r, &v)) Fail(at, "value out of range");
        break;
      default:
        if (r == 0) Fail(at, "division by zero");
        v = op[0] == '/' ? v / r : v % r;
    }
    // Applied after each operator, so intermediate results count too: 0xFFFFFFFF + 1 - 1 is
    // refused although the final value would fit. The range is wider than 32 bits signed or
    // unsigned; Word, Coord and Dword do the final narrowing.
    if (v > 0xFFFFFFFFll || v < -0x100000000ll) Fail(at, "value out of range");
  }
}

int64_t ScriptParser::Unary() {
  // Counts the nesting for as long as this call lives. The destructor restores depth_ on each way
  // out, including an exception from Fail.
  struct Nest {
    explicit Nest(int& d) : depth(d) { ++depth; }
    ~Nest() { --depth; }
    int& depth;
  } nest(depth_);
  Token t = lex_.Next();
  // Signs, '~' and parentheses all recurse through here, so this one test limits them all: 256
  // levels pass, the next one fails.
  if (depth_ > kMaxExpressionDepth) Fail(t, "expression nested too deeply");
  if (t.IsPunct("-")) return -Unary();
  if (t.IsPunct("+")) return Unary();
  // Works on 64 bits, so ~0 is -1; Word later makes that 0xFFFF and Dword 0xFFFFFFFF.
  if (t.IsPunct("~")) return ~Unary();
  if (t.IsPunct("(")) {
    // Parentheses start again from zero, so a NOT inside them affects the bits within them and not
    // the style outside.
    int64_t v = StyleExpr(0);
    if (!lex_.Next().IsPunct(")")) Fail(t, "expected ')'");
    return v;
  }
  if (t.kind == Token::Number) return t.value;
  if (t.kind == Token::Ident) Fail(t, "unknown name " + t.text);
  if (t.kind == Token::End) Fail(t, "script ends where a number was expected");
  Fail(t, "expected a number, found '" + t.text + "'");
}

// Accepts both the signed and the unsigned reading of 16 bits, so an id of -1 becomes 0xFFFF.
uint16_t ScriptParser::Word(int64_t v, const Token& at, const char* what) {
  if (v < -32768 || v > 65535) Fail(at, std::string(what) + " " + std::to_string(v) + " does not fit 16 bits");
  return static_cast<uint16_t>(v);
}

// Signed only, unlike Word: 40000 is refused here because it would come back as a negative
// position.
int16_t ScriptParser::Coord(int64_t v, const Token& at, const char* what) {
  if (v < -32768 || v > 32767) Fail(at, std::string(what) + " " + std::to_string(v) + " out of range");
  return static_cast<int16_t>(v);
}

// Takes signed and unsigned 32-bit values alike; -1 becomes 0xFFFFFFFF.
uint32_t ScriptParser::Dword(int64_t v, const Token& at, const char* what) {
  if (v < -0x80000000ll || v > 0xFFFFFFFFll) Fail(at, std::string(what) + " does not fit 32 bits");
  return static_cast<uint32_t>(v);
}

std::string ScriptParser::StringLit(const char* what, bool joinAdjacent) {
  Token t = lex_.Next();
  if (t.kind != Token::String) Fail(t, std::string("expected ") + what + " in double quotes");
  std::string s = t.text;
  // In a string table "a" "b" is "ab"; elsewhere a string may be followed by
  // the next statement's name, so nothing is joined.
  while (joinAdjacent && lex_.Peek().kind == Token::String) s += lex_.Next().text;
  return s;
}

void ScriptParser::Comma() {
  Token t = lex_.Next();
  if (!t.IsPunct(",")) Fail(t, t.kind == Token::End ? "script ends where ',' was expected" : "expected ',' before '" + t.text + "'");
}

bool ScriptParser::EatComma() {
  if (!lex_.Peek().IsPunct(",")) return false;
  lex_.Next();
  return true;
}

void ScriptParser::Begin() {
  Token t = lex_.Next();
  if (!t.IsWord("BEGIN") && !t.IsPunct("{")) Fail(t, "expected BEGIN");
}

// Consumes the END when it finds one, so a loop must test it once per entry and stop at the first
// true. Failing at the end of the script keeps those loops from running on without input.
bool ScriptParser::AtEnd() {
  const Token& t = lex_.Peek();
  if (t.kind == Token::End) Fail(t, "script ends before END");
  if (t.IsWord("END") || t.IsPunct("}")) {
    lex_.Next();
    return true;
  }
  return false;
}

void ScriptParser::SkipMemoryOptions() {
  while (OneOf(lex_.Peek(), {"MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL", "DISCARDABLE",
                             "SHARED", "NONSHARED"}))
    lex_.Next();
}

// ---- statements --------------------------------------------------------------

void ScriptParser::StringTable() {
  SkipMemoryOptions();
  while (OneOf(lex_.Peek(), {"LANGUAGE", "CHARACTERISTICS", "VERSION"})) {
    // The three options share the first expression; LANGUAGE alone has a second one after a comma.
    bool language = lex_.Next().IsWord("LANGUAGE");
    Expr();
    if (language) {
      Comma();
      Expr();
    }
  }
  Begin();
  while (!AtEnd()) {
    Token at = lex_.Peek();
    int64_t id = Expr();
    if (id < 0 || id > 0xFFFF) Fail(at, "string number " + std::to_string(id) + " out of range 0..65535");
    // The comma is optional: the id's expression ends by itself at the string, which is no
    // operator.
    EatComma();
    std::string text = StringLit("the string", true);
    // The length is written in 16 bits by Parse, which sets this limit.
    if (text.size() > 0xFFFF) Fail(at, "string longer than 65535 bytes");
    // emplace leaves an existing entry untouched, so the stored token still gives the line of the
    // first definition. Numbers are unique over all string tables of the script, not just this
    // one.
    auto [it, fresh] = strings_.emplace(static_cast<uint32_t>(id), std::make_pair(text, at));
    if (!fresh) Fail(at, "string " + std::to_string(id) + " defined twice (first at line " +
                             std::to_string(it->second.second.line) + ")");
  }
}

// Writes six bytes for each entry: flags, key and command, 16 bits each. The key's meaning depends
// on options that come after it, so its checks wait until those have been read.
void ScriptParser::Accelerators(const ResId& name) {
  Token at = lex_.Peek();
  SkipMemoryOptions();
  Begin();
  std::vector<uint8_t> data;
  while (!AtEnd()) {
    Token ev = lex_.Peek();
    bool fromString = ev.kind == Token::String;
    bool control = false;
    int64_t key;
    if (fromString) {
      lex_.Next();
      if (ev.text.size() == 2 && ev.text[0] == '^') {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ev.text[1])));
        if (c < 'A' || c > 'Z') Fail(ev, "\"^x\" needs a letter");
        // "^C" gives 'C' - 'A' + 1 = 3, the control character itself.
        key = c - 'A' + 1;
        control = true;
      } else if (ev.text.size() == 1) {
        key = static_cast<unsigned char>(ev.text[0]);
      } else {
        Fail(ev, "an accelerator key is one character, \"^\" and a letter, or a key code");
      }
    } else {
      key = Expr();
    }
    Comma();
    // Kept before Expr consumes it, so that a range error points at the start of the value. The
    // same pattern is used for other numbers below.
    Token cmdAt = lex_.Peek();
    uint16_t command = Word(Expr(), cmdAt, "command");
    uint16_t flags = 0;
    bool ascii = false;
    while (EatComma()) {
      Token f = lex_.Next();
      if (f.IsWord("VIRTKEY")) flags |= 0x01;
      else if (f.IsWord("ASCII")) ascii = true;
      else if (f.IsWord("NOINVERT")) flags |= 0x02;
      else if (f.IsWord("SHIFT")) flags |= 0x04;
      else if (f.IsWord("CONTROL")) flags |= 0x08;
      else if (f.IsWord("ALT")) flags |= 0x10;
      else Fail(f, "unknown accelerator option '" + f.text + "'");
    }
    if (ascii && (flags & 0x01)) Fail(ev, "an accelerator is either VIRTKEY or ASCII");
    if (flags & 0x01) {
      if (control) Fail(ev, "\"^x\" is a character, not a virtual key");
      // A character names the virtual key of its upper-case letter or digit.
      if (fromString) key = std::toupper(static_cast<int>(key));
      if (key < 1 || key > 0xFF) Fail(ev, "virtual-key code " + std::to_string(key) + " out of range");
    } else {
      // ALT is allowed with a character; SHIFT and CONTROL are not.
      if (flags & (0x04 | 0x08)) Fail(ev, "SHIFT and CONTROL need VIRTKEY");
      if (key < 0 || key > 0xFF) Fail(ev, "character code " + std::to_string(key) + " out of range");
    }
    Put16(data, flags);
    Put16(data, static_cast<uint32_t>(key));
    Put16(data, command);
  }
  // Also protects the next line, where size() - 6 would wrap around on an empty table.
  if (data.empty()) Fail(at, "accelerator table without entries");
  // Flags the last entry as the end of the table. With two entries the size is 12, so the byte
  // changed is at 6, where the second entry's flags start.
  data[data.size() - 6] |= 0x80;
  Add(ResId{kRtAccelerator, {}}, name, std::move(data), at);
}

// Reads the position, then optional clauses in any order, then the controls. A repeated clause
// such as CAPTION replaces the earlier one. The first token that is no clause ends the list and
// must be BEGIN.
void ScriptParser::Dialog(const ResId& name) {
  Token at = lex_.Peek();
  SkipMemoryOptions();
  int16_t geom[4];
  static const char* const kWhat[4] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    if (i) Comma();
    Token t = lex_.Peek();
    geom[i] = Coord(Expr(), t, kWhat[i]);
  }
  bool styled = false, hasCaption = false, hasFont = false;
  uint32_t style = 0;
  std::string caption, className, face, menu;
  // -1 means no menu number was given; the menu is then written as text, which is empty without a
  // MENU clause.
  int menuNumber = -1;
  uint16_t pointSize = 0;
  for (;;) {
    const Token t = lex_.Peek();
    if (t.IsWord("STYLE")) {
      lex_.Next();
      // Starts from 0, so an explicit STYLE replaces the default dialog style instead of adding to
      // it.
      style = Dword(StyleExpr(0), t, "style");
      styled = true;
    } else if (t.IsWord("CAPTION")) {
      lex_.Next();
      caption = StringLit("the caption");
      hasCaption = true;
    } else if (t.IsWord("FONT")) {
      lex_.Next();
      Token s = lex_.Peek();
      int64_t size = Expr();
      if (size < 1 || size > 0x7FFF) Fail(s, "font size out of range");
      pointSize = static_cast<uint16_t>(size);
      Comma();
      face = StringLit("the font face");
      if (face.empty()) Fail(s, "empty font face");
      if (lex_.Peek().IsPunct(",")) Fail(lex_.Peek(), "FONT takes a size and a face only");
      hasFont = true;
    } else if (t.IsWord("CLASS")) {
      lex_.Next();
      Token c = lex_.Next();
      if (c.kind != Token::String && c.kind != Token::Ident) Fail(c, "expected a class name");
      className = c.text;
    } else if (t.IsWord("MENU")) {
      lex_.Next();
      ResId m = ResourceName("menu name");
      if (m.IsNumber()) menuNumber = m.number;
      else menu = m.name;
    } else if (t.IsWord("EXSTYLE")) {
      Fail(t, "EXSTYLE is not supported");
    } else if (OneOf(t, {"CHARACTERISTICS", "VERSION"})) {
      lex_.Next();
      Expr();
    } else if (t.IsWord("LANGUAGE")) {
      lex_.Next();
      Expr();
      Comma();
      Expr();
    } else {
      break;
    }
  }
  if (!styled) style = kDefaultDialogStyle;
  // Added after all clauses are read, so it holds wherever STYLE stood and whatever it said. The
  // default style with a caption and a font becomes 0x80880000 | 0xC00000 | 0x40 = 0x80C80040.
  if (hasCaption) style |= kCaption;
  if (hasFont) style |= kSetFont;
  else pointSize = 0;

  Begin();
  // The controls are collected apart because their count is written ahead of them.
  std::vector<uint8_t> items;
  int count = 0;
  while (!AtEnd()) DialogItem(items, &count);
  if (count > 0xFFFF) Fail(at, "too many controls");

  std::vector<uint8_t> data;
  Put32(data, style);
  // Coordinates are stored as 16-bit two's complement: -5 is written as 0xFFFB.
  for (int16_t g : geom) Put16(data, static_cast<uint16_t>(g));
  Put16(data, static_cast<uint32_t>(count));
  Put16(data, pointSize);
  if (menuNumber >= 0) PutOrdinal(data, static_cast<uint16_t>(menuNumber));
  else PutText(data, menu);
  PutText(data, className);
  PutText(data, caption);
  PutText(data, face);
  PutBytes(data, items.data(), items.size());
  Add(ResId{kRtDialog, {}}, name, std::move(data), at);
}

// Appends one control to items and counts it. The forms differ in the order of their operands, so
// each branch fills the same variables and the common tail writes them.
void ScriptParser::DialogItem(std::vector<uint8_t>& items, int* count) {
  const Token kw = lex_.Next();
  std::string className, text;
  // Stays -1 while the text is a string. Word returns an unsigned value, so a number read from the
  // script is never negative here.
  int textOrdinal = -1;
  // Neither style nor id has an initial value; each branch has to set both before the tail writes
  // them.
  uint32_t style;
  uint16_t id;
  int16_t geom[4] = {0, 0, 0, 0};
  static const char* const kWhat[4] = {"x", "y", "width", "height"};

  auto readText = [&]() {
    const Token t = lex_.Peek();
    if (t.kind == Token::String) {
      text = StringLit("the text");
    } else {
      int64_t v = Expr();
      textOrdinal = Word(v, t, "resource number");
    }
  };
  auto readId = [&]() {
    Token t = lex_.Peek();
    id = Word(Expr(), t, "control id");
  };
  // Each number is preceded by its comma, the first included, so callers must leave the comma
  // after the previous operand unread.
  auto readGeometry = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Comma();
      Token t = lex_.Peek();
      geom[i] = Coord(Expr(), t, kWhat[i]);
    }
  };

  if (kw.IsWord("CONTROL")) {
    readText();
    Comma();
    readId();
    Comma();
    Token c = lex_.Next();
    // A quoted class is kept as written. A bare word is first matched with the predefined classes,
    // so button and BUTTON both give "Button".
    if (c.kind == Token::String) className = c.text;
    else if (const char* pre = PredefinedClass(c)) className = pre;
    else if (c.kind == Token::Ident) className = c.text;
    else Fail(c, "expected a control class");
    if (className.empty()) Fail(c, "empty control class");
    Comma();
    Token s = lex_.Peek();
    // The base lets the script take default bits away: NOT 0x10000000 leaves 0x40000000, a child
    // that starts hidden. In this form the style comes before the position.
    style = Dword(StyleExpr(kChildVisible), s, "style");
    readGeometry(4);
    if (lex_.Peek().IsPunct(",")) Fail(lex_.Peek(), "extended styles are not supported");
  } else if (kw.IsWord("ICON")) {
    className = "Static";
    readText();
    Comma();
    readId();
    // Width and height are optional and stay 0 when left out, but a width must be followed by a
    // height.
    readGeometry(2);
    style = kChildVisible | 0x3;   // SS_ICON
    if (EatComma()) {
      Token t = lex_.Peek();
      geom[2] = Coord(Expr(), t, "width");
      Comma();
      t = lex_.Peek();
      geom[3] = Coord(Expr(), t, "height");
      if (EatComma()) {
        Token s = lex_.Peek();
        style = Dword(StyleExpr(style), s, "style");
      }
    }
  } else {
    const ShortControl* sc = nullptr;
    for (const ShortControl& k : kShortControls)
      if (kw.IsWord(k.keyword)) sc = &k;
    if (!sc) {
      if (kw.kind == Token::End) Fail(kw, "script ends inside a dialog");
      Fail(kw, "unknown control statement '" + kw.text + "'");
    }
    className = sc->className;
    if (sc->hasText) {
      readText();
      Comma();
    }
    readId();
    readGeometry(4);
    style = kChildVisible | sc->style;
    if (EatComma()) {
      Token s = lex_.Peek();
      // The statement's own default is the base, so a given style adds to it and NOT can remove
      // from it, such as the tab stop of a push button.
      style = Dword(StyleExpr(style), s, "style");
    }
    if (lex_.Peek().IsPunct(",")) Fail(lex_.Peek(), "extended styles are not supported");
  }

  Put32(items, style);
  for (int16_t g : geom) Put16(items, static_cast<uint16_t>(g));
  Put16(items, id);
  PutText(items, className);
  if (textOrdinal >= 0) PutOrdinal(items, static_cast<uint16_t>(textOrdinal));
  else PutText(items, text);
  ++*count;
}

void ScriptParser::Bitmap(const ResId& name) {
  SkipMemoryOptions();
  // Taken at the file name, after the memory options, since ReadFile uses this token's file to
  // find the picture.
  Token at = lex_.Peek();
  std::string file = StringLit("the bitmap file name");
  std::vector<uint8_t> dib;
  std::string error;
  if (!BitmapFileToPackedDib(ReadFile(at, file), &dib, &error)) Fail(at, file + ": " + error);
  Add(ResId{kRtBitmap, {}}, name, std::move(dib), at);
}

// One file gives several resources: each image is stored under a number of its own, and a group
// resource under the script's name lists them.
void ScriptParser::IconOrCursor(const ResId& name, bool cursor) {
  SkipMemoryOptions();
  Token at = lex_.Peek();
  std::string file = StringLit(cursor ? "the cursor file name" : "the icon file name");
  std::vector<IconImage> images;
  std::string error;
  if (!ReadIconFile(ReadFile(at, file), cursor, &images, &error)) Fail(at, file + ": " + error);
  std::vector<uint8_t> group;
  Put16(group, 0);
  Put16(group, cursor ? 2 : 1);
  Put16(group, static_cast<uint32_t>(images.size()));
  for (IconImage& img : images) {
    // Icons and cursors are numbered separately, from 1 and on through the whole script, so images
    // of different files do not collide.
    int& counter = cursor ? cursorImages_ : iconImages_;
    if (counter >= 0xFFFF) Fail(at, "too many images");
    uint16_t number = static_cast<uint16_t>(++counter);
    std::vector<uint8_t> data;
    // A cursor's data starts with its hot spot. Those 4 bytes count in the size put into the
    // group: a picture of 1000 bytes is listed as 1004.
    if (cursor) {
      Put16(data, static_cast<uint32_t>(img.hotX));
      Put16(data, static_cast<uint32_t>(img.hotY));
    }
    PutBytes(data, img.dib.data(), img.dib.size());
    Put16(group, static_cast<uint32_t>(img.width));
    Put16(group, static_cast<uint32_t>(img.height));
    Put16(group, 1);
    Put16(group, static_cast<uint32_t>(img.bitCount));
    // The size has to be read before data is moved into Add below.
    Put32(group, static_cast<uint32_t>(data.size()));
    Put16(group, number);
    Add(ResId{cursor ? kRtCursor : kRtIcon, {}}, ResId{number, {}}, std::move(data), at);
  }
  Add(ResId{cursor ? kRtGroupCursor : kRtGroupIcon, {}}, name, std::move(group), at);
}

// Stores raw bytes for RCDATA and user-defined types: a string right after the type names a file,
// otherwise a BEGIN block lists the contents. An empty block gives an empty resource.
void ScriptParser::UserData(const ResId& type, const ResId& name) {
  SkipMemoryOptions();
  Token at = lex_.Peek();
  if (at.kind == Token::String) {
    std::string file = StringLit("the file name");
    Add(type, name, ReadFile(at, file), at);
    return;
  }
  Begin();
  std::vector<uint8_t> data;
  while (!AtEnd()) {
    const Token t = lex_.Peek();
    if (t.kind == Token::String) {
      std::string s = StringLit("text");
      PutBytes(data, s.data(), s.size());   // no terminator, as the classic compiler writes it
    } else {
      // The first token alone sets the width of the whole expression. "12, 34L" writes 2 + 4 = 6
      // bytes, while "(34L)" starts with a parenthesis and writes 2.
      bool isLong = t.kind == Token::Number && !t.text.empty() &&
                    (t.text.back() == 'L' || t.text.back() == 'l');
      int64_t v = Expr();
      if (isLong) Put32(data, Dword(v, t, "value"));
      else Put16(data, Word(v, t, "value"));
    }
    // Commas are optional between values, and one before END is accepted.
    EatComma();
  }
  Add(type, name, std::move(data), at);
}

}  // namespace rc
