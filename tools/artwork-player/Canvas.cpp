#include "Canvas.h"

#include <algorithm>
#include <set>

namespace art {

namespace {

RGBQUAD Quad(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
COLORREF FromQuad(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// Solid brushes and pens live for one call only; nothing here is cached.
struct Brush {
  explicit Brush(COLORREF c) : handle(CreateSolidBrush(c)) {}
  ~Brush() { DeleteObject(handle); }
  HBRUSH handle;
};

}  // namespace

const std::vector<RGBQUAD>& VgaPalette() {
  static const std::vector<RGBQUAD> palette = [] {
    std::vector<RGBQUAD> p;
    for (COLORREF c : {kBlack, kMaroon, kGreen, kOlive, kNavy, kPurple, kTeal, kSilver, kGrey, kRed,
                       kLime, kYellow, kBlue, kMagenta, kCyan, kWhite})
      p.push_back(Quad(c));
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
    for (int i = 1; p.size() < 256; ++i) {
      BYTE v = static_cast<BYTE>(i * 10);
      p.push_back(Quad(RGB(v, v, v)));
    }
    return p;
  }();
  return palette;
}

Canvas::Canvas(int width, int height, COLORREF ground) : width_(width), height_(height) {
  dc_ = CreateCompatibleDC(0);
  bitmap_ = rt::CreateBitmapFromSurface(rt::Surface(width, height, rt::PixelFromColor(ground)));
  oldBitmap_ = SelectObject(dc_, bitmap_);
}

Canvas::~Canvas() {
  SelectObject(dc_, oldBitmap_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void Canvas::Pixel(int x, int y, COLORREF c) { SetPixel(dc_, x, y, c); }

COLORREF Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
  return rt::ColorFromPixel(Surface().At(x, y));
}

void Canvas::HLine(int x0, int x1, int y, COLORREF c) {
  if (x1 < x0) std::swap(x0, x1);
  Fill(x0, y, x1 + 1, y + 1, c);
}

void Canvas::VLine(int x, int y0, int y1, COLORREF c) {
  if (y1 < y0) std::swap(y0, y1);
  Fill(x, y0, x + 1, y1 + 1, c);
}

void Canvas::Line(int x0, int y0, int x1, int y1, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc_, pen);
  MoveTo(dc_, x0, y0);
  LineTo(dc_, x1, y1);
  SelectObject(dc_, old);
  DeleteObject(pen);
  Pixel(x1, y1, c);   // LineTo leaves out the end point
}

void Canvas::Fill(int left, int top, int right, int bottom, COLORREF c) {
  if (right <= left || bottom <= top) return;
  Brush brush(c);
  RECT r{left, top, right, bottom};
  FillRect(dc_, &r, brush.handle);
}

void Canvas::Frame(int left, int top, int right, int bottom, COLORREF c) {
  Brush brush(c);
  RECT r{left, top, right, bottom};
  FrameRect(dc_, &r, brush.handle);
}

void Canvas::Polygon(const std::vector<POINT>& points, COLORREF fill) {
  Brush brush(fill);
  HGDIOBJ oldBrush = SelectObject(dc_, brush.handle);
  HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
  SetPolyFillMode(dc_, WINDING);
  ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
  SelectObject(dc_, oldPen);
  SelectObject(dc_, oldBrush);
}

void Canvas::Ellipse(int left, int top, int right, int bottom, COLORREF fill) {
  // With the null pen the classic ellipse loses a pixel right and below.
  Brush brush(fill);
  HGDIOBJ oldBrush = SelectObject(dc_, brush.handle);
  HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
  ::Ellipse(dc_, left, top, right + 1, bottom + 1);
  SelectObject(dc_, oldPen);
  SelectObject(dc_, oldBrush);
}

void Canvas::EllipseOutlined(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline) {
  Brush brush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, outline);
  HGDIOBJ oldBrush = SelectObject(dc_, brush.handle);
  HGDIOBJ oldPen = SelectObject(dc_, pen);
  ::Ellipse(dc_, left, top, right, bottom);
  SelectObject(dc_, oldPen);
  SelectObject(dc_, oldBrush);
  DeleteObject(pen);
}

void Canvas::Bevel(int left, int top, int right, int bottom, COLORREF light, COLORREF dark, int width) {
  for (int i = 0; i < width; ++i) {
    int l = left + i, t = top + i, r = right - 1 - i, b = bottom - 1 - i;
    HLine(l, r - 1, t, light);
    VLine(l, t, b - 1, light);
    HLine(l, r, b, dark);
    VLine(r, t, b, dark);
  }
}

void Canvas::Sunken(int left, int top, int right, int bottom) {
  Bevel(left, top, right, bottom, kGrey, kWhite);
  Bevel(left + 1, top + 1, right - 1, bottom - 1, kBlack, kSilver);
}

void Canvas::EtchedH(int x0, int x1, int y) {
  HLine(x0, x1, y, kGrey);
  HLine(x0 + 1, x1 + 1, y + 1, kWhite);
}

void Canvas::EtchedV(int x, int y0, int y1) {
  VLine(x, y0, y1, kGrey);
  VLine(x + 1, y0 + 1, y1 + 1, kWhite);
}

SIZE Canvas::Measure(const std::string& text, const char* face, int height, int weight, bool italic) const {
  HFONT font = CreateFont(-height, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, face);
  HGDIOBJ old = SelectObject(dc_, font);
  SIZE size{0, 0};
  GetTextExtentPoint(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc_, old);
  DeleteObject(font);
  return size;
}

void Canvas::Text(int x, int y, const std::string& text, const char* face, int height, int weight,
                  COLORREF c, bool italic) {
  HFONT font = CreateFont(-height, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, face);
  HGDIOBJ old = SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, c);
  TextOut(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc_, old);
  DeleteObject(font);
}

RECT Canvas::InkBox(COLORREF ground, RECT area) const {
  RECT box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (At(x, y) != ground) {
        box.left = std::min<int>(box.left, x);
        box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1);
        box.bottom = std::max<int>(box.bottom, y + 1);
      }
  if (box.right <= box.left) return RECT{0, 0, 0, 0};
  return box;
}

void Canvas::Blit(int x, int y, int w, int h, const Canvas& src, int sx, int sy) {
  BitBlt(dc_, x, y, w, h, src.dc_, sx, sy, SRCCOPY);
}

void Canvas::Recolour(RECT area, COLORREF from, COLORREF to) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (At(x, y) == from) Pixel(x, y, to);
}

const rt::Surface& Canvas::Surface() const { return *rt::BitmapSurface(bitmap_); }

int Canvas::ColourCount() const {
  std::set<rt::Pixel> colours(Surface().pixels.begin(), Surface().pixels.end());
  return static_cast<int>(colours.size());
}

bool Canvas::WriteBmp(const std::string& path, int bitCount, std::string* error) const {
  const rt::Surface& s = Surface();
  std::set<rt::Pixel> used(s.pixels.begin(), s.pixels.end());
  const std::vector<RGBQUAD>* palette = nullptr;
  std::vector<RGBQUAD> own;
  if (bitCount == 4 || bitCount == 8) {
    const std::vector<RGBQUAD>& fixed = bitCount == 4 ? VgaPalette() : RichPalette();
    std::set<rt::Pixel> inFixed;
    for (const RGBQUAD& q : fixed) inFixed.insert(rt::PixelFromColor(FromQuad(q)));
    bool allFixed = std::includes(inFixed.begin(), inFixed.end(), used.begin(), used.end());
    if (allFixed) {
      palette = &fixed;
    } else if (used.size() <= (1u << bitCount)) {
      // The picture's own colours, then VGA colours to fill a full table.
      for (rt::Pixel p : used) own.push_back(Quad(rt::ColorFromPixel(p)));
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
  if (!rt::WriteBmpFile(s, path, bitCount, palette)) {
    *error = path + ": the BMP writer failed";
    return false;
  }
  return true;
}

bool Canvas::WritePng(const std::string& path, int scale) const {
  if (scale <= 1) return rt::WritePng(Surface(), path);
  Canvas big(width_ * scale, height_ * scale, kBlack);
  StretchBlt(big.dc_, 0, 0, width_ * scale, height_ * scale, dc_, 0, 0, width_, height_, SRCCOPY);
  return rt::WritePng(big.Surface(), path);
}

}  // namespace art
