// The statements of a resource script, turned into the resources of the
// block (ResourceBlock.h).
//
//   name BITMAP "file.bmp"          name ICON "file.ico"      name CURSOR "file.cur"
//   name RCDATA "file" | BEGIN "text", 12, 34L END           name TYPE "file" | BEGIN ... END
//   STRINGTABLE BEGIN id, "text" ["more text"...] ... END
//   name ACCELERATORS BEGIN event, command [, VIRTKEY|ASCII, NOINVERT, SHIFT, CONTROL, ALT] ... END
//   name DIALOG x, y, cx, cy
//     STYLE expr | CAPTION "text" | FONT size, "face" | CLASS "name" | MENU name
//   BEGIN
//     CONTROL "text", id, class, style, x, y, cx, cy
//     PUSHBUTTON "text", id, x, y, cx, cy [, style]       (also DEFPUSHBUTTON, LTEXT,
//       CTEXT, RTEXT, GROUPBOX, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON,
//       STATE3, AUTO3STATE)
//     EDITTEXT id, x, y, cx, cy [, style]                 (also LISTBOX, COMBOBOX, SCROLLBAR)
//     ICON name, id, x, y [, cx, cy [, style]]
//   END
//
// A name is a number (an expression, or a #defined name) or an identifier or
// string, kept upper-cased. Keywords are read without regard to case; BEGIN
// and END may be written { and }. Memory options (MOVEABLE, PURE, PRELOAD,
// DISCARDABLE, ...) are accepted and have no effect.
//
// Styles as the classic compiler makes them: a control gets WS_CHILD |
// WS_VISIBLE and its statement's default style, and the style given is added
// to those; "NOT x" removes x. A dialog without STYLE gets WS_POPUP |
// WS_BORDER | WS_SYSMENU; CAPTION adds WS_CAPTION and FONT adds DS_SETFONT.
// File names are relative to the file that names them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ResourceBlock.h"
#include "ScriptLexer.h"

namespace rc {

class ScriptParser {
 public:
  explicit ScriptParser(ScriptLexer& lexer) : lex_(lexer) {}

  // The resources of the whole script; throws ScriptError.
  std::vector<Resource> Parse();
  // Picture and data files the script read (the build's dependencies).
  const std::vector<std::string>& DataFiles() const { return dataFiles_; }

 private:
  void Statement();
  void StringTable();
  void Accelerators(const ResId& name);
  void Dialog(const ResId& name);
  void DialogItem(std::vector<uint8_t>& items, int* count);
  void Bitmap(const ResId& name);
  void IconOrCursor(const ResId& name, bool cursor);
  void UserData(const ResId& type, const ResId& name);

  ResId ResourceName(const char* what);
  void Add(const ResId& type, const ResId& name, std::vector<uint8_t> data, const Token& at);
  std::vector<uint8_t> ReadFile(const Token& at, const std::string& name);

  int64_t Expr() { return StyleExpr(0); }
  int64_t StyleExpr(int64_t base);
  int64_t Binary(int level);
  int64_t Unary();
  uint16_t Word(int64_t v, const Token& at, const char* what);
  int16_t Coord(int64_t v, const Token& at, const char* what);
  uint32_t Dword(int64_t v, const Token& at, const char* what);
  std::string StringLit(const char* what, bool joinAdjacent = false);
  void Comma();
  bool EatComma();
  void Begin();
  bool AtEnd();
  void SkipMemoryOptions();
  [[noreturn]] void Fail(const Token& at, const std::string& message) { lex_.Fail(at, message); }

  ScriptLexer& lex_;
  std::vector<Resource> out_;
  std::map<uint32_t, std::pair<std::string, Token>> strings_;
  std::vector<std::string> dataFiles_;
  int depth_ = 0;        // expression nesting
  int iconImages_ = 0;
  int cursorImages_ = 0;
};

}  // namespace rc
