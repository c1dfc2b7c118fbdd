// PlayerButton: a picture key of the panel (transport keys 200 to 207,
// Mixer, Options, Info and DataBase 208 to 211).
//
// An owner-drawn "Button" that draws its own bitmap and keeps its own
// pressed state, so that it can repeat while held and change its picture and
// help text in database mode. The bitmap `pictureNumber` holds the released
// image above the pressed one; the string `pictureNumber` is its help text.
//
// To its parent it sends: WM_COMMAND with its id when clicked (the standard
// button's click, on release over it); kRepeat while the left button is held
// (first after 250 ms, then every 80 ms; wParam the picture number, lParam
// the button); kFocused when it gets the focus (wParam the button); the keys
// it receives; and kPressEnded (wParam its id, lParam the button) when a
// press that repeated ends without a click: released off the button, or the
// mouse taken away (focus lost, disabled, cancelled), so that whatever the
// repeats began is always ended.
#pragma once

#include "framework/Control.h"

namespace diskorax {

class PlayerButton : public fw::Control {
 public:
  static constexpr UINT kRepeat = WM_USER + 1;
  static constexpr UINT kFocused = WM_USER + 2;
  static constexpr UINT kPressEnded = WM_USER + 4;
  static constexpr UINT kRepeatTimer = 400;
  static constexpr UINT kFirstRepeatMs = 250;
  static constexpr UINT kNextRepeatMs = 80;

  PlayerButton(fw::Window* parent, int id, const char* text, int x, int y, int w, int h);
  const char* GetClassName() const override { return "Button"; }

  int PictureNumber() const { return pictureNumber_; }
  // Takes another picture and help text (database mode) and shows it at once.
  void SetPicture(int n);
  bool Pressed() const { return pressed_; }
  // Drawn pressed or released, for a key of the keyboard that stands for it.
  void SetPressed(bool pressed);

 private:
  void Draw(HDC dc, bool focused);
  void Redraw();
  bool HasFocus() const { return Handle() && GetFocus() == Handle(); }
  void OnEraseBackground(fw::Message& m);
  void OnPaint(fw::Message& m);
  void OnLeftDown(fw::Message& m);
  void OnTimer(fw::Message& m);
  void OnMouseMove(fw::Message& m);
  void OnLeftUp(fw::Message& m);
  void OnRightDown(fw::Message& m);
  void OnSetFocus(fw::Message& m);
  void OnKillFocus(fw::Message& m);
  void OnKey(fw::Message& m);
  void OnChar(fw::Message& m);
  void OnCancelMode(fw::Message& m);
  void OnEnable(fw::Message& m);
  // Ends a press without its click; tells the parent when it had repeated.
  void EndPress();

  int pictureNumber_;
  bool pressed_ = false;
  bool repeated_ = false;   // the press sent kRepeat at least once

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
