#include "setup/SetupMessageDialog.h"

#include "framework/Application.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace setup {
namespace {

// Wide enough for the longest text with a path of the longest length the
// setup takes, so that neither is ever cut.
constexpr int kMaxText = 1023;

}  // namespace

const fw::MessageMap SetupMessageDialog::kMessageMap{&SetupDialog::kMessageMap, {
    fw::OnChild<&SetupMessageDialog::OnEndButton>(4),
    fw::OnChild<&SetupMessageDialog::OnEndButton>(IDYES),
    fw::OnChild<&SetupMessageDialog::OnEndButton>(IDNO),
    fw::OnChild<&SetupMessageDialog::OnEndButton>(8),
    fw::OnMessage<&SetupMessageDialog::OnRightDown>(WM_RBUTTONDOWN),
}};

SetupMessageDialog::SetupMessageDialog(fw::Window* parent, const char* templateName, int textNumber,
                                       const std::string& argument)
    : SetupDialog(parent, templateName, kCentreOnInstall),
      textNumber(static_cast<int16_t>(textNumber)),
      argument_(argument) {}

void SetupMessageDialog::SetupWindow() {
  SetupDialog::SetupWindow();
  char format[kMaxText + 1];
  LoadString(rt::ProgramInstance(), static_cast<UINT>(static_cast<uint16_t>(textNumber)), format, sizeof format);
  // The argument is put in as text; it is never read as a format.
  char text[kMaxText + 1];
  if (wnsprintf(text, sizeof text, format, argument_.c_str()) < 0) text[kMaxText] = '\0';
  SetDlgItemText(Handle(), kTextControl, text);
  RECT r;
  GetWindowRect(Handle(), &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void SetupMessageDialog::OnEndButton(fw::Message& m) { EndWith(m.Id()); }

void SetupMessageDialog::OnRightDown(fw::Message& m) {
  EndWith(GetDlgItem(Handle(), IDOK) ? IDOK : IDYES);
  m.result = 0;
}

int RunSetupMessage(fw::Window* parent, const char* templateName, int textNumber, const std::string& argument) {
  auto* dialog = new SetupMessageDialog(parent, templateName, textNumber, argument);
  if (fw::Application* app = fw::GetApplication()) return app->ExecDialog(dialog);
  int result = dialog->Execute();
  delete dialog;
  return result;
}

}  // namespace setup
