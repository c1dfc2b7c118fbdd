#include "SevenSegment.h"

#include <cmath>

namespace art {

namespace {

// Segments lit for each digit, bit 0 = a ... bit 6 = g.
constexpr int kDigitSegments[10] = {
    0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F,
};

}  // namespace

SevenSegment::SevenSegment(int width, int height, int thickness)
    : w_(width), h_(height), t_(thickness), mid_((height - thickness) / 2) {}

// A segment is the band of its thickness along its axis, cut at both ends by
// 45-degree slopes that stop one pixel short of the neighbouring segment's
// centre line; so every corner shows a small diagonal gap.
bool SevenSegment::InSegment(Segment s, int px, int py) const {
  const double half = (t_ - 1) / 2.0;
  const double gap = 1.0;
  auto horizontal = [&](int row0) {
    if (py < row0 || py >= row0 + t_) return false;
    double d = std::fabs(py - (row0 + half));
    double left = half + d + gap, right = (w_ - 1 - half) - d - gap;
    return px >= left - 1e-9 && px <= right + 1e-9;
  };
  auto vertical = [&](int col0, int rowTop, int rowBottom) {   // rows of the two centre lines
    if (px < col0 || px >= col0 + t_) return false;
    double d = std::fabs(px - (col0 + half));
    double top = rowTop + half + d + gap, bottom = rowBottom + half - d - gap;
    return py >= top - 1e-9 && py <= bottom + 1e-9;
  };
  const int right = w_ - t_, bottom = h_ - t_;
  switch (s) {
    case kA: return horizontal(0);
    case kG: return horizontal(mid_);
    case kD: return horizontal(bottom);
    case kF: return vertical(0, 0, mid_);
    case kB: return vertical(right, 0, mid_);
    case kE: return vertical(0, mid_, bottom);
    case kC: return vertical(right, mid_, bottom);
  }
  return false;
}

void SevenSegment::Draw(Canvas& canvas, int x, int y, int digit, COLORREF lit, COLORREF ghost) const {
  int segments = digit >= 0 && digit <= 9 ? kDigitSegments[digit] : 0;
  for (int py = 0; py < h_; ++py)
    for (int px = 0; px < w_; ++px)
      for (int s = kA; s <= kG; ++s)
        if (InSegment(static_cast<Segment>(s), px, py)) {
          canvas.Pixel(x + px, y + py, (segments >> s) & 1 ? lit : ghost);
          break;
        }
}

}  // namespace art
