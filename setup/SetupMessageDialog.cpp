/*
 * Shows one string-table text with its argument and answers with the id of the button that ended
 * it. SetupWindow loads and fills in the text, FitText breaks it to the field's width and enlarges
 * the dialog where needed, and only then is the pointer moved, since the centre depends on the
 * final size. Every way of ending that is handled here goes through EndWith.
 */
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
  // Through uint16_t first, so that a number above 32767, negative in the int16_t field, is not
  // sign-extended.
  LoadString(rt::ProgramInstance(), static_cast<UINT>(static_cast<uint16_t>(textNumber)), format, sizeof format);
  // The argument is put in as text; it is never read as a format.
  char text[kMaxText + 1];
  // A negative result means the text did not fit; the last byte then closes the string.
  if (wnsprintf(text, sizeof text, format, argument_.c_str()) < 0) text[kMaxText] = '\0';
  FitText(text);
  RECT r;
  GetWindowRect(Handle(), &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool SetupMessageDialog::CloseWindow() {
  // A No button marks the dialog as a question; other dialogs close as the base class does it.
  if (GetDlgItem(Handle(), IDNO)) {
    EndWith(IDNO);
    return true;
  }
  return SetupDialog::CloseWindow();
}

void SetupMessageDialog::FitText(const std::string& text) {
  HWND field = GetDlgItem(Handle(), kTextControl);
  if (!field) return;
  RECT client;
  GetClientRect(field, &client);
  int width = client.right - client.left;
  HDC dc = GetDC(field);
  // Measured in the field's own font, or the widths would not match what it draws.
  HGDIOBJ oldFont = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(field, WM_GETFONT, 0, 0)));
  auto widthOf = [&](const std::string& s) {
    SIZE size{};
    GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
  };
  // Words too wide for a line are broken: after a slash where one fits,
  // else before the first character that does not.
  std::string shown;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of(" \n", i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    while (width > 0 && widthOf(word) > width) {
      // At least one character is taken, even if it is too wide, so the loop always moves on.
      size_t cut = 1;
      while (cut < word.size() && widthOf(word.substr(0, cut + 1)) <= width) ++cut;
      // Looks for a slash within the part that fits. With room for 10 equal characters,
      // "/opt/diskora/bin" becomes "/opt/", "diskora/" and "bin". A slash at position 0 does not
      // count, as it would leave a line with "/" alone.
      size_t slash = word.rfind('/', cut - 1);
      if (slash != std::string::npos && slash > 0) cut = slash + 1;
      shown += word.substr(0, cut) + "\n";
      word = word.substr(cut);
    }
    shown += word;
    if (end < text.size()) shown += text[end];
    i = end + 1;
  }
  RECT need{0, 0, width, 0};
  // DT_CALCRECT only measures the height; DT_NOPREFIX keeps an "&" in a path from being read as an
  // underline mark.
  DrawText(dc, shown.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  ReleaseDC(field, dc);
  SetWindowText(field, shown.c_str());

  int grow = (need.bottom - need.top) - (client.bottom - client.top);
  if (grow <= 0) return;
  RECT f;
  GetWindowRect(field, &f);
  // Positions are compared in screen coordinates against the field's rectangle from before any
  // move, while MoveWindow needs client coordinates. The field itself meets the second condition,
  // as its edges equal its own.
  for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT c;
    GetWindowRect(child, &c);
    POINT topLeft{c.left, c.top}, bottomRight{c.right, c.bottom};
    ScreenToClient(Handle(), &topLeft);
    ScreenToClient(Handle(), &bottomRight);
    int w = bottomRight.x - topLeft.x, h = bottomRight.y - topLeft.y;
    if (c.top >= f.bottom) {
      MoveWindow(child, topLeft.x, topLeft.y + grow, w, h, FALSE);   // buttons, the line
    } else if (c.top <= f.top && c.bottom >= f.bottom && c.left <= f.left && c.right >= f.right) {
      MoveWindow(child, topLeft.x, topLeft.y, w, h + grow, FALSE);   // the field and its frame
    }
  }
  RECT d;
  GetWindowRect(Handle(), &d);
  MoveWindow(Handle(), d.left, d.top, d.right - d.left, d.bottom - d.top + grow, TRUE);
  // The larger dialog is off centre until it is placed again.
  Place();
}

void SetupMessageDialog::OnEndButton(fw::Message& m) { EndWith(m.Id()); }

void SetupMessageDialog::OnRightDown(fw::Message& m) {
  EndWith(GetDlgItem(Handle(), IDOK) ? IDOK : IDYES);
  m.result = 0;
}

int RunSetupMessage(fw::Window* parent, const char* templateName, int textNumber, const std::string& argument) {
  auto* dialog = new SetupMessageDialog(parent, templateName, textNumber, argument);
  if (fw::Application* app = fw::GetApplication()) return app->ExecDialog(dialog);
  // Without an application object the dialog runs itself and is deleted here.
  int result = dialog->Execute();
  delete dialog;
  return result;
}

}  // namespace setup
