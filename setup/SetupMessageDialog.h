// SetupMessageDialog: a question or message of the setup, a string-table
// text with the one argument put in for its "%s", in DLG_QUESTION or
// DLG_MESSAGEL. The mouse pointer jumps to its centre. It ends with the id
// of the button pressed (IDOK, IDCANCEL for Esc, 6 Ja, 7 Nein, 8, 4); a right
// click on its face answers OK where there is an OK button, else Ja. The
// title bar's close answers a question with Nein: users read it as "no".
//
// The text is always shown whole: a word wider than the text field (a long
// path) is broken after its slashes, or anywhere when it has none, and when
// the lines need more height than the field has, the field, the frame round
// it and the dialog grow and what lies below moves down.
#pragma once

#include <string>

#include "setup/SetupDialog.h"

namespace setup {

class SetupMessageDialog : public SetupDialog {
 public:
  static constexpr int kTextControl = 101;

  SetupMessageDialog(fw::Window* parent, const char* templateName, int textNumber, const std::string& argument);
  void SetupWindow() override;
  bool CloseWindow() override;

  int16_t textNumber;

 private:
  void OnEndButton(fw::Message& m);
  void OnRightDown(fw::Message& m);
  void FitText(const std::string& text);

  std::string argument_;

  FW_MESSAGE_MAP()
};

// Runs the dialog; answers the id that ended it, -1 when it could not be shown.
int RunSetupMessage(fw::Window* parent, const char* templateName, int textNumber, const std::string& argument = "");

}  // namespace setup
