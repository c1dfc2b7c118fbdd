// CreditWindow: the about box's picture, which on a double click scrolls up,
// 2 pixels every 60 ms, through the credit lines and the picture again, and
// then stands at rest once more.
//
// Its content is a strip: the picture (height H), 62 lines of one line height
// each, the picture again. One pass is H + 62 * line height pixels.
#pragma once

#include "framework/Window.h"

namespace diskorax {

class CreditWindow : public fw::Window {
 public:
  static constexpr int kLines = 62;
  static constexpr UINT kTimer = 1;

  CreditWindow(fw::Window* parent, const char* picture);
  ~CreditWindow() override;
  const char* GetClassName() const override { return "CreditWindow"; }
  void GetWindowClass(WNDCLASS& wc) override;
  void SetupWindow() override;
  void Paint(HDC dc, PAINTSTRUCT& ps) override;

  int Offset() const { return offset_; }
  int LineHeight() const { return lineHeight_; }
  int PictureHeight() const { return pictureHeight_; }
  int PassLength() const { return pictureHeight_ + kLines * lineHeight_; }
  static const char* Line(int i);

  int16_t step = 2;
  int16_t interval = 60;

 private:
  void OnDoubleClick(fw::Message& m);
  void OnTimer(fw::Message& m);
  void OnDestroy(fw::Message& m);

  HBITMAP picture_ = 0;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  int offset_ = 0;
  int lineHeight_ = 0;
  bool timerRunning_ = false;

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
