// CaptionFrame: the window base of the player's main window, a pop-up whose
// caption bar, border, system-menu box, minimize and layout buttons are drawn
// by the program into the top of its client area, in the look of a raised
// panel. Any point of the window's own surface drags it.
//
// Sizes come from the system: CXSIZE and CY are the caption-button metrics
// SM_CXSIZE and SM_CYSIZE; with big caption buttons (SM_CYSIZE above 18,
// noted once at program start) the big caption pictures are used.
#pragma once

#include "framework/Window.h"

namespace diskorax {

class SystemMenuBox;
class TrackButton;

class CaptionFrame : public fw::Window {
 public:
  static constexpr int kWidth = 425;
  static constexpr int kHeightBelowCaption = 180;
  static constexpr int kMinimizeId = 32010;
  static constexpr int kSmallLayoutPicture = 32020;   // shown in the small layout: a large window
  static constexpr int kFullLayoutPicture = 32030;    // shown in the full layout: a small window
  static constexpr int kSystemMenuPicture = 32000;
  static constexpr UINT kLayoutSwitch = WM_USER + 3;

  // Whether the caption buttons are big, noted at program start.
  static bool bigButtons;
  static void NoteCaptionButtonSize();
  // The picture or control id for the caption's size: n, or n + 1 when big.
  static int ForSize(int n) { return bigButtons ? n + 1 : n; }

  CaptionFrame(fw::Window* parent, const char* title);
  ~CaptionFrame() override;
  void SetupWindow() override;

  // The caption after a minimize (the main window puts the track in it).
  virtual void SetIconCaption() {}
  // Whether the small layout is shown; its layout button shows a large window.
  virtual bool SmallLayoutShown() const { return false; }

  // The drawing, in the order the background erase calls it.
  void DrawCaption(HDC dc);
  void DrawCaptionFrame(HDC dc);
  void DrawSystemMenuPicture(HDC dc);
  void DrawLayoutPicture(HDC dc);
  void DrawMinimizePicture(HDC dc);
  void DrawCaptionBar(HDC dc = 0);   // 0: a context of its own

  // After a change of width: the minimize button goes to the new right edge
  // and the layout button is made anew for the layout now shown.
  void PlaceCaptionButtons();

  int CXSIZE;
  int CY;
  int CXFRAME;
  int CYFRAME;
  bool Active() const { return active_; }
  SystemMenuBox* SystemMenu() const { return systemMenu_; }
  TrackButton* MinimizeButton() const { return minimizeButton_; }
  TrackButton* LayoutButton() const { return layoutButton_; }

 protected:
  int W() const { return Attr.w; }
  bool IsCaptionButton(int id) const;
  void OnCommand(fw::Message& m);
  void OnSysCommand(fw::Message& m);

 private:
  void DrawButtonPicture(HDC dc, int picture, int x);
  void OnNcHitTest(fw::Message& m);
  void OnNcPaint(fw::Message& m);
  void OnActivateApp(fw::Message& m);
  void OnSetText(fw::Message& m);

  SystemMenuBox* systemMenu_;
  TrackButton* minimizeButton_;
  TrackButton* layoutButton_;
  TrackButton* retiredButton_ = nullptr;   // the layout button being replaced
  bool active_ = true;

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
