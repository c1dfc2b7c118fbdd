#include "player/controls/TrackButton.h"

#include "player/controls/ShowHelpBalloon.h"
#include "runtime/windows.h"

namespace diskorax {

const fw::MessageMap TrackButton::kMessageMap{&fw::Control::kMessageMap, {
    fw::OnMessage<&TrackButton::OnSetFocus>(WM_SETFOCUS),
    fw::OnMessage<&TrackButton::OnLeftUp>(WM_LBUTTONUP),
    fw::OnMessage<&TrackButton::OnRightDown>(WM_RBUTTONDOWN),
}};

TrackButton::TrackButton(fw::Window* parent, int id, int x, int y)
    : TrackButton(parent, id, "1", x, y, kWidth, kHeight) {}

TrackButton::TrackButton(fw::Window* parent, int id, const char* text, int x, int y, int w, int h)
    : Control(parent, id, text, x, y, w, h) {
  Attr.style = WS_CHILD | WS_VISIBLE;
}

void TrackButton::OnSetFocus(fw::Message& m) {
  previousFocus_ = static_cast<HWND>(m.wParam);
  DefaultProcessing(m);
}

void TrackButton::OnLeftUp(fw::Message& m) {
  HWND back = previousFocus_;
  DefaultProcessing(m);
  // The click may have changed the panel (the layout button makes a new
  // layout and disables keys): a window that can no longer take the focus
  // does not get it back.
  if (back && IsWindow(back) && IsWindowEnabled(back) && back != Handle()) SetFocus(back);
}

void TrackButton::OnRightDown(fw::Message& m) {
  if (Attr.id >= kFirstCaptionId) {
    DefaultProcessing(m);
    return;
  }
  ShowKeyHelp(Handle(), kHelpText, m.lParam);
  m.result = 0;
}

}  // namespace diskorax
