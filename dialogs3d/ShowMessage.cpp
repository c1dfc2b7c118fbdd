/*
 * Builds a message dialog, fills it from the program's string table during set-up, and runs it
 * modally until a button or a right click ends it. The id given to EndWith comes back through Run
 * as the caller's answer. The argument is kept only as a pointer, so the caller's text must last
 * until the dialog ends.
 */
#include "dialogs3d/ShowMessage.h"

#include "framework/Application.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr int kMaxText = 255;

// ExecDialog deletes the dialog itself, so only the path without an application object deletes it
// here; the dialog must come from new.
int Run(MessageDialog* dialog) {
  if (fw::Application* app = fw::GetApplication()) return app->ExecDialog(dialog);
  int result = dialog->Execute();
  delete dialog;
  return result;
}
}  // namespace

const fw::MessageMap MessageDialog::kMessageMap{&PlayerDialog::kMessageMap, {
    fw::OnChild<&MessageDialog::OnEndButton>(4),
    fw::OnChild<&MessageDialog::OnEndButton>(IDYES),
    fw::OnChild<&MessageDialog::OnEndButton>(IDNO),
    fw::OnChild<&MessageDialog::OnEndButton>(8),
    fw::OnMessage<&MessageDialog::OnRightDown>(WM_RBUTTONDOWN),
}};

MessageDialog::MessageDialog(fw::Window* parent, const char* templateName, int captionNumber, int textNumber,
                             int positionMode, const char* argument)
    : PlayerDialog(parent, templateName, positionMode),
      captionNumber(static_cast<int16_t>(captionNumber)),
      textNumber(static_cast<int16_t>(textNumber)),
      argument_(argument),
      hasArgument_(argument != nullptr) {}

void MessageDialog::SetupWindow() {
  PlayerDialog::SetupWindow();
  HINSTANCE instance = rt::ProgramInstance();
  char text[kMaxText + 1];
  if (captionNumber != kKeepCaption) {
    // The cast undoes the sign of the 16-bit field: 40000 is stored as -25536 and becomes 40000
    // again.
    LoadString(instance, static_cast<UINT>(static_cast<uint16_t>(captionNumber)), text, sizeof text);
    SetWindowText(Handle(), text);
  }
  LoadString(instance, static_cast<UINT>(static_cast<uint16_t>(textNumber)), text, sizeof text);
  if (hasArgument_) {
    // The argument is put in as text; it is never read as a format.
    char formatted[kMaxText + 1];
    // A negative result means the text did not fit, so the last byte is set to end the string.
    if (wnsprintf(formatted, sizeof formatted, text, argument_) < 0) formatted[kMaxText] = '\0';
    SetDlgItemText(Handle(), kTextControl, formatted);
  } else {
    SetDlgItemText(Handle(), kTextControl, text);
  }
}

void MessageDialog::OnEndButton(fw::Message& m) { EndWith(m.Id()); }

void MessageDialog::OnRightDown(fw::Message& m) {
  EndWith(GetDlgItem(Handle(), IDOK) ? IDOK : IDYES);
  m.result = 0;
}

int ShowMessage(fw::Window* parent, const char* templateName, int captionNumber, int textNumber, int positionMode) {
  return Run(new MessageDialog(parent, templateName, captionNumber, textNumber, positionMode));
}

int ShowMessageWithText(fw::Window* parent, const char* templateName, int captionNumber, int textNumber,
                        int positionMode, const char* text) {
  // A null text becomes an empty one, so the string is still formatted and its "%s" is not shown.
  return Run(new MessageDialog(parent, templateName, captionNumber, textNumber, positionMode, text ? text : ""));
}

}  // namespace diskorax
