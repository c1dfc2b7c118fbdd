// The dialog manager: dialogs made from templates, their default window
// procedure and the modal loop.
//
// A dialog is a window of the class "#32770" (or of the class its template
// names, whose procedure then calls DefDlgProc). Its controls are created in
// template order, which is also the order of Tab and the arrow keys. The
// dialog procedure sees WM_SETFONT and WM_INITDIALOG before the dialog shows.
#include "dialogs/DialogManager.h"
#include "controls/StandardControls.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "runtime/controls.h"
#include "runtime/ctl3d.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/memory.h"
#include "runtime/module.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace rt::dlg {
namespace {

std::unordered_map<HWND, std::unique_ptr<DialogState>>& States() {
  static std::unordered_map<HWND, std::unique_ptr<DialogState>> states;
  return states;
}
// The state of the dialog being created, taken by its window on its first message.
std::unique_ptr<DialogState> g_pending;
int g_modalDepth = 0;

DialogState* Attach(HWND hwnd) {
  if (!g_pending) return nullptr;
  g_pending->hwnd = hwnd;
  DialogState* s = g_pending.get();
  States()[hwnd] = std::move(g_pending);
  return s;
}

// Messages whose answer is the dialog procedure's own return value.
bool AnswersDirectly(UINT msg) {
  switch (msg) {
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

// The dialog procedure first; what it leaves goes to the standard handling.
// A dialog class of the program's own (a template's CLASS) calls DefDlgProc
// from its window procedure and so reaches its dialog procedure the same way.
LRESULT CallDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* answered) {
  *answered = false;
  DialogState* s = Find(hwnd);
  if (!s) s = Attach(hwnd);
  if (!s || !s->proc) return 0;
  DLGPROC proc = s->proc;
  BOOL handled = proc(hwnd, msg, wParam, lParam);
  if (AnswersDirectly(msg)) {
    if (handled || msg == WM_INITDIALOG) {
      *answered = true;
      return handled;
    }
  } else if (handled) {
    *answered = true;
    return IsWindow(hwnd) ? GetWindowLong(hwnd, DWL_MSGRESULT) : 0;
  }
  return 0;
}

LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

void EnsureDialogClass() {
  static bool done = false;
  if (!done) done = ctl::RegisterGlobalClass(WC_DIALOG, DialogWndProc, CS_SAVEBITS, IDC_ARROW, DLGWINDOWEXTRA);
}

bool IsButtonClass(const std::string& name) {
  return name.size() == 6 && lstrcmpi(name.c_str(), "Button") == 0;
}

void RestoreFocus(HWND hwnd, DialogState* s) {
  HWND target = s->lastFocus;
  if (!target || !IsWindow(target) || !IsChild(hwnd, target) || !IsWindowEnabled(target))
    target = GetNextDlgTabItem(hwnd, 0, FALSE);
  if (target) SetDialogFocus(hwnd, target);
}

void SaveFocus(HWND hwnd, DialogState* s) {
  HWND f = GetFocus();
  if (f && IsChild(hwnd, f)) s->lastFocus = f;
}

}  // namespace

int Scale(int v, int base, int div) {
  // Rounded like MulDiv, so that dialog units land on the same pixels as on
  // the classic system.
  long long n = static_cast<long long>(v) * base;
  return static_cast<int>(n >= 0 ? (n + div / 2) / div : -((-n + div / 2) / div));
}

DialogState* Find(HWND dialog) {
  auto& m = States();
  auto it = m.find(dialog);
  return it == m.end() ? nullptr : it->second.get();
}

ModalScope::ModalScope() { ++g_modalDepth; }
ModalScope::~ModalScope() { --g_modalDepth; }

SIZE FontBaseUnits(HFONT font) {
  TEXTMETRIC tm{};
  SIZE sz{};
  {
    rt::WindowDC dc(0);
    rt::Selection withFont(dc, font ? font : GetStockObject(SYSTEM_FONT));
    GetTextMetrics(dc, &tm);
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint(dc, kAlphabet, 52, &sz);
  }
  SIZE units{(sz.cx / 26 + 1) / 2, tm.tmHeight};
  if (units.cx <= 0) units.cx = 6;
  if (units.cy <= 0) units.cy = 13;
  return units;
}

HWND ModalOwner(HWND owner) {
  // A child owner stands for its top-level window, which is the one disabled.
  while (owner && (GetWindowStyle(owner) & WS_CHILD)) owner = GetParent(owner);
  return owner;
}

HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& tpl, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal) {
  EnsureDialogClass();
  rt::RegisterStandardControls();
  rt::InstallSystemMenu();

  auto state = std::make_unique<DialogState>();
  state->proc = proc;
  state->instance = instance;
  state->modal = modal;
  if (!tpl.faceName.empty() && tpl.pointSize > 0) state->font = rt::DialogFont(tpl.faceName.c_str(), tpl.pointSize);
  SIZE units = FontBaseUnits(state->font);
  state->baseX = units.cx;
  state->baseY = units.cy;
  const int bx = units.cx, by = units.cy;

  DWORD style = tpl.style & ~WS_VISIBLE;
  DWORD exStyle = (tpl.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  // Modal dialogs are always pop-ups of their owner.
  if (modal) style = (style & ~WS_CHILD) | WS_POPUP;
  RECT r{0, 0, Scale(tpl.cx, bx, 4), Scale(tpl.cy, by, 8)};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  int x = Scale(tpl.x, bx, 4), y = Scale(tpl.y, by, 8);
  if (!(style & WS_CHILD)) {
    // Template positions count from the owner's client area, unless absolute.
    if (owner && !(tpl.style & DS_ABSALIGN)) {
      POINT o{0, 0};
      ClientToScreen(owner, &o);
      x += o.x;
      y += o.y;
    }
    // A dialog is kept on the screen.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    x = std::max(0, std::min(x, sw - width));
    y = std::max(0, std::min(y, sh - height));
  }

  // Instance 0 stands for the program: its controls load their icons from there.
  if (!instance) instance = rt::ProgramInstance();
  state->instance = instance;
  const char* cls = tpl.className.empty() ? WC_DIALOG : tpl.className.c_str();
  g_pending = std::move(state);
  HWND hwnd = CreateWindowEx(exStyle, cls, tpl.caption.c_str(), style, x, y, width, height, owner, 0, instance,
                             nullptr);
  if (!hwnd) {
    g_pending.reset();
    return 0;
  }
  DialogState* s = Find(hwnd);
  if (!s) s = Attach(hwnd);   // a class of the program's own that never called DefDlgProc
  if (!s) return hwnd;
  if (s->font) SendMessage(hwnd, WM_SETFONT, s->font, 0);

  for (const DialogItem& item : tpl.items) {
    std::string text = item.textOrdinal >= 0 ? "#" + std::to_string(item.textOrdinal) : item.text;
    DWORD cstyle = (item.style | WS_CHILD) & ~WS_POPUP;
    HWND ctl = CreateWindowEx(0, item.className.c_str(), text.c_str(), cstyle, Scale(item.x, bx, 4),
                              Scale(item.y, by, 8), Scale(item.cx, bx, 4), Scale(item.cy, by, 8), hwnd,
                              static_cast<HMENU>(item.id), instance, nullptr);
    if (!IsWindow(hwnd)) return 0;
    if (!ctl) {
      // A control that cannot be made (an unknown class) fails the whole dialog.
      DestroyWindow(hwnd);
      return 0;
    }
    s = Find(hwnd);
    if (!s) return 0;
    if (s->font) SendMessage(ctl, WM_SETFONT, s->font, FALSE);
    if (!s->defId) {
      bool isDef = IsButtonClass(item.className) ? (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON
                                                  : (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
      if (isDef) s->defId = item.id;
    }
  }

  HWND first = GetNextDlgTabItem(hwnd, 0, FALSE);
  if (SendMessage(hwnd, WM_INITDIALOG, first, param) && IsWindow(hwnd)) {
    first = GetNextDlgTabItem(hwnd, 0, FALSE);   // the procedure may have changed the controls
    if (first) SetDialogFocus(hwnd, first);
  }
  if (!IsWindow(hwnd)) return 0;
  if ((s = Find(hwnd))) SaveFocus(hwnd, s);
  if ((tpl.style & WS_VISIBLE) && !(s && s->ended)) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
  }
  return hwnd;
}

int RunModal(HWND dialog, HWND owner) {
  ModalScope scope;
  bool ownerWasEnabled = owner && IsWindow(owner) && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  DialogState* s = Find(dialog);
  if (s && !s->ended && !IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  bool quit = false;
  int quitCode = 0;
  bool idleSent = false;
  while ((s = Find(dialog)) && !s->ended) {
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
      // Tell the owner once per idle spell that its dialog waits for the user.
      if (!idleSent && owner && IsWindow(owner) && !(GetWindowStyle(dialog) & DS_NOIDLEMSG)) {
        idleSent = true;
        SendMessage(owner, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, dialog);
        continue;
      }
    }
    if (!GetMessage(&msg, 0, 0, 0)) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    idleSent = false;
    if (!IsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  int result = 0;
  if ((s = Find(dialog))) result = s->ended ? s->result : 0;
  // The owner comes back before the dialog goes, so the activation returns to it.
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) {
    if (owner && IsWindow(owner) && GetActiveWindow() == dialog) SetActiveWindow(owner);
    DestroyWindow(dialog);
  }
  if (quit) PostQuitMessage(quitCode);   // for the program's own loop
  return result;
}

void SetDialogFocus(HWND dialog, HWND control) {
  if (!control) return;
  HWND old = GetFocus();
  if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
  SetFocus(control);
  UpdateDefaultButton(dialog, old, GetFocus());
}

void UpdateDefaultButton(HWND dialog, HWND oldFocus, HWND newFocus) {
  if (!dialog || !IsWindow(dialog) || oldFocus == newFocus) return;
  DialogState* s = Find(dialog);
  if (!s) return;
  auto isPush = [](HWND h, LRESULT* code) {
    *code = h ? SendMessage(h, WM_GETDLGCODE, 0, 0) : 0;
    return (*code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
  };
  LRESULT code = 0;
  HWND wantDefault = 0;
  if (newFocus && IsChild(dialog, newFocus) && isPush(newFocus, &code)) {
    wantDefault = newFocus;
  } else if (newFocus && !IsChild(dialog, newFocus)) {
    return;   // the focus left the dialog: the look stays where it was
  } else if (s->defId) {
    wantDefault = GetDlgItem(dialog, s->defId);
  }
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    LRESULT cc = 0;
    if (!isPush(c, &cc)) continue;
    bool isDef = (cc & DLGC_DEFPUSHBUTTON) != 0;
    if (c == wantDefault && !isDef) SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    if (c != wantDefault && isDef) SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
}

int DefaultCommandId(HWND dialog, HWND* button) {
  HWND f = GetFocus();
  if (f && IsChild(dialog, f) &&
      (SendMessage(f, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    *button = f;
    return GetDlgCtrlID(f);
  }
  LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
  int id = HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<uintptr_t>(def)) : IDOK;
  *button = GetDlgItem(dialog, id);
  return id;
}

}  // namespace rt::dlg

namespace rt {

int ModalLoopDepth() { return dlg::g_modalDepth; }

HFONT DialogFont(const char* faceName, int pointSize) {
  // One font per face and size for the life of the process: dialogs share them.
  static std::map<std::pair<std::string, int>, HFONT> fonts;
  std::string face = faceName ? faceName : "";
  for (char& c : face) c = rt::AnsiToLowerChar(c);
  auto key = std::make_pair(face, pointSize);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  int height = -dlg::Scale(pointSize, 96, 72);
  HFONT f = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, faceName);
  fonts[key] = f;
  return f;
}

}  // namespace rt

using namespace rt;
using namespace rt::dlg;

namespace {

HWND CreateNamed(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  DialogTemplate tpl;
  if (!LoadDialogTemplate(instance, name, &tpl)) return 0;
  return CreateFromTemplate(instance, tpl, owner, proc, param, modal);
}

HWND CreateIndirect(HINSTANCE instance, const void* data, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  if (!data) return 0;
  // The template is read no further than the memory block it lies in (from
  // LoadResource or GlobalAlloc): its item count comes from the template, so
  // the block, not the count, bounds the reading. Memory the runtime did not
  // hand out has no known end and is refused.
  HGLOBAL block = GlobalHandle(data);
  if (!block) return 0;
  const void* start = GlobalLock(block);
  DWORD size = GlobalSize(block);
  GlobalUnlock(block);
  size_t offset = static_cast<const char*>(data) - static_cast<const char*>(start);
  if (!start || offset >= size) return 0;
  DialogTemplate tpl;
  if (!ParseDialogTemplate(data, size - offset, &tpl)) return 0;
  return CreateFromTemplate(instance, tpl, owner, proc, param, modal);
}

int RunNew(HWND dialog, HWND owner) {
  if (!dialog) return -1;
  return RunModal(dialog, owner);
}

}  // namespace

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templateName, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  HWND top = ModalOwner(owner);
  return RunNew(CreateNamed(instance, templateName, top, proc, param, true), top);
}

int DialogBoxIndirect(HINSTANCE instance, const void* templateData, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(instance, templateData, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, const void* templateData, HWND owner, DLGPROC proc, LPARAM param) {
  HWND top = ModalOwner(owner);
  return RunNew(CreateIndirect(instance, templateData, top, proc, param, true), top);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, templateName, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateNamed(instance, templateName, owner, proc, param, false);
}

HWND CreateDialogIndirect(HINSTANCE instance, const void* templateData, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParam(instance, templateData, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* templateData, HWND owner, DLGPROC proc,
                               LPARAM param) {
  return CreateIndirect(instance, templateData, owner, proc, param, false);
}

BOOL EndDialog(HWND dialog, int result) {
  DialogState* s = Find(dialog);
  if (!s) return FALSE;
  s->ended = true;
  s->result = result;
  if (s->modal) {
    // The loop may be asleep in GetMessage: wake it to notice.
    PostMessage(dialog, WM_NULL, 0, 0);
  } else {
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  bool answered;
  LRESULT answer = CallDialogProc(hwnd, msg, wParam, lParam, &answered);
  if (answered) return answer;
  DialogState* s = Find(hwnd);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = static_cast<HDC>(wParam);
      auto brush = static_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, CTLCOLOR_DLG)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, brush);
      return 1;
    }
    case WM_CTLCOLOR:
      return Ctl3dCtlColorEx(msg, wParam, lParam);
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_SETTEXT:
      if (Wants3DFrame(hwnd)) return Ctl3dDlgFramePaint(hwnd, msg, wParam, lParam);
      break;
    case WM_GETFONT:
      return s ? s->font : 0;
    case WM_SETFONT:
      if (s) s->font = static_cast<HFONT>(wParam);
      return 0;
    case WM_SETFOCUS:
      if (s) RestoreFocus(hwnd, s);
      return 0;
    case WM_ACTIVATE:
      if (!s) break;
      if (LOWORD(wParam) == WA_INACTIVE) SaveFocus(hwnd, s);
      else if (!IsIconic(hwnd)) RestoreFocus(hwnd, s);
      return 0;
    case WM_SHOWWINDOW:
      if (s && !wParam) SaveFocus(hwnd, s);
      break;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
      } else {
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
      }
      return 0;
    }
    case DM_GETDEFID:
      return (s && s->defId) ? MAKELONG(static_cast<WORD>(s->defId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (s) {
        HWND oldDef = s->defId ? GetDlgItem(hwnd, s->defId) : 0;
        s->defId = static_cast<int>(wParam);
        HWND f = GetFocus();
        // A focused push button keeps the look; otherwise it moves to the new default.
        bool focusIsPush = f && IsChild(hwnd, f) &&
                           (SendMessage(f, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
        if (!focusIsPush) {
          HWND newDef = GetDlgItem(hwnd, s->defId);
          if (oldDef && oldDef != newDef) SendMessage(oldDef, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
          if (newDef) SendMessage(newDef, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
      }
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target = LOWORD(static_cast<uintptr_t>(lParam))
                        ? static_cast<HWND>(wParam)
                        : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
      if (target) SetDialogFocus(hwnd, target);
      return 0;
    }
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_ENTERIDLE:
      return 0;
    case WM_NCDESTROY: {
      // A modal dialog destroyed before it was ended (its owner went, say):
      // its loop may be asleep waiting for input, so wake it to see.
      bool wakeLoop = s && s->modal && !s->ended;
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      States().erase(hwnd);
      if (wakeLoop) PostMessage(0, WM_NULL, 0, 0);
      return r;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void MapDialogRect(HWND dialog, RECT* r) {
  if (!r) return;
  DialogState* s = Find(dialog);
  SIZE u = s ? SIZE{s->baseX, s->baseY} : FontBaseUnits(0);
  r->left = Scale(r->left, u.cx, 4);
  r->right = Scale(r->right, u.cx, 4);
  r->top = Scale(r->top, u.cy, 8);
  r->bottom = Scale(r->bottom, u.cy, 8);
}

LONG GetDialogBaseUnits() {
  SIZE u = FontBaseUnits(0);
  return MAKELONG(static_cast<WORD>(u.cx), static_cast<WORD>(u.cy));
}
