/*
 * Keeps a position from 1 to positionCount_ and paints one cell for each, with the knob image at
 * the current one. Mouse input is turned into a position by PositionUnder and goes through
 * SetPosition, the same path that program calls take, so clamping, notifying and redrawing happen
 * in one place. The mouse handler answers its messages itself, and both paint and erase draw the
 * full picture.
 */
#include "player/controls/ModeSwitch.h"

#include "runtime/gdiscope.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

const fw::MessageMap ModeSwitch::kMessageMap{&fw::Control::kMessageMap, {
    fw::OnMessage<&ModeSwitch::OnPaint>(WM_PAINT),
    fw::OnMessage<&ModeSwitch::OnEraseBackground>(WM_ERASEBKGND),
    fw::OnMessage<&ModeSwitch::OnMouse>(WM_LBUTTONDOWN),
    fw::OnMessage<&ModeSwitch::OnMouse>(WM_LBUTTONDBLCLK),
    fw::OnMessage<&ModeSwitch::OnMouse>(WM_MOUSEMOVE),
    fw::OnMessage<&ModeSwitch::OnMouse>(WM_LBUTTONUP),
    fw::OnMessage<&ModeSwitch::OnSetFocus>(WM_SETFOCUS),
}};

ModeSwitch::ModeSwitch(fw::Window* parent, int id, int x, int y, int positionCount, int startPosition,
                       const char* picture)
    : Control(parent, id, nullptr, x, y, 0, 0), positionCount_(positionCount > 0 ? positionCount : 1) {
  Attr.style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  // Set directly and not by SetPosition, so the starting position sends no WM_COMMAND.
  position_ = startPosition < 1 ? 1 : startPosition > positionCount_ ? positionCount_ : startPosition;
  picture_ = LoadBitmap(rt::ProgramInstance(), picture);
  BITMAP bm{};
  if (!picture_ || !GetObject(picture_, sizeof bm, &bm) || bm.bmHeight < 2) {
    Status = -1;
    return;
  }
  // The picture stacks two images, so a height of 40 gives cells of 20 and three positions make a
  // window 60 high.
  cellHeight_ = bm.bmHeight / 2;
  width_ = bm.bmWidth;
  Attr.w = width_;
  Attr.h = positionCount_ * cellHeight_;
}

ModeSwitch::~ModeSwitch() {
  if (picture_) DeleteObject(picture_);
}

void ModeSwitch::Draw(HDC dc) {
  if (!picture_) return;
  rt::MemoryDC mem(dc, picture_);
  for (int i = 1; i <= positionCount_; ++i)
    BitBlt(dc, 0, (i - 1) * cellHeight_, width_, cellHeight_, mem, 0, i == position_ ? 0 : cellHeight_, SRCCOPY);
}

void ModeSwitch::Redraw() {
  if (!Handle()) return;
  Draw(rt::WindowDC(Handle()));
}

void ModeSwitch::SetPosition(int p) {
  if (p < 1) p = 1;
  if (p > positionCount_) p = positionCount_;
  // A drag sends many moves inside one cell; stopping here keeps them from notifying the parent
  // again.
  if (p == position_) return;
  // Stored before the message goes out, because SendMessage returns only after the parent has
  // handled it, and a parent that asks for Position() must get the new one.
  position_ = p;
  if (Handle() && Parent() && Parent()->Handle())
    SendMessage(Parent()->Handle(), WM_COMMAND, static_cast<WPARAM>(Attr.id), MAKELPARAM(Handle(), 0));
  Redraw();
}

void ModeSwitch::Unlock() {
  locked_ = false;
  Redraw();
}

int ModeSwitch::PositionUnder(int y) const {
  if (cellHeight_ <= 0) return position_;
  // While the mouse is captured, y can lie outside the window. With cells 20 high, 45 gives 45 /
  // 20 + 1 = 3, -5 gives 0 and so position 1, and 200 is cut to the last position.
  int p = y < 0 ? 0 : y / cellHeight_ + 1;
  if (p <= 0) return 1;
  return p > positionCount_ ? positionCount_ : p;
}

void ModeSwitch::OnPaint(fw::Message& m) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  Draw(dc);
  EndPaint(Handle(), &ps);
  m.result = 0;
}

void ModeSwitch::OnEraseBackground(fw::Message& m) {
  Draw(static_cast<HDC>(m.wParam));
  m.result = 1;
}

// The switch keeps the mouse itself while the knob is dragged: the push
// button's own click would notify the parent a second time for one move.
void ModeSwitch::OnMouse(fw::Message& m) {
  int y = GET_Y_LPARAM(m.lParam);
  if (locked_) {
    if (Parent() && Parent()->Handle()) SendMessage(Parent()->Handle(), m.message, m.wParam, m.lParam);
    m.result = 0;
    return;
  }
  switch (m.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      tracking_ = true;
      SetCapture(Handle());
      SetPosition(PositionUnder(y));
      break;
    case WM_MOUSEMOVE:
      if (tracking_) SetPosition(PositionUnder(y));
      break;
    case WM_LBUTTONUP:
      tracking_ = false;
      // The capture may have gone to another window meanwhile, and that one must keep it.
      if (GetCapture() == Handle()) ReleaseCapture();
      SetPosition(PositionUnder(y));
      break;
    default:
      break;
  }
  m.result = 0;
}

void ModeSwitch::OnSetFocus(fw::Message& m) {
  // It never keeps the focus, so it never gets the panel's keys.
  SetFocus(static_cast<HWND>(m.wParam));
  m.result = 0;
}

}  // namespace diskorax
