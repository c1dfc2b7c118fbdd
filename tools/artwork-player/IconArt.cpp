#include "IconArt.h"

#include <cmath>

namespace art {

IconArt::Image IconArt::Disc(int frame) {
  constexpr int kSize = 32;
  constexpr double kPi = 3.14159265358979323846;
  Image image{std::make_unique<Canvas>(kSize, kSize, kBlack), std::vector<bool>(kSize * kSize, false)};
  // The rainbow a disc throws back, one band per colour, and a white glint
  // opposite: the glint makes the picture lopsided, so each quarter turn shows.
  static const COLORREF kBands[] = {kRed, kYellow, kLime, kCyan, kBlue, kMagenta};
  const double turn = 90.0 * (frame - 1);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
      double r = std::sqrt(dx * dx + dy * dy);
      double angle = std::fmod(std::atan2(dy, dx) * 180 / kPi - turn + 720.0, 360.0);   // clockwise
      COLORREF c;
      if (r > 15.6 || r <= 2.3) {
        image.transparent[y * kSize + x] = true;
        continue;
      } else if (r > 14.6) {
        c = kGrey;   // the rim
      } else if (r > 6.6) {
        if (angle < 60) c = kBands[static_cast<int>(angle / 10)];
        else if (angle >= 180 && angle < 205) c = kWhite;
        else c = kSilver;
      } else if (r > 5.6) {
        c = kGrey;   // edge of the recorded area
      } else if (r > 3.3) {
        c = kWhite;   // the clear hub
      } else {
        c = kGrey;   // edge of the centre hole
      }
      image.colour->Pixel(x, y, c);
    }
  return image;
}

}  // namespace art
