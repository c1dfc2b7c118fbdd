/*
 * Turns a number into a string of cell characters and copies one font cell for each digit place.
 * SetValue builds the string, compares it with text_ and, when it differs and a window exists,
 * draws straight to the window; before that the string just waits for the first WM_PAINT. Painting
 * is split: WM_ERASEBKGND draws the frame and WM_PAINT the cells, both without the standard
 * control's help.
 */
#include "player/controls/LcdDisplay.h"

#include <cctype>
#include <cstdio>

#include "player/controls/PanelPens.h"
#include "runtime/gdiscope.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr int kCells = 11;
constexpr int kFrame = 2;   // the sunken frame's width, when framed
}  // namespace

const fw::MessageMap LcdDisplay::kMessageMap{&fw::Control::kMessageMap, {
    fw::OnMessage<&LcdDisplay::OnPaint>(WM_PAINT),
    fw::OnMessage<&LcdDisplay::OnEraseBackground>(WM_ERASEBKGND),
}};

LcdDisplay::LcdDisplay(fw::Window* parent, int id, int x, int y, int digits, bool leadingZeros, bool framed,
                       const char* fontBitmap)
    : Control(parent, id, nullptr, x, y, 0, 0),
      digits_(digits),
      leadingZeros_(leadingZeros),
      text_(static_cast<size_t>(digits > 0 && digits <= kMaxText ? digits : kMaxText), ' '),
      framed_(framed) {
  Attr.style = WS_CHILD | WS_VISIBLE | 0x0B;
  // The size in Attr must be known before the window is made, so a bad digit count or font stops
  // here with Status -1.
  if (digits < 1 || digits > kMaxDigits) {
    Status = -1;
    return;
  }
  font_ = LoadBitmap(rt::ProgramInstance(), fontBitmap);
  BITMAP bm{};
  if (!font_ || !GetObject(font_, sizeof bm, &bm) || bm.bmWidth < kCells) {
    Status = -1;
    return;
  }
  cellWidth_ = bm.bmWidth / kCells;
  cellHeight_ = bm.bmHeight;
  // Two digits of 12 pixels with a frame give 2 * 12 + 2 * 2 = 28 pixels.
  Attr.w = digits_ * cellWidth_ + (framed_ ? 2 * kFrame : 0);
  Attr.h = cellHeight_ + (framed_ ? 2 * kFrame : 0);
}

LcdDisplay::~LcdDisplay() {
  if (font_) DeleteObject(font_);
}

void LcdDisplay::SetValue(LONG n) {
  std::string text;
  if (n == -1) {
    // Two blanks are enough for any width, because Draw fills the places past the text's end with
    // '/'.
    text = "//";
  } else {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(n));
    text = buf;
    while (static_cast<int>(text.size()) < digits_) text.insert(text.begin(), leadingZeros_ ? '0' : '/');
  }
  if (text.size() > static_cast<size_t>(kMaxText)) text.resize(kMaxText);
  if (text == text_) return;
  text_ = text;
  if (!Handle()) return;
  Draw(rt::WindowDC(Handle()));
}

void LcdDisplay::Draw(HDC dc) {
  if (!font_) return;
  rt::MemoryDC mem(dc, font_);
  int origin = framed_ ? kFrame : 0;
  for (int i = 0; i < digits_; ++i) {
    char c = i < static_cast<int>(text_.size()) ? static_cast<char>(std::toupper(static_cast<unsigned char>(text_[i]))) : '/';
    // '7' is 55 and '/' is 47, which gives cell 8; a minus sign gives -2 and so shows blank.
    int cell = static_cast<unsigned char>(c) - '/';
    // Anything without a glyph (the spaces before the first value) shows blank.
    if (cell < 0 || cell >= kCells) cell = 0;
    BitBlt(dc, origin + i * cellWidth_, origin, cellWidth_, cellHeight_, mem, cell * cellWidth_, 0, SRCCOPY);
  }
}

void LcdDisplay::DrawFrame(HDC dc) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  int w = rc.right, h = rc.bottom;
  {
    // LineTo leaves out its end point, so the top right corner falls to the white pen and the
    // bottom left stays dark. With the black rectangle one pixel further in, this fills the kFrame
    // pixels around the cells.
    rt::Selection pen(dc, PanelPens::Dark());
    MoveTo(dc, 0, h - 1);
    LineTo(dc, 0, 0);
    LineTo(dc, w - 1, 0);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    LineTo(dc, w - 1, h - 1);
    LineTo(dc, 0, h - 1);
  }
  RECT inner{1, 1, w - 1, h - 1};
  FrameRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void LcdDisplay::OnPaint(fw::Message& m) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  Draw(dc);
  EndPaint(Handle(), &ps);
  m.result = 0;
}

void LcdDisplay::OnEraseBackground(fw::Message& m) {
  // The cells cover the window; only the frame is drawn here.
  if (framed_) DrawFrame(static_cast<HDC>(m.wParam));
  m.result = 1;
}

}  // namespace diskorax
