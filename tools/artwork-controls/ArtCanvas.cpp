#include "ArtCanvas.h"

#include <cstdlib>

namespace art {

namespace {
constexpr COLORREF kVga[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
}  // namespace

COLORREF Rgb(Colour c) { return kVga[c & 15]; }

const std::vector<RGBQUAD>& VgaPalette() {
  static const std::vector<RGBQUAD> palette = [] {
    std::vector<RGBQUAD> p;
    for (COLORREF c : kVga) p.push_back(RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0});
    return p;
  }();
  return palette;
}

ArtCanvas::ArtCanvas(int width, int height, Colour ground) : width_(width), height_(height) {
  bitmap_ = rt::CreateBitmapFromSurface(rt::Surface(width, height, rt::PixelFromColor(Rgb(ground))));
  dc_ = CreateCompatibleDC(0);
  oldBitmap_ = SelectObject(dc_, bitmap_);
}

ArtCanvas::~ArtCanvas() {
  SelectObject(dc_, oldBitmap_);
  DeleteDC(dc_);
  DeleteObject(bitmap_);
}

void ArtCanvas::Pixel(int x, int y, Colour c) { SetPixel(dc_, x, y, Rgb(c)); }

void ArtCanvas::HLine(int x0, int x1, int y, Colour c) {
  if (x0 > x1) std::swap(x0, x1);
  for (int x = x0; x <= x1; ++x) Pixel(x, y, c);
}

void ArtCanvas::VLine(int x, int y0, int y1, Colour c) {
  if (y0 > y1) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) Pixel(x, y, c);
}

void ArtCanvas::Line(int x0, int y0, int x1, int y1, Colour c) {
  HPEN pen = CreatePen(PS_SOLID, 1, Rgb(c));
  HGDIOBJ old = SelectObject(dc_, pen);
  MoveTo(dc_, x0, y0);
  LineTo(dc_, x1, y1);
  SelectObject(dc_, old);
  DeleteObject(pen);
  Pixel(x1, y1, c);
}

void ArtCanvas::Fill(int left, int top, int right, int bottom, Colour c) {
  HBRUSH brush = CreateSolidBrush(Rgb(c));
  RECT r{left, top, right, bottom};
  FillRect(dc_, &r, brush);
  DeleteObject(brush);
}

void ArtCanvas::Frame(int left, int top, int right, int bottom, Colour c) {
  HLine(left, right - 1, top, c);
  HLine(left, right - 1, bottom - 1, c);
  VLine(left, top, bottom - 1, c);
  VLine(right - 1, top, bottom - 1, c);
}

namespace {
// Selects a solid brush and pen of the given colours for one shape.
class ShapeTools {
 public:
  ShapeTools(HDC dc, Colour fill, Colour outline, bool withOutline) : dc_(dc) {
    brush_ = CreateSolidBrush(Rgb(fill));
    pen_ = withOutline ? CreatePen(PS_SOLID, 1, Rgb(outline)) : 0;
    oldBrush_ = SelectObject(dc_, brush_);
    oldPen_ = SelectObject(dc_, withOutline ? pen_ : GetStockObject(NULL_PEN));
  }
  ~ShapeTools() {
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    DeleteObject(brush_);
    if (pen_) DeleteObject(pen_);
  }

 private:
  HDC dc_;
  HBRUSH brush_;
  HPEN pen_;
  HGDIOBJ oldBrush_, oldPen_;
};
}  // namespace

void ArtCanvas::Ellipse(int left, int top, int right, int bottom, Colour fill, Colour outline) {
  ShapeTools tools(dc_, fill, outline, true);
  ::Ellipse(dc_, left, top, right, bottom);
}

void ArtCanvas::Disc(int left, int top, int right, int bottom, Colour fill) {
  // A null pen leaves the last row and column out; the outline in the fill
  // colour gives the same shape as Ellipse with a border.
  ShapeTools tools(dc_, fill, fill, true);
  ::Ellipse(dc_, left, top, right, bottom);
}

void ArtCanvas::Polygon(const std::vector<POINT>& points, Colour fill, Colour outline) {
  ShapeTools tools(dc_, fill, outline, true);
  ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
}

void ArtCanvas::PolygonNoOutline(const std::vector<POINT>& points, Colour fill) {
  ShapeTools tools(dc_, fill, fill, true);
  ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
}

void ArtCanvas::RoundRect(int left, int top, int right, int bottom, int corner, Colour fill,
                          Colour outline) {
  ShapeTools tools(dc_, fill, outline, true);
  ::RoundRect(dc_, left, top, right, bottom, corner, corner);
}

namespace {
HFONT MakeFont(const char* face, int height, int weight, bool italic) {
  return CreateFont(-height, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    VARIABLE_PITCH | FF_SWISS, face);
}
}  // namespace

SIZE ArtCanvas::Measure(const std::string& text, const char* face, int height, int weight,
                        bool italic) {
  HFONT font = MakeFont(face, height, weight, italic);
  HGDIOBJ old = SelectObject(dc_, font);
  SIZE size{};
  GetTextExtentPoint(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc_, old);
  DeleteObject(font);
  return size;
}

void ArtCanvas::Text(int x, int y, const std::string& text, const char* face, int height,
                     int weight, Colour c, bool italic) {
  bool smoothing = rt::TextSmoothing();
  rt::SetTextSmoothing(false);
  HFONT font = MakeFont(face, height, weight, italic);
  HGDIOBJ old = SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, Rgb(c));
  TextOut(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc_, old);
  DeleteObject(font);
  rt::SetTextSmoothing(smoothing);
}

void ArtCanvas::CentredText(int cx, int cy, const std::string& text, const char* face,
                            int height, int weight, Colour c, bool italic) {
  SIZE cell = Measure(text, face, height, weight, italic);
  ArtCanvas scratch(cell.cx + 2 * height, cell.cy + 2 * height, kWhite);
  scratch.Text(height, height, text, face, height, weight, kBlack, italic);
  RECT ink = scratch.InkBox(kWhite);
  if (ink.right <= ink.left) return;
  int inkW = ink.right - ink.left, inkH = ink.bottom - ink.top;
  int x = cx - inkW / 2 - (ink.left - height);
  int y = cy - inkH / 2 - (ink.top - height);
  Text(x, y, text, face, height, weight, c, italic);
}

void ArtCanvas::Recolour(int left, int top, int right, int bottom, Colour from, Colour to) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (At(x, y) == from) Pixel(x, y, to);
}

void ArtCanvas::OutlineFigure(RECT a, Colour ground, Colour outline) {
  std::vector<POINT> marks;
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      if (At(x, y) != ground) continue;
      auto figure = [&](int u, int v) {
        return u >= a.left && v >= a.top && u < a.right && v < a.bottom && At(u, v) != ground &&
               At(u, v) != outline;
      };
      if (figure(x - 1, y) || figure(x + 1, y) || figure(x, y - 1) || figure(x, y + 1))
        marks.push_back(POINT{x, y});
    }
  for (POINT p : marks) Pixel(p.x, p.y, outline);
}

void ArtCanvas::DropShadow(RECT a, Colour ground, Colour shadow, int dx, int dy) {
  std::vector<POINT> marks;
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      int u = x - dx, v = y - dy;
      if (At(x, y) == ground && u >= a.left && v >= a.top && u < a.right && v < a.bottom &&
          At(u, v) != ground && At(u, v) != shadow)
        marks.push_back(POINT{x, y});
    }
  for (POINT p : marks) Pixel(p.x, p.y, shadow);
}

void ArtCanvas::ShadeEdges(RECT a, Colour ink, Colour beside, Colour shade, int dx, int dy) {
  std::vector<POINT> marks;
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x)
      if (At(x, y) == ink && At(x + dx, y + dy) == beside) marks.push_back(POINT{x, y});
  for (POINT p : marks) Pixel(p.x, p.y, shade);
}

RECT ArtCanvas::InkBox(Colour ground) const {
  RECT box{width_, height_, 0, 0};
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (At(x, y) != ground) {
        if (x < box.left) box.left = x;
        if (y < box.top) box.top = y;
        if (x + 1 > box.right) box.right = x + 1;
        if (y + 1 > box.bottom) box.bottom = y + 1;
      }
  if (box.right == 0) return RECT{0, 0, 0, 0};
  return box;
}

Colour ArtCanvas::At(int x, int y) const {
  COLORREF c = rt::ColorFromPixel(Surface().At(x, y));
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int dr = GetRValue(c) - GetRValue(kVga[i]), dg = GetGValue(c) - GetGValue(kVga[i]),
        db = GetBValue(c) - GetBValue(kVga[i]);
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return static_cast<Colour>(best);
}

const rt::Surface& ArtCanvas::Surface() const { return *rt::BitmapSurface(bitmap_); }

bool ArtCanvas::WriteBmp(const std::string& path) const {
  return rt::WriteBmpFile(Surface(), path, 4, &VgaPalette());
}

bool ArtCanvas::WritePreview(const std::string& path, int scale) const {
  const rt::Surface& s = Surface();
  rt::Surface big(s.width * scale, s.height * scale);
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x) big.Row(y)[x] = s.At(x / scale, y / scale);
  return rt::WritePng(big, path);
}

}  // namespace art
