// TrackButton: a small picture key of class "CDButton" (the player's copy of
// the bitmap button): the track keys 221 to 244 and the caption's minimize
// and layout buttons. The bitmap button shows picture <id> and sends
// WM_COMMAND with its id when clicked; on top of that a track button gives
// the focus back to the window that had it, so a click never keeps it.
#pragma once

#include "framework/Control.h"

namespace diskorax {

class TrackButton : public fw::Control {
 public:
  static constexpr int kWidth = 17;
  static constexpr int kHeight = 15;
  static constexpr int kFirstCaptionId = 30000;   // ids from here on show no help text
  static constexpr int kHelpText = 221;

  // A track key: window text "1", 17 x 15 (the bitmap button sizes itself to
  // its picture).
  TrackButton(fw::Window* parent, int id, int x, int y);
  // A caption button with its own text and size.
  TrackButton(fw::Window* parent, int id, const char* text, int x, int y, int w, int h);
  const char* GetClassName() const override { return "CDButton"; }

  HWND PreviousFocus() const { return previousFocus_; }

 private:
  void OnSetFocus(fw::Message& m);
  void OnLeftUp(fw::Message& m);
  void OnRightDown(fw::Message& m);

  HWND previousFocus_ = 0;

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
