/*
 * Draws a pop-up window's caption, border and caption buttons in its own client area and answers
 * the messages that go with them. NoteCaptionButtonSize must run before a frame is constructed,
 * since the ids chosen through ForSize hang on it. A click on a button reaches OnCommand, which
 * minimizes the frame and its system-menu box together or sends kLayoutSwitch; PlaceCaptionButtons
 * fits the buttons to a new width and layout. A change of text or activation redraws the bar
 * alone, and not while the window is an icon.
 */
#include "player/controls/CaptionFrame.h"

#include "player/controls/PanelPens.h"
#include "player/controls/SystemMenuBox.h"
#include "player/controls/TrackButton.h"
#include "runtime/gdiscope.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr int kMaxCaptionText = 50;
constexpr int kButtonTop = 6;
}  // namespace

bool CaptionFrame::bigButtons = false;

// The limit is strict: a size of 18 keeps id n, 19 takes n + 1.
void CaptionFrame::NoteCaptionButtonSize() { bigButtons = GetSystemMetrics(SM_CYSIZE) > 18; }

const fw::MessageMap CaptionFrame::kMessageMap{&fw::Window::kMessageMap, {
    fw::OnMessage<&CaptionFrame::OnNcHitTest>(WM_NCHITTEST),
    fw::OnMessage<&CaptionFrame::OnNcPaint>(WM_NCPAINT),
    fw::OnMessage<&CaptionFrame::OnActivateApp>(WM_ACTIVATEAPP),
    fw::OnMessage<&CaptionFrame::OnSetText>(WM_SETTEXT),
    fw::OnMessage<&CaptionFrame::OnSysCommand>(WM_SYSCOMMAND),
    fw::OnMessage<&CaptionFrame::OnCommand>(WM_COMMAND),
}};

CaptionFrame::CaptionFrame(fw::Window* parent, const char* title)
    : Window(parent, title),
      CXSIZE(GetSystemMetrics(SM_CXSIZE)),
      CY(GetSystemMetrics(SM_CYSIZE)),
      CXFRAME(GetSystemMetrics(SM_CXFRAME)),
      CYFRAME(GetSystemMetrics(SM_CYFRAME)) {
  Attr.style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
  Attr.w = kWidth;
  Attr.h = CY + kHeightBelowCaption;
  systemMenu_ = new SystemMenuBox(this, 5, 5, CXSIZE, CY);
  minimizeButton_ = new TrackButton(this, ForSize(kMinimizeId), "Minimize", kWidth - 2 * CXSIZE - 5, kButtonTop,
                                    CXSIZE, CY);
  // The picture is named outright: called from a constructor, SmallLayoutShown would give this
  // class's false, whatever a derived class answers.
  layoutButton_ = new TrackButton(this, ForSize(kFullLayoutPicture), "Maximize", kWidth - CXSIZE - 5, kButtonTop,
                                  CXSIZE, CY);
}

// The buttons are child objects: the framework deletes them with the frame.
CaptionFrame::~CaptionFrame() = default;

void CaptionFrame::SetupWindow() { Window::SetupWindow(); }

bool CaptionFrame::IsCaptionButton(int id) const {
  return id == kMinimizeId || id == kMinimizeId + 1 || id == kSmallLayoutPicture || id == kSmallLayoutPicture + 1 ||
         id == kFullLayoutPicture || id == kFullLayoutPicture + 1;
}

// W() and SmallLayoutShown must already tell the new state. With CXSIZE 18 and a width of 425 the
// buttons stand at x = 384 and x = 402.
void CaptionFrame::PlaceCaptionButtons() {
  if (HWND h = minimizeButton_->Handle()) {
    RECT r;
    GetWindowRect(h, &r);
    MoveWindow(h, W() - 2 * CXSIZE - 5, kButtonTop, r.right - r.left, r.bottom - r.top, TRUE);
  }
  // The bitmap button takes its picture from its id when it is made, so the
  // other picture needs a new button. The old one may be the very button
  // whose click brought us here: its window goes now, its object only at the
  // next change, when it is surely done.
  delete retiredButton_;
  retiredButton_ = layoutButton_;
  if (HWND old = retiredButton_->Handle()) DestroyWindow(old);
  int id = ForSize(SmallLayoutShown() ? kSmallLayoutPicture : kFullLayoutPicture);
  layoutButton_ = new TrackButton(this, id, "Maximize", W() - CXSIZE - 5, kButtonTop, CXSIZE, CY);
  if (Handle()) layoutButton_->Create();
}

// ---- Messages ----

void CaptionFrame::OnNcHitTest(fw::Message& m) { m.result = HTCAPTION; }

void CaptionFrame::OnNcPaint(fw::Message& m) {
  if (IsIconic(Handle())) {
    StandardHandling(m);
    return;
  }
  m.result = 0;
}

void CaptionFrame::OnActivateApp(fw::Message& m) {
  StandardHandling(m);
  // Set before the drawing, which picks its colours by it.
  active_ = m.wParam != 0;
  if (!IsIconic(Handle())) DrawCaptionBar();
}

// The standard handling comes first because it stores the text that DrawCaptionBar reads back with
// GetWindowText.
void CaptionFrame::OnSetText(fw::Message& m) {
  StandardHandling(m);
  if (!IsIconic(Handle())) DrawCaptionBar();
}

void CaptionFrame::OnSysCommand(fw::Message& m) {
  HWND box = systemMenu_->Handle();
  // The system keeps the low four bits of the command for itself, so 0xF022 must count as
  // SC_MINIMIZE, 0xF020.
  switch (m.wParam & 0xFFF0) {
    case SC_MINIMIZE:
      if (box) ShowWindow(box, SW_MINIMIZE);
      StandardHandling(m);
      return;
    case SC_RESTORE:
      if (box) ShowWindow(box, SW_RESTORE);
      StandardHandling(m);
      return;
    case SC_KEYMENU:
      if (!IsIconic(Handle()) && box) {
        m.result = SendMessage(box, WM_SYSCOMMAND, m.wParam, m.lParam);
        return;
      }
      break;
    default:
      break;
  }
  StandardHandling(m);
}

void CaptionFrame::OnCommand(fw::Message& m) {
  HWND self = Handle();
  DispatchCommand(m);
  // The command just dispatched may have destroyed the window; the handle was taken beforehand so
  // that this can be tested.
  if (!IsWindow(self)) return;
  int id = m.Id();
  if (id == kMinimizeId || id == kMinimizeId + 1) {
    ShowWindow(self, SW_MINIMIZE);
    // ShowWindow sends no WM_SYSCOMMAND, so OnSysCommand does not run and the box has to be
    // minimized here as well.
    if (HWND box = systemMenu_->Handle()) ShowWindow(box, SW_MINIMIZE);
    SetIconCaption();
  } else if (IsCaptionButton(id)) {
    SendMessage(self, kLayoutSwitch, 0, 0);
  }
}

// ---- Drawing ----

void CaptionFrame::DrawCaption(HDC dc) {
  DrawCaptionFrame(dc);
  DrawSystemMenuPicture(dc);
  DrawLayoutPicture(dc);
  DrawMinimizePicture(dc);
  // Last, because its black edges lie over the system picture: with CXSIZE 18 that fills columns 6
  // to 23, and the bar's left line stands in column 23.
  DrawCaptionBar(dc);
}

void CaptionFrame::DrawCaptionFrame(HDC dc) {
  RECT wr;
  GetWindowRect(Handle(), &wr);
  int w = wr.right - wr.left - 1;
  int bottom = CY + 5;
  int saved = SaveDC(dc);
  SelectObject(dc, PanelPens::Light());
  SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  Rectangle(dc, 0, 0, 5, bottom);
  Rectangle(dc, 0, 0, w, 5);
  Rectangle(dc, W() - 4, 0, W(), bottom);
  // LineTo leaves out its end point: at a width of 425 the white line stops at column 422, beside
  // the dark one in 423 and the black one in 424.
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveTo(dc, 1, bottom);
  LineTo(dc, 1, 1);
  LineTo(dc, W() - 2, 1);
  SelectObject(dc, PanelPens::Dark());
  MoveTo(dc, 0, bottom);
  LineTo(dc, 0, 0);
  LineTo(dc, W() - 2, 0);
  LineTo(dc, W() - 2, bottom);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveTo(dc, W() - 1, 0);
  LineTo(dc, W() - 1, bottom);
  RestoreDC(dc, saved);
}

void CaptionFrame::DrawButtonPicture(HDC dc, int picture, int x) {
  rt::Owned bitmap(LoadBitmap(rt::ProgramInstance(), MAKEINTRESOURCE(picture)));
  if (!bitmap) return;
  // mem is destroyed before bitmap; keep that order, as GDI does not delete a bitmap still
  // selected into a context.
  rt::MemoryDC mem(dc, bitmap);
  // One row less than CY: with CY 18 it fills rows 6 to 22 and leaves row 23 to the bar's black
  // edge.
  BitBlt(dc, x, kButtonTop, CXSIZE, CY - 1, mem, 0, 0, SRCCOPY);
}

void CaptionFrame::DrawSystemMenuPicture(HDC dc) {
  rt::Owned bitmap(LoadBitmap(rt::ProgramInstance(), MAKEINTRESOURCE(ForSize(kSystemMenuPicture))));
  if (!bitmap) return;
  rt::MemoryDC mem(dc, bitmap);
  BitBlt(dc, 6, 6, CXSIZE, CY, mem, 0, 0, SRCCOPY);
}

// The x must match the place the constructor and PlaceCaptionButtons give the child button.
void CaptionFrame::DrawMinimizePicture(HDC dc) { DrawButtonPicture(dc, ForSize(kMinimizeId), W() - 2 * CXSIZE - 5); }

void CaptionFrame::DrawLayoutPicture(HDC dc) {
  DrawButtonPicture(dc, ForSize(SmallLayoutShown() ? kSmallLayoutPicture : kFullLayoutPicture), W() - CXSIZE - 5);
}

void CaptionFrame::DrawCaptionBar(HDC dc) {
  if (!Handle()) return;
  rt::WindowDC window(Handle(), dc);
  dc = window;
  int saved = SaveDC(dc);
  RECT bar{CXSIZE + 6, 6, W() - 2 * CXSIZE - 5, CY + 5};
  FillRect(dc, &bar, GetSysColorBrush(active_ ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  SetTextColor(dc, GetSysColor(active_ ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  SetBkMode(dc, TRANSPARENT);
  char text[kMaxCaptionText + 1];
  GetWindowText(Handle(), text, sizeof text);
  DrawText(dc, text, -1, &bar, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

  // The bar sits sunken in the frame.
  int top = bar.top, bottom = bar.bottom, right = W() - 5;
  // The edges enclose more than the bar: at a width of 425 they run from column 5 to column 420,
  // round the system picture and both buttons too.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveTo(dc, 6, bottom);
  LineTo(dc, right, bottom);
  MoveTo(dc, CXSIZE + 5, bottom);
  LineTo(dc, CXSIZE + 5, top - 1);
  SelectObject(dc, PanelPens::Dark());
  MoveTo(dc, 5, bottom);
  LineTo(dc, 5, top - 1);
  LineTo(dc, right, top - 1);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveTo(dc, 6, bottom + 1);
  LineTo(dc, right, bottom + 1);
  LineTo(dc, right, top - 1);
  RestoreDC(dc, saved);
}

}  // namespace diskorax
