/*
 * Draws through GDI on a memory DC and reads the result back from the pixels of the bitmap
 * selected into it. Fill, Line and Text create the brush, pen or font they need and delete it
 * before they return, so none of these outlives a call. InkBox, Recolour, ColourCount and WriteBmp
 * look at pixels through Surface(). WriteBmp takes its colour table from one of two shared
 * palettes, built on first use, or from the picture's own colours.
 */
#include "Board.h"

#include <algorithm>
#include <set>
#include <utility>

namespace pixelart {

namespace {

// RGBQUAD starts with blue while COLORREF keeps red in its low byte, so the order is swapped here
// and swapped back in FromQuad.
RGBQUAD Quad(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
COLORREF FromQuad(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

HFONT MakeFont(const char* face, int height, int weight, bool italic) {
  // A negative height asks GDI for the character height; a positive one would mean the cell
  // height, which includes the internal leading.
  return CreateFont(-height, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, face);
}

}  // namespace

const std::vector<RGBQUAD>& VgaPalette() {
  // Built on the first call and kept until the program ends, so WriteBmp may hold a pointer to it.
  static const std::vector<RGBQUAD> palette = [] {
    std::vector<RGBQUAD> p;
    for (COLORREF c : kVga) p.push_back(Quad(c));
    return p;
  }();
  return palette;
}

const std::vector<RGBQUAD>& RichPalette() {
  static const std::vector<RGBQUAD> palette = [] {
    std::vector<RGBQUAD> p = VgaPalette();
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) p.push_back(Quad(RGB(r * 51, g * 51, b * 51)));
    // The VGA colours and the cube make 16 + 216 = 232 entries, so i runs from 1 to 24 and the
    // greys from 10 to 240, which fits a BYTE.
    for (int i = 1; p.size() < 256; ++i) {
      BYTE v = static_cast<BYTE>(i * 10);
      p.push_back(Quad(RGB(v, v, v)));
    }
    return p;
  }();
  return palette;
}

Board::Board(int width, int height, COLORREF ground) : width_(width), height_(height) {
  dc_ = CreateCompatibleDC(0);
  bitmap_ = rt::CreateBitmapFromSurface(rt::Surface(width, height, rt::PixelFromColor(ground)));
  // The DC's original bitmap is kept because the destructor has to put it back.
  oldBitmap_ = SelectObject(dc_, bitmap_);
}

Board::~Board() {
  // The order matters: GDI does not delete a bitmap that is still selected into a DC.
  SelectObject(dc_, oldBitmap_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void Board::Pixel(int x, int y, COLORREF c) { SetPixel(dc_, x, y, c); }

COLORREF Board::At(int x, int y) const {
  // Tested before the surface is indexed, so callers may pass coordinates beyond the edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return RGB(0, 0, 0);
  return rt::ColorFromPixel(Surface().At(x, y));
}

void Board::Fill(int left, int top, int right, int bottom, COLORREF c) {
  if (right <= left || bottom <= top) return;
  // Brushes live for one call only; nothing here is cached.
  HBRUSH brush = CreateSolidBrush(c);
  RECT r{left, top, right, bottom};
  FillRect(dc_, &r, brush);
  DeleteObject(brush);
}

void Board::Line(int x0, int y0, int x1, int y1, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc_, pen);
  MoveTo(dc_, x0, y0);
  LineTo(dc_, x1, y1);
  // The pen has to leave the DC before it can be deleted.
  SelectObject(dc_, old);
  DeleteObject(pen);
  Pixel(x1, y1, c);   // LineTo leaves out the end point
}

SIZE Board::Measure(const std::string& text, const char* face, int height, int weight, bool italic) const {
  HFONT font = MakeFont(face, height, weight, italic);
  HGDIOBJ old = SelectObject(dc_, font);
  SIZE size{0, 0};
  GetTextExtentPoint(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc_, old);
  DeleteObject(font);
  return size;
}

void Board::Text(int x, int y, const std::string& text, const char* face, int height, int weight, COLORREF c,
                 bool italic) {
  HFONT font = MakeFont(face, height, weight, italic);
  HGDIOBJ old = SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, c);
  TextOut(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc_, old);
  DeleteObject(font);
}

// Outside pixels read as black, so with any other ground an area reaching past the board counts
// them as ink.
RECT Board::InkBox(COLORREF ground, RECT area) const {
  // Starts inside out, so the first ink pixel sets all four sides. A single one at (3, 5) gives
  // {3, 5, 4, 6}, right and bottom being exclusive.
  RECT box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (At(x, y) != ground) {
        box.left = std::min<int>(box.left, x);
        box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1);
        box.bottom = std::max<int>(box.bottom, y + 1);
      }
  // Still inside out means that no pixel differed from the ground.
  if (box.right <= box.left) return RECT{0, 0, 0, 0};
  return box;
}

void Board::Blit(int x, int y, int w, int h, const Board& src, int sx, int sy) {
  BitBlt(dc_, x, y, w, h, src.dc_, sx, sy, SRCCOPY);
}

void Board::Recolour(RECT area, COLORREF from, COLORREF to) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (At(x, y) == from) Pixel(x, y, to);
}

const rt::Surface& Board::Surface() const { return *rt::BitmapSurface(bitmap_); }

int Board::ColourCount() const {
  std::set<rt::Pixel> colours(Surface().pixels.begin(), Surface().pixels.end());
  return static_cast<int>(colours.size());
}

bool Board::WriteBmp(const std::string& path, int bitCount, std::string* error) const {
  const rt::Surface& s = Surface();
  std::set<rt::Pixel> used(s.pixels.begin(), s.pixels.end());
  const std::vector<RGBQUAD>* palette = nullptr;
  std::vector<RGBQUAD> own;
  if (bitCount == 4 || bitCount == 8) {
    const std::vector<RGBQUAD>& fixed = bitCount == 4 ? VgaPalette() : RichPalette();
    std::set<rt::Pixel> inFixed;
    for (const RGBQUAD& q : fixed) inFixed.insert(rt::PixelFromColor(FromQuad(q)));
    // std::includes needs both ranges sorted, which the sets guarantee. Both hold rt::Pixel
    // values, so the palette is converted before the comparison.
    bool allFixed = std::includes(inFixed.begin(), inFixed.end(), used.begin(), used.end());
    if (allFixed) {
      palette = &fixed;
    } else if (used.size() <= (1u << bitCount)) {
      // The picture's own colours, then VGA colours to fill a full table.
      for (rt::Pixel p : used) own.push_back(Quad(rt::ColorFromPixel(p)));
      // Colours already in the table are skipped. At 8 bits the table may stay short: 20 colours,
      // none of them VGA, give 36 entries.
      for (const RGBQUAD& q : VgaPalette())
        if (own.size() < (1u << bitCount) && !used.count(rt::PixelFromColor(FromQuad(q)))) own.push_back(q);
      palette = &own;
    } else if (bitCount == 8) {
      palette = &fixed;   // smoothed art: the nearest entry is good enough
    } else {
      *error = path + ": " + std::to_string(used.size()) + " colours do not fit 4 bits";
      return false;
    }
  }
  // At 24 bits the palette is still null here. Otherwise it points to a shared table or to `own`,
  // which lives until the function returns.
  if (!rt::WriteBmpFile(s, path, bitCount, palette)) {
    *error = path + ": the BMP writer failed";
    return false;
  }
  return true;
}

bool Board::WritePng(const std::string& path, int scale) const {
  if (scale <= 1) return rt::WritePng(Surface(), path);
  // The enlarged copy is a temporary board of its own; the scale is a whole number, so each source
  // pixel becomes a square block.
  Board big(width_ * scale, height_ * scale, RGB(0, 0, 0));
  StretchBlt(big.dc_, 0, 0, width_ * scale, height_ * scale, dc_, 0, 0, width_, height_, SRCCOPY);
  return rt::WritePng(big.Surface(), path);
}

}  // namespace pixelart
