/*
 * Runs a press as a small state machine over pressed_, repeated_ and one timer. OnLeftDown starts
 * the press and the timer, OnTimer notifies the parent and sets the timer again, and OnLeftUp or
 * EndPress finishes. The left-button, focus, cancel and enable handlers also pass their message to
 * the standard button, which still does its own capture and click. Every change of state is shown
 * through Draw, which picks the image by pressed_.
 */
#include "player/controls/PlayerButton.h"

#include "player/controls/ShowHelpBalloon.h"
#include "runtime/gdiscope.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

const fw::MessageMap PlayerButton::kMessageMap{&fw::Control::kMessageMap, {
    fw::OnMessage<&PlayerButton::OnEraseBackground>(WM_ERASEBKGND),
    fw::OnMessage<&PlayerButton::OnPaint>(WM_PAINT),
    fw::OnMessage<&PlayerButton::OnLeftDown>(WM_LBUTTONDOWN),
    fw::OnMessage<&PlayerButton::OnLeftDown>(WM_LBUTTONDBLCLK),
    fw::OnMessage<&PlayerButton::OnTimer>(WM_TIMER),
    fw::OnMessage<&PlayerButton::OnMouseMove>(WM_MOUSEMOVE),
    fw::OnMessage<&PlayerButton::OnLeftUp>(WM_LBUTTONUP),
    fw::OnMessage<&PlayerButton::OnRightDown>(WM_RBUTTONDOWN),
    fw::OnMessage<&PlayerButton::OnSetFocus>(WM_SETFOCUS),
    fw::OnMessage<&PlayerButton::OnKillFocus>(WM_KILLFOCUS),
    fw::OnMessage<&PlayerButton::OnKey>(WM_KEYDOWN),
    fw::OnMessage<&PlayerButton::OnKey>(WM_KEYUP),
    fw::OnMessage<&PlayerButton::OnChar>(WM_CHAR),
    fw::OnMessage<&PlayerButton::OnCancelMode>(WM_CANCELMODE),
    fw::OnMessage<&PlayerButton::OnEnable>(WM_ENABLE),
}};

PlayerButton::PlayerButton(fw::Window* parent, int id, const char* text, int x, int y, int w, int h)
    : Control(parent, id, text, x, y, w, h), pictureNumber_(id) {
  Attr.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
}

void PlayerButton::Draw(HDC dc, bool focused) {
  // Loaded anew for each drawing, so a changed pictureNumber_ needs no more than a redraw. When
  // the bitmap is missing, nothing is drawn.
  rt::Owned bitmap(LoadBitmap(rt::ProgramInstance(), MAKEINTRESOURCE(pictureNumber_)));
  if (!bitmap) return;
  BITMAP bm{};
  GetObject(bitmap, sizeof bm, &bm);
  // A bitmap 48 high gives 24: the released image starts at row 0, the pressed one at row 24.
  int half = bm.bmHeight / 2;
  rt::MemoryDC mem(dc, bitmap);
  BitBlt(dc, 0, 0, bm.bmWidth, half, mem, 0, pressed_ ? half : 0, SRCCOPY);
  if (focused) {
    RECT image{0, 0, bm.bmWidth, half};
    FrameRect(dc, &image, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
}

void PlayerButton::Redraw() {
  if (!Handle()) return;
  Draw(rt::WindowDC(Handle()), HasFocus());
}

void PlayerButton::SetPicture(int n) {
  pictureNumber_ = n;
  Redraw();
}

void PlayerButton::OnEraseBackground(fw::Message& m) {
  Draw(static_cast<HDC>(m.wParam), HasFocus());
  m.result = 1;
}

// The picture is all the button shows; painting it here too (and not through
// the standard owner-draw painting) keeps it whole after an update without
// erase.
void PlayerButton::OnPaint(fw::Message& m) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  Draw(dc, HasFocus());
  EndPaint(Handle(), &ps);
  m.result = 0;
}

void PlayerButton::SetPressed(bool pressed) {
  pressed_ = pressed;
  Redraw();
}

void PlayerButton::EndPress() {
  // Taken before the flags are cleared, since it decides at the end whether the parent is told.
  bool repeated = repeated_ && pressed_;
  KillTimer(Handle(), kRepeatTimer);
  repeated_ = false;
  if (!pressed_) return;
  // Cleared before the parent hears of it, so a second EndPress reached from the parent's handler
  // stops at the test above and sends nothing.
  pressed_ = false;
  Redraw();
  if (repeated && Parent() && Parent()->Handle())
    SendMessage(Parent()->Handle(), kPressEnded, static_cast<WPARAM>(Attr.id), static_cast<LPARAM>(Handle()));
}

void PlayerButton::OnCancelMode(fw::Message& m) {
  EndPress();
  StandardHandling(m);
}

void PlayerButton::OnEnable(fw::Message& m) {
  if (!m.wParam) EndPress();
  StandardHandling(m);
}

// Double clicks come here too, so the second of two quick presses counts as a full press.
void PlayerButton::OnLeftDown(fw::Message& m) {
  repeated_ = false;
  pressed_ = true;
  Redraw();
  SetTimer(Handle(), kRepeatTimer, kFirstRepeatMs, nullptr);
  StandardHandling(m);
}

void PlayerButton::OnTimer(fw::Message& m) {
  if (m.wParam != kRepeatTimer) {
    StandardHandling(m);
    return;
  }
  // Stopped during the send and set again afterwards, so no new tick comes in if the parent runs a
  // message loop in its handler. This also changes the delay from 250 to 80 ms.
  KillTimer(Handle(), kRepeatTimer);
  // Set before the send: if the parent's handler ends the press, for instance by disabling the
  // button, EndPress must already know that a repeat went out.
  repeated_ = true;
  if (Parent() && Parent()->Handle())
    SendMessage(Parent()->Handle(), kRepeat, static_cast<WPARAM>(pictureNumber_), static_cast<LPARAM>(Handle()));
  // The parent may have taken the button away (database mode, closing).
  if (Handle() && pressed_) SetTimer(Handle(), kRepeatTimer, kNextRepeatMs, nullptr);
  m.result = 0;
}

void PlayerButton::OnMouseMove(fw::Message& m) {
  if (pressed_) {
    RECT rc;
    GetClientRect(Handle(), &rc);
    // With the mouse captured, the point can be left of or above the button; these macros keep the
    // sign.
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    bool over = PtInRect(&rc, p) != 0;
    bool was = pressed_;
    pressed_ = over;   // drawn as the pointer says, the press itself goes on
    Draw(rt::WindowDC(Handle()), HasFocus());
    pressed_ = was;
  }
  StandardHandling(m);
}

void PlayerButton::OnLeftUp(fw::Message& m) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  bool over = PtInRect(&rc, POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)}) != 0;
  if (over) {
    // The click that follows ends the press.
    KillTimer(Handle(), kRepeatTimer);
    repeated_ = false;
    // Cleared before the standard handling sends the click, so a parent that disables the button
    // in its command handler causes no kPressEnded as well.
    pressed_ = false;
    Redraw();
  } else {
    EndPress();
  }
  StandardHandling(m);
}

void PlayerButton::OnRightDown(fw::Message& m) {
  ShowKeyHelp(Handle(), static_cast<UINT>(pictureNumber_), m.lParam);
  m.result = 0;
}

void PlayerButton::OnSetFocus(fw::Message& m) {
  if (Parent() && Parent()->Handle())
    SendMessage(Parent()->Handle(), kFocused, static_cast<WPARAM>(Handle()), 0);
  // The parent's handler has just run and may have destroyed the window, so the handle is tested
  // again.
  if (Handle()) {
    Draw(rt::WindowDC(Handle()), true);
  }
  StandardHandling(m);
}

void PlayerButton::OnKillFocus(fw::Message& m) {
  // Losing the focus takes the mouse away from a press.
  if (repeated_ || GetCapture() == Handle()) EndPress();
  // The image is copied over the black focus frame, which removes it.
  Draw(rt::WindowDC(Handle()), false);
  StandardHandling(m);
}

void PlayerButton::OnKey(fw::Message& m) {
  // The panel's keys work while a key has the focus.
  if (Parent() && Parent()->Handle()) SendMessage(Parent()->Handle(), m.message, m.wParam, m.lParam);
  m.result = 0;
}

void PlayerButton::OnChar(fw::Message& m) {
  // Tab moves to the next control, or back with Shift held; the high bit of GetKeyState means the
  // key is down. Other characters end here unused.
  if (m.wParam == VK_TAB && Parent() && Parent()->Handle()) {
    bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    HWND next = GetNextDlgTabItem(Parent()->Handle(), Handle(), back);
    if (next) SetFocus(next);
  }
  m.result = 0;
}

}  // namespace diskorax
