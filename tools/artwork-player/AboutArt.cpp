#include "AboutArt.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr double kPi = 3.14159265358979323846;

COLORREF Mix(COLORREF a, COLORREF b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](int x, int y) { return static_cast<BYTE>(std::lround(x + (y - x) * t)); };
  return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

COLORREF Hue(double degrees) {
  double h = std::fmod(degrees + 360.0, 360.0) / 60.0;
  double f = h - std::floor(h);
  BYTE up = static_cast<BYTE>(255 * f), down = static_cast<BYTE>(255 * (1 - f));
  switch (static_cast<int>(h)) {
    case 0: return RGB(255, up, 0);
    case 1: return RGB(down, 255, 0);
    case 2: return RGB(0, 255, up);
    case 3: return RGB(0, down, 255);
    case 4: return RGB(up, 0, 255);
    default: return RGB(255, 0, down);
  }
}

// The disc's surface at a point: silver, tinted by the rainbow its tracks
// throw back in two opposite fans, with the clear hub and the hole.
bool DiscColour(double dx, double dy, double radius, COLORREF* out) {
  double r = std::sqrt(dx * dx + dy * dy) / radius;
  if (r > 1.0 || r < 0.15) return false;
  double a = std::atan2(dy, dx) * 180 / kPi;
  if (r < 0.38) {   // the clear plastic round the hole
    *out = r < 0.2 ? RGB(90, 90, 96) : Mix(RGB(120, 124, 130), RGB(200, 204, 210), (r - 0.2) / 0.18);
    return true;
  }
  if (r < 0.41) {
    *out = RGB(150, 150, 156);
    return true;
  }
  double fan = std::pow(std::fabs(std::cos((a - 35) * kPi / 180)), 6);
  COLORREF base = Mix(RGB(150, 154, 162), RGB(222, 224, 230), 0.5 + 0.5 * std::sin((a + 20) * kPi / 90));
  COLORREF c = Mix(base, Hue(300 * r + a), 0.65 * fan);
  if (r > 0.97) c = Mix(c, RGB(90, 90, 100), 0.7);
  *out = c;
  return true;
}

}  // namespace

std::unique_ptr<Canvas> AboutArt::Picture() {
  auto c = std::make_unique<Canvas>(248, 100, kBlack);

  // The disc, sampled 4 x 4 per pixel for a smooth edge.
  const double cx = 52, cy = 50, radius = 43;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 104; ++x) {
      double r = 0, g = 0, b = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          COLORREF s;
          if (!DiscColour(x + (sx + 0.5) / 4 - cx, y + (sy + 0.5) / 4 - cy, radius, &s)) continue;
          r += GetRValue(s);
          g += GetGValue(s);
          b += GetBValue(s);
        }
      if (r + g + b > 0) c->Pixel(x, y, RGB(static_cast<BYTE>(r / 16), static_cast<BYTE>(g / 16), static_cast<BYTE>(b / 16)));
    }

  // The name, lettered white on a scratch board and then coloured from the
  // display's cyan at the top to a deep teal at the foot.
  Canvas name(140, 44, kBlack);
  name.Text(0, 0, "Diskora", "Arial", 38, FW_BOLD, kWhite, true);
  RECT ink = name.InkBox(kBlack, {0, 0, 140, 44});
  const int nx = 104, ny = 12;
  for (int y = ink.top; y < ink.bottom; ++y)
    for (int x = ink.left; x < ink.right; ++x) {
      double alpha = GetGValue(name.At(x, y)) / 255.0;
      if (alpha <= 0) continue;
      double t = static_cast<double>(y - ink.top) / std::max(1L, static_cast<long>(ink.bottom - ink.top - 1));
      COLORREF tone = t < 0.45 ? Mix(RGB(220, 255, 255), kCyan, t / 0.45) : Mix(kCyan, RGB(0, 110, 130), (t - 0.45) / 0.55);
      c->Pixel(nx + x - ink.left, ny + y - ink.top, Mix(kBlack, tone, alpha));
    }

  c->Text(106, 56, "Version 1.0", "Arial", 13, FW_BOLD, kSilver);
  c->Text(106, 72, "Audio-CD-Spieler", "Arial", 12, FW_NORMAL, RGB(150, 150, 150));
  c->Text(106, 85, "mit CD-Datenbank", "Arial", 12, FW_NORMAL, RGB(150, 150, 150));
  return c;
}

}  // namespace art
