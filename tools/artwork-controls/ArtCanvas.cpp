/*
 * Draws shapes, text and figure effects in palette colours on the board it owns. Plain pixels and
 * rectangles go straight to the board, while curved and filled shapes go through GDI on the
 * board's device context with a brush and pen selected for one call. Centred text is first drawn
 * on a scratch canvas, measured by its ink and then placed. The figure effects read pixels back as
 * palette colours, collect the matches and paint them afterwards, so the order in which a caller
 * applies them matters.
 */
#include "ArtCanvas.h"

#include <algorithm>
#include <utility>

namespace art {

ArtCanvas::ArtCanvas(int width, int height, Colour ground) : board_(width, height, Rgb(ground)) {}

void ArtCanvas::Pixel(int x, int y, Colour c) { board_.Pixel(x, y, Rgb(c)); }

void ArtCanvas::HLine(int x0, int x1, int y, Colour c) {
  // The ends may come in either order. Fill leaves out its right and bottom edge, so one is added
  // to draw both ends: 3 to 5 fills columns 3, 4 and 5.
  if (x0 > x1) std::swap(x0, x1);
  board_.Fill(x0, y, x1 + 1, y + 1, Rgb(c));
}

void ArtCanvas::VLine(int x, int y0, int y1, Colour c) {
  if (y0 > y1) std::swap(y0, y1);
  board_.Fill(x, y0, x + 1, y1 + 1, Rgb(c));
}

void ArtCanvas::Line(int x0, int y0, int x1, int y1, Colour c) { board_.Line(x0, y0, x1, y1, Rgb(c)); }

void ArtCanvas::Fill(int left, int top, int right, int bottom, Colour c) {
  board_.Fill(left, top, right, bottom, Rgb(c));
}

void ArtCanvas::Frame(int left, int top, int right, int bottom, Colour c) {
  // Right and bottom are exclusive as in Fill, so the last column and row drawn are right - 1 and
  // bottom - 1.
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
    // Zero marks that no pen was created. The stock null pen is selected instead, and the
    // destructor then has no pen to delete.
    pen_ = withOutline ? CreatePen(PS_SOLID, 1, Rgb(outline)) : 0;
    oldBrush_ = SelectObject(dc_, brush_);
    oldPen_ = SelectObject(dc_, withOutline ? pen_ : GetStockObject(NULL_PEN));
  }
  ~ShapeTools() {
    // The old objects go back first, because GDI does not delete a brush or pen properly while it
    // is still selected into a device context.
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
  // The tools must live until the shape is drawn, hence a named local; its destructor restores the
  // device context on return.
  ShapeTools tools(dc(), fill, outline, true);
  ::Ellipse(dc(), left, top, right, bottom);
}

void ArtCanvas::Disc(int left, int top, int right, int bottom, Colour fill) {
  // A null pen leaves the last row and column out; the outline in the fill
  // colour gives the same shape as Ellipse with a border.
  ShapeTools tools(dc(), fill, fill, true);
  ::Ellipse(dc(), left, top, right, bottom);
}

void ArtCanvas::Polygon(const std::vector<POINT>& points, Colour fill, Colour outline) {
  ShapeTools tools(dc(), fill, outline, true);
  ::Polygon(dc(), points.data(), static_cast<int>(points.size()));
}

void ArtCanvas::PolygonNoOutline(const std::vector<POINT>& points, Colour fill) {
  // The pen has the fill colour rather than being left out, so the shape covers the same pixels as
  // Polygon does with a border.
  ShapeTools tools(dc(), fill, fill, true);
  ::Polygon(dc(), points.data(), static_cast<int>(points.size()));
}

void ArtCanvas::RoundRect(int left, int top, int right, int bottom, int corner, Colour fill,
                          Colour outline) {
  ShapeTools tools(dc(), fill, outline, true);
  ::RoundRect(dc(), left, top, right, bottom, corner, corner);
}

SIZE ArtCanvas::Measure(const std::string& text, const char* face, int height, int weight,
                        bool italic) {
  return board_.Measure(text, face, height, weight, italic);
}

void ArtCanvas::Text(int x, int y, const std::string& text, const char* face, int height,
                     int weight, Colour c, bool italic) {
  // The setting is not tied to this canvas, so the former value is put back after drawing.
  // Smoothed edges would hold blended colours outside the palette, which At would round to some
  // nearby entry.
  bool smoothing = rt::TextSmoothing();
  rt::SetTextSmoothing(false);
  board_.Text(x, y, text, face, height, weight, Rgb(c), italic);
  rt::SetTextSmoothing(smoothing);
}

void ArtCanvas::CentredText(int cx, int cy, const std::string& text, const char* face,
                            int height, int weight, Colour c, bool italic) {
  SIZE cell = Measure(text, face, height, weight, italic);
  // Black on white whatever the final colour is, with a margin of one text height on each side for
  // ink that reaches beyond the cell.
  ArtCanvas scratch(cell.cx + 2 * height, cell.cy + 2 * height, kWhite);
  scratch.Text(height, height, text, face, height, weight, kBlack, italic);
  RECT ink = scratch.InkBox(kWhite);
  // Text without ink, such as a space, has no box to centre.
  if (ink.right <= ink.left) return;
  int inkW = ink.right - ink.left, inkH = ink.bottom - ink.top;
  // The ink's offset from the text origin is taken off again. With height 12, ink from 13 to 33
  // and cx 50, x is 50 - 10 - 1 = 39, and the ink starts at column 40.
  int x = cx - inkW / 2 - (ink.left - height);
  int y = cy - inkH / 2 - (ink.top - height);
  Text(x, y, text, face, height, weight, c, italic);
}

void ArtCanvas::CentredWord(int cx, int cy, const std::string& word, const char* face,
                            int height, int weight, Colour c) {
  if (word.empty()) return;
  const int pad = height;
  // The glyphs' ink, one after the other on a scratch line.
  int room = 2 * pad + static_cast<int>(word.size());
  // Room for the cells side by side, a margin at both ends and one spare column per letter. Larger
  // shifts use up the right margin, and ink beyond the room is dropped.
  for (char ch : word) room += Measure(std::string(1, ch), face, height, weight).cx;
  const int lineHeight = Measure(word, face, height, weight).cy + 2 * pad;
  std::vector<std::vector<bool>> ink(lineHeight, std::vector<bool>(room, false));
  // Only x needs a check here: the dots come from scratch canvases with the same line height as
  // the grid, so their rows fit.
  auto inked = [&](int x, int y) { return x >= 0 && x < room && ink[y][x]; };
  int pen = pad;
  for (char ch : word) {
    const std::string glyph(1, ch);
    const SIZE cell = Measure(glyph, face, height, weight);
    ArtCanvas scratch(cell.cx + 2 * pad, lineHeight, kWhite);
    scratch.Text(pad, pad, glyph, face, height, weight, kBlack);
    std::vector<POINT> dots;
    for (int y = 0; y < lineHeight; ++y)
      for (int x = 0; x < scratch.width(); ++x)
        if (scratch.At(x, y) != kWhite) dots.push_back(POINT{x - pad, y});
    // Moves the glyph right one pixel at a time, but by less than or up to one text height at
    // most, so the search ends even if the glyphs still touch.
    int shift = 0;
    // Looks at the same row only, one column to either side, so a free column is kept between
    // neighbours there. Ink that meets diagonally does not count as touching.
    auto touches = [&](int at) {
      for (POINT d : dots)
        if (inked(at + d.x - 1, d.y) || inked(at + d.x, d.y) || inked(at + d.x + 1, d.y)) return true;
      return false;
    };
    while (shift < height && touches(pen + shift)) ++shift;
    for (POINT d : dots)
      if (pen + shift + d.x >= 0 && pen + shift + d.x < room) ink[d.y][pen + shift + d.x] = true;
    // The shift is carried on, so later letters move along with this one.
    pen += cell.cx + shift;
  }
  // Across: the middle of the ink. Up and down: the middle of a capital.
  int left = room, right = -1;
  for (int y = 0; y < lineHeight; ++y)
    for (int x = 0; x < room; ++x)
      if (ink[y][x]) left = std::min(left, x), right = std::max(right, x);
  // No letter left any ink, as with a word of blanks.
  if (right < left) return;
  ArtCanvas capital(Measure("H", face, height, weight).cx + 2 * pad, lineHeight, kWhite);
  capital.Text(pad, pad, "H", face, height, weight, kBlack);
  const RECT band = capital.InkBox(kWhite);
  // With ink in columns 12 to 31 and cx 32, x0 is 32 - 10 - 12 = 10, which puts the ink at 22 to
  // 41.
  const int x0 = cx - (right - left + 1) / 2 - left;
  const int y0 = cy - (band.bottom - band.top) / 2 - band.top;
  for (int y = 0; y < lineHeight; ++y)
    for (int x = left; x <= right; ++x)
      if (ink[y][x]) Pixel(x0 + x, y0 + y, c);
}

void ArtCanvas::Recolour(int left, int top, int right, int bottom, Colour from, Colour to) {
  board_.Recolour(RECT{left, top, right, bottom}, Rgb(from), Rgb(to));
}

void ArtCanvas::OutlineFigure(RECT a, Colour ground, Colour outline) {
  std::vector<POINT> marks;
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      if (At(x, y) != ground) continue;
      // Pixels already in the outline colour are not figure, so an earlier outline is not outlined
      // again. Pixels outside the area do not count either.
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
      // Looks back from the ground pixel to the one that would cast the shadow. An outline counts
      // as figure here and casts a shadow too; existing shadow pixels do not.
      int u = x - dx, v = y - dy;
      if (At(x, y) == ground && u >= a.left && v >= a.top && u < a.right && v < a.bottom &&
          At(u, v) != ground && At(u, v) != shadow)
        marks.push_back(POINT{x, y});
    }
  for (POINT p : marks) Pixel(p.x, p.y, shadow);
}

void ArtCanvas::ShadeEdges(RECT a, Colour ink, Colour beside, Colour shade, int dx, int dy) {
  std::vector<POINT> marks;
  // Only the painted pixel has to lie in the area; its neighbour may be just outside.
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x)
      if (At(x, y) == ink && At(x + dx, y + dy) == beside) marks.push_back(POINT{x, y});
  for (POINT p : marks) Pixel(p.x, p.y, shade);
}

RECT ArtCanvas::InkBox(Colour ground) const {
  return board_.InkBox(Rgb(ground), RECT{0, 0, width(), height()});
}

Colour ArtCanvas::At(int x, int y) const {
  COLORREF c = board_.At(x, y);
  // Picks the palette entry with the smallest squared RGB distance; an exact match gives 0. The
  // largest possible distance is 3 * 255 * 255 = 195075, well below the starting value, and on a
  // tie the lower index wins.
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int dr = GetRValue(c) - GetRValue(pixelart::kVga[i]), dg = GetGValue(c) - GetGValue(pixelart::kVga[i]),
        db = GetBValue(c) - GetBValue(pixelart::kVga[i]);
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return static_cast<Colour>(best);
}

const rt::Surface& ArtCanvas::Surface() const { return board_.Surface(); }

bool ArtCanvas::WriteBmp(const std::string& path) const {
  // The message is dropped; callers learn only whether writing worked.
  std::string error;
  return board_.WriteBmp(path, 4, &error);
}

bool ArtCanvas::WritePreview(const std::string& path, int scale) const { return board_.WritePng(path, scale); }

}  // namespace art
