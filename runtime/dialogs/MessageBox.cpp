// Message boxes: a modal dialog laid out for its text, with an icon and the
// buttons its type asks for.
#include <algorithm>
#include <map>
#include <vector>

#include "dialogs/DialogManager.h"
#include "runtime/controls.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/text.h"
#include "runtime/window.h"

using namespace rt;
using namespace rt::dlg;

namespace {

// Turns a text, a caption and MB_ flags into a dialog template and runs it modally. The text and
// button labels are measured in pixels with the system font, laid out, and converted to dialog
// units for the template. The box's type, default button and cancel flag reach the dialog
// procedure through a global that is set just for the creation call; from WM_INITDIALOG to
// WM_DESTROY they are kept per window. A button press arrives as WM_COMMAND and ends the dialog
// with that button's id.
struct ButtonSpec {
  int id;
  const char* text;
};

// The order is the order on screen, and MB_DEFBUTTONx counts along it. The default case covers
// MB_OK and unknown types, so the list is never empty, which the size() - 1 in MessageBox relies
// on.
std::vector<ButtonSpec> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abbrechen"}, {IDRETRY, "&Wiederholen"}, {IDIGNORE, "&Ignorieren"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Ja"}, {IDNO, "&Nein"}, {IDCANCEL, "Abbrechen"}};
    case MB_YESNO: return {{IDYES, "&Ja"}, {IDNO, "&Nein"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Wiederholen"}, {IDCANCEL, "Abbrechen"}};
    default: return {{IDOK, "OK"}};
  }
}

// 0 means no icon, and the layout then reserves no room for one.
int IconIdFor(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return OIC_HAND;
    case MB_ICONQUESTION: return OIC_QUES;
    case MB_ICONEXCLAMATION: return OIC_BANG;
    case MB_ICONASTERISK: return OIC_NOTE;
    default: return 0;
  }
}

struct BoxInfo {
  UINT type = 0;
  int defaultId = IDOK;
  bool hasCancel = false;
};
std::map<HWND, BoxInfo>& Boxes() {
  static std::map<HWND, BoxInfo> boxes;
  return boxes;
}
// Points at a local of MessageBox, so it is valid just while CreateFromTemplate runs.
BoxInfo* g_creating = nullptr;

BOOL CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Copied, because the caller's record goes away while the window still needs its own.
      BoxInfo info = g_creating ? *g_creating : BoxInfo{};
      Boxes()[hwnd] = info;
      if (HWND def = GetDlgItem(hwnd, info.defaultId)) SetDialogFocus(hwnd, def);
      // FALSE tells the dialog manager that the focus has already been set and must stay there.
      return FALSE;
    }
    case WM_COMMAND: {
      auto it = Boxes().find(hwnd);
      if (it == Boxes().end()) return FALSE;
      int id = static_cast<int>(wParam);
      // In a Yes/No box Esc gives IDCANCEL with hasCancel false, so it is swallowed and the box
      // stays open.
      if (id == IDCANCEL && !it->second.hasCancel) {
        // Esc ends a box with a single OK; others must be answered.
        if ((it->second.type & MB_TYPEMASK) == MB_OK) EndDialog(hwnd, IDOK);
        return TRUE;
      }
      // An id with no control in this box is ignored instead of becoming the result.
      if (GetDlgItem(hwnd, id)) EndDialog(hwnd, id);
      return TRUE;
    }
    case WM_DESTROY:
      Boxes().erase(hwnd);
      return FALSE;
    default:
      return FALSE;
  }
}

// Pixels to dialog units, rounded up so that a control is not smaller than its content: 17 px at
// bx 8 gives 75 / 8 = 9 units, which is 18 px.
int ToUnitsX(int px, int bx) { return (px * 4 + bx - 1) / bx; }
int ToUnitsY(int px, int by) { return (px * 8 + by - 1) / by; }

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  rt::RegisterStandardControls();
  if (!text) text = "";
  std::vector<ButtonSpec> buttons = ButtonsFor(type);
  int iconId = IconIdFor(type);
  SIZE units = FontBaseUnits(0);
  int bx = units.cx, by = units.cy;

  // Measure the text, wrapped to at most five eighths of the screen.
  int maxWidth = GetSystemMetrics(SM_CXSCREEN) * 5 / 8;
  RECT tr{0, 0, maxWidth, 0};
  int buttonWidth = bx * 10;
  {
    rt::WindowDC dc(0);
    rt::Selection withFont(dc, GetStockObject(SYSTEM_FONT));
    // DT_NOPREFIX matches the label's SS_NOPREFIX: an ampersand in the text is measured and shown
    // as itself.
    DrawText(dc, text, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    for (const ButtonSpec& b : buttons) {
      SIZE sz{};
      GetTextExtentPoint(dc, b.text, lstrlen(b.text), &sz);
      // The buttons share one width, that of the widest label plus padding, and at least ten base
      // units.
      buttonWidth = std::max(buttonWidth, sz.cx + bx * 2);
    }
  }

  const int margin = bx * 2;
  const int iconSize = GetSystemMetrics(SM_CXICON);
  int textW = std::max(1, static_cast<int>(tr.right - tr.left)) + 2;
  int textH = std::max(by, static_cast<int>(tr.bottom - tr.top));
  int textX = margin + (iconId ? iconSize + margin : 0);
  int contentH = std::max(textH, iconId ? iconSize : 0);
  // The shorter of text and icon is centred against the taller. With a margin of 16, a 32 px icon
  // and one 16 px line, the text starts at 16 + 8 = 24.
  int textY = margin + (contentH - textH) / 2;
  int buttonH = by * 14 / 8;
  int gap = bx * 2;
  int rowW = static_cast<int>(buttons.size()) * buttonWidth + (static_cast<int>(buttons.size()) - 1) * gap;
  int clientW = std::max(textX + textW + margin, rowW + 2 * margin);
  int buttonY = margin + contentH + margin;
  int clientH = buttonY + buttonH + margin * 3 / 4;

  DialogTemplate tpl;
  tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN | WS_VISIBLE;
  tpl.caption = caption ? caption : "Fehler";
  tpl.cx = ToUnitsX(clientW, bx);
  tpl.cy = ToUnitsY(clientH, by);
  // Centred on the screen.
  RECT frame{0, 0, clientW, clientH};
  AdjustWindowRectEx(&frame, tpl.style, FALSE, WS_EX_DLGMODALFRAME);
  int sx = (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2;
  // A third of the spare height goes above the box, so it sits higher than the middle: 480 - 180
  // leaves 300, so it starts at 100 px, or 50 units at by 16.
  int sy = (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 3;
  tpl.x = std::max(0, sx * 4 / bx);
  tpl.y = std::max(0, sy * 8 / by);
  if (iconId) {
    DialogItem icon;
    icon.className = "Static";
    icon.id = 0xFFFF;
    icon.textOrdinal = iconId;
    icon.x = ToUnitsX(margin, bx);
    icon.y = ToUnitsY(margin + (contentH - iconSize) / 2, by);
    icon.cx = ToUnitsX(iconSize, bx);
    icon.cy = ToUnitsY(iconSize, by);
    icon.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    tpl.items.push_back(icon);
  }
  DialogItem label;
  label.className = "Static";
  label.id = 0xFFFF;
  label.text = text;
  label.x = ToUnitsX(textX, bx);
  label.y = ToUnitsY(textY, by);
  label.cx = ToUnitsX(textW, bx);
  label.cy = ToUnitsY(textH, by);
  label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  tpl.items.push_back(label);

  BoxInfo info;
  info.type = type;
  // MB_DEFBUTTON2 is 0x100 and gives index 1. A number past the last button is held to the last
  // one: MB_DEFBUTTON3 with two buttons also gives 1.
  size_t defIndex = std::min<size_t>(((type & MB_DEFMASK) >> 8), buttons.size() - 1);
  info.defaultId = buttons[defIndex].id;
  int bxPos = (clientW - rowW) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    DialogItem b;
    b.className = "Button";
    b.id = static_cast<WORD>(buttons[i].id);
    b.text = buttons[i].text;
    b.x = ToUnitsX(bxPos + static_cast<int>(i) * (buttonWidth + gap), bx) - 1;
    b.y = ToUnitsY(buttonY, by);
    b.cx = buttonWidth * 4 / bx;
    b.cy = 14;
    // WS_GROUP on the first button alone makes the row one group for the arrow keys.
    b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
              (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (buttons[i].id == IDCANCEL) info.hasCancel = true;
    tpl.items.push_back(b);
  }

  HWND top = ModalOwner(owner);
  // Must be set after info is complete and before the window exists, since WM_INITDIALOG reads it.
  g_creating = &info;
  HWND box = CreateFromTemplate(0, tpl, top, MessageBoxProc, 0, true);
  g_creating = nullptr;
  // 0 is no button's id, so a caller can tell a failed creation from an answer.
  if (!box) return 0;
  if (type & MB_ICONMASK) MessageBeep(type & MB_ICONMASK);
  return RunModal(box, top);
}
