/*
 * Shows the source and target paths and the percentage of a running copy. For new paths the dialog
 * first grows as far as the screen allows, and only then is each path measured again and shortened
 * to its field. Measuring uses the field's own font, so the widths match what is drawn.
 */
#include "setup/CopyProgressDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/windows.h"

namespace setup {

CopyProgressDialog::CopyProgressDialog(fw::Window* parent) : SetupDialog(parent, "DLG_PERCENT", kCentreOnInstall) {}

// The message is answered here and not passed to the base class.
void CopyProgressDialog::Cancel(fw::Message& m) { m.result = 0; }

namespace {

int TextWidth(HWND field, const std::string& s) {
  HDC dc = GetDC(field);
  // A DC from GetDC does not carry the control's font, so it is selected for measuring and the old
  // one put back before release.
  HGDIOBJ oldFont = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(field, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &size);
  SelectObject(dc, oldFont);
  ReleaseDC(field, dc);
  return size.cx;
}

int FieldWidth(HWND field) {
  RECT client;
  GetClientRect(field, &client);
  return client.right - client.left;
}

// The path as it fits the field: whole, or cut in its middle, the file
// name last.
std::string Fitted(HWND field, const std::string& path) {
  int width = FieldWidth(field);
  if (TextWidth(field, path) <= width) return path;
  // The tail keeps its slash: "/data/long/NAME.EXE" can become "/data/l.../NAME.EXE". The head is
  // used up before the tail loses characters from its front.
  size_t nameStart = path.find_last_of('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart;
  std::string head = path.substr(0, nameStart), tail = path.substr(nameStart);
  while (!head.empty() && TextWidth(field, head + "..." + tail) > width) head.pop_back();
  while (head.empty() && tail.size() > 1 && TextWidth(field, "..." + tail) > width) tail.erase(0, 1);
  return head + "..." + tail;
}

}  // namespace

void CopyProgressDialog::ShowCopyNames(const char* source, const char* target) {
  HWND fields[2] = {GetDlgItem(Handle(), kSourceControl), GetDlgItem(Handle(), kTargetControl)};
  std::string paths[2] = {source, target};
  if (!fields[0] || !fields[1]) return;
  // Wider as a path needs, up to the screen's width less a margin; every
  // control widens with the dialog, so the layout stays centred.
  int grow = 0;
  // A text of 300 in a field of 250 asks for 300 + 4 - 250 = 54 pixels more; the larger need of
  // the two counts.
  for (int i = 0; i < 2; ++i) grow = std::max(grow, TextWidth(fields[i], paths[i]) + 4 - FieldWidth(fields[i]));
  RECT d;
  GetWindowRect(Handle(), &d);
  grow = std::min(grow, GetSystemMetrics(SM_CXSCREEN) - 40 - (d.right - d.left));
  if (grow > 0) {
    for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT c;
      GetWindowRect(child, &c);
      POINT topLeft{c.left, c.top};
      // MoveWindow takes a child's place in its parent's client coordinates, while GetWindowRect
      // gave screen ones.
      ScreenToClient(Handle(), &topLeft);
      MoveWindow(child, topLeft.x, topLeft.y, c.right - c.left + grow, c.bottom - c.top, FALSE);
    }
    MoveWindow(Handle(), d.left, d.top, d.right - d.left + grow, d.bottom - d.top, TRUE);
    Place();
  }
  for (int i = 0; i < 2; ++i) SetWindowText(fields[i], Fitted(fields[i], paths[i]).c_str());
}

void CopyProgressDialog::ShowCopyPercent(int percent) {
  char text[6];
  std::snprintf(text, sizeof text, "%d", percent);
  SetDlgItemText(Handle(), kMeterControl, text);
}

}  // namespace setup
