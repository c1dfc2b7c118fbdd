// The message dialogs through which the player tells the user everything: a
// string-table text (and, for the variant with an argument, that text put in
// for its "%s") in the template "DLG_MESSAGEL" or "DLG_MESSAGEB", with the
// control library's information picture.
#pragma once

#include "dialogs3d/PlayerDialog.h"

namespace diskorax {

class MessageDialog : public PlayerDialog {
 public:
  static constexpr int kTextControl = 101;
  static constexpr int kKeepCaption = -1;

  MessageDialog(fw::Window* parent, const char* templateName, int captionNumber, int textNumber, int positionMode,
                const char* argument = nullptr);
  void SetupWindow() override;

  int16_t captionNumber;
  int16_t textNumber;

 private:
  void OnEndButton(fw::Message& m);
  void OnRightDown(fw::Message& m);

  const char* argument_;
  bool hasArgument_;

  FW_MESSAGE_MAP()
};

// Runs a message dialog; the caption number -1 keeps the template's caption.
// Answers the id of the button that ended it (-1 when it could not be shown).
int ShowMessage(fw::Window* parent, const char* templateName, int captionNumber, int textNumber, int positionMode);
int ShowMessageWithText(fw::Window* parent, const char* templateName, int captionNumber, int textNumber,
                        int positionMode, const char* text);

}  // namespace diskorax
