// ModeSwitch: the panel's three-position slide switch (Normal, Shuffle,
// Progr.), an owner-drawn "Button" that draws itself from one picture: the
// knob image above, the empty slot below, each one cell high.
//
// Every change of position, by the mouse or by SetPosition, notifies the
// parent with WM_COMMAND (its id, MAKELPARAM(window, 0)). While locked the
// switch passes its mouse input on to the parent instead of moving.
#pragma once

#include "framework/Control.h"

namespace diskorax {

class ModeSwitch : public fw::Control {
 public:
  // Fails (Status -1, no window) when the picture cannot be loaded.
  ModeSwitch(fw::Window* parent, int id, int x, int y, int positionCount, int startPosition, const char* picture);
  ~ModeSwitch() override;
  const char* GetClassName() const override { return "Button"; }

  int Position() const { return position_; }
  // 0 or less selects the first position, above the count the last.
  void SetPosition(int p);
  void Lock() { locked_ = true; }
  void Unlock();
  bool Locked() const { return locked_; }
  int CellHeight() const { return cellHeight_; }

 private:
  void Draw(HDC dc);
  void Redraw();
  int PositionUnder(int y) const;
  void OnPaint(fw::Message& m);
  void OnEraseBackground(fw::Message& m);
  void OnMouse(fw::Message& m);
  void OnSetFocus(fw::Message& m);

  HBITMAP picture_ = 0;
  int positionCount_;
  int position_;
  int cellHeight_ = 0;
  int width_ = 0;
  bool tracking_ = false;
  bool locked_ = false;

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
