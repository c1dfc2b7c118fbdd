#include "ButtonArt.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "PixelFont.h"
#include "Sprite.h"

namespace art {

namespace {

// Transport symbols are black, as printed on the key caps; the database
// faces of the same keys are navy, so the mode shows at a glance.
constexpr COLORREF kPlayerInk = kBlack;
constexpr COLORREF kDatabaseInk = kNavy;

// Triangles of slope 1: `half` rows above and below the centre row.
void TriangleRight(Canvas& c, int left, int cy, int half, COLORREF ink) {
  for (int d = -half; d <= half; ++d) c.HLine(left, left + half - std::abs(d), cy + d, ink);
}
void TriangleLeft(Canvas& c, int right, int cy, int half, COLORREF ink) {
  for (int d = -half; d <= half; ++d) c.HLine(right - (half - std::abs(d)), right, cy + d, ink);
}
void TriangleUp(Canvas& c, int cx, int top, int half, COLORREF ink) {
  for (int row = 0; row <= half; ++row) c.HLine(cx - row, cx + row, top + row, ink);
}
void TriangleDown(Canvas& c, int cx, int top, int half, COLORREF ink) {
  for (int row = 0; row <= half; ++row) c.HLine(cx - (half - row), cx + (half - row), top + row, ink);
}

// A pencil at 45 degrees, its point at (x0, y0), pointing down to the left:
// s runs along it from the point, t across it.
void DrawPencil(Canvas& c, int x0, int y0, COLORREF outline) {
  for (int b = 0; b <= 13; ++b)
    for (int a = 0; a <= 15; ++a) {
      int s = a + b, t = a - b;
      COLORREF ink;
      bool draw = true;
      if (s <= 1 && t == 0) ink = kBlack;                      // the lead
      else if (s < 6 && std::abs(t) <= s / 2) ink = std::abs(t) == s / 2 && s > 1 ? outline : kWhite;   // sharpened wood
      else if (s >= 6 && s <= 24 && std::abs(t) <= 3) {
        if (std::abs(t) == 3 || s == 24) ink = outline;
        else if (s >= 21) ink = kRed;                          // the rubber
        else if (s >= 19) ink = kGrey;                         // its metal band
        else ink = kYellow;
      } else {
        draw = false;
        ink = kBlack;
      }
      if (draw) c.Pixel(x0 + a, y0 - b, ink);
    }
}

void DrawTransportSymbol(Canvas& c, int picture, int cx, int cy) {
  const COLORREF k = kPlayerInk, n = kDatabaseInk;
  switch (picture) {
    case 200:   // play
      TriangleRight(c, cx - 2, cy, 4, k);
      break;
    case 201:   // stop
      c.Fill(cx - 3, cy - 3, cx + 4, cy + 4, k);
      break;
    case 202:   // next track
      TriangleRight(c, cx - 6, cy, 4, k);
      TriangleRight(c, cx - 1, cy, 4, k);
      c.Fill(cx + 4, cy - 4, cx + 6, cy + 5, k);
      break;
    case 203:   // previous track
      c.Fill(cx - 6, cy - 4, cx - 4, cy + 5, k);
      TriangleLeft(c, cx, cy, 4, k);
      TriangleLeft(c, cx + 5, cy, 4, k);
      break;
    case 204:   // pause
      c.Fill(cx - 4, cy - 4, cx - 1, cy + 5, k);
      c.Fill(cx + 2, cy - 4, cx + 5, cy + 5, k);
      break;
    case 205:   // fast forward
      TriangleRight(c, cx - 5, cy, 4, k);
      TriangleRight(c, cx, cy, 4, k);
      break;
    case 206:   // rewind
      TriangleLeft(c, cx - 1, cy, 4, k);
      TriangleLeft(c, cx + 4, cy, 4, k);
      break;
    case 207:   // eject
      TriangleUp(c, cx, cy - 4, 4, k);
      c.Fill(cx - 4, cy + 2, cx + 5, cy + 4, k);
      break;
    case 213:   // edit the disc's titles: a pencil
      DrawPencil(c, cx - 7, cy + 5, n);
      break;
    case 214:   // next disc
      c.Fill(cx - 6, cy - 1, cx + 1, cy + 2, n);
      TriangleRight(c, cx + 1, cy, 4, n);
      break;
    case 215:   // previous disc
      c.Fill(cx - 1, cy - 1, cx + 6, cy + 2, n);
      TriangleLeft(c, cx - 1, cy, 4, n);
      break;
    case 216: {   // take the disc into the catalogue: a disc and a plus
      static const Sprite disc{
          "...ooooo...",
          ".oowwwwwoo.",
          ".owwwwwwwo.",
          "owwwcwwwwwo",
          "owwwo.owwwo",
          "owwo...owwo",
          "owwwo.owwwo",
          "owwwwwwwwwo",
          ".owwwwwwwo.",
          ".oowwwwwoo.",
          "...ooooo...",
      };
      disc.Draw(c, cx - 9, cy - 5, {{'o', n}, {'w', kWhite}, {'c', kCyan}});
      c.Fill(cx + 4, cy - 1, cx + 11, cy + 2, n);
      c.Fill(cx + 6, cy - 3, cx + 9, cy + 4, n);
      break;
    }
    case 217:   // list the catalogue
      for (int row : {cy - 4, cy - 1, cy + 2}) {
        c.Fill(cx - 7, row, cx - 5, row + 2, n);
        c.Fill(cx - 3, row, cx + 8, row + 2, n);
      }
      break;
    case 218: {   // change the sort order: A over Z and an arrow down
      const PixelFont& f = PixelFont::Legend();
      f.Draw(c, cx - 5, cy - 5, "A", n);
      f.Draw(c, cx - 5, cy + 1, "Z", n);
      c.Fill(cx + 3, cy - 5, cx + 5, cy + 2, n);
      TriangleDown(c, cx + 3, cy + 1, 3, n);
      c.HLine(cx, cx + 7, cy + 1, n);
      break;
    }
    case 219:   // to the end of the catalogue
      c.Fill(cx - 7, cy - 1, cx, cy + 2, n);
      TriangleRight(c, cx, cy, 4, n);
      c.Fill(cx + 6, cy - 4, cx + 8, cy + 5, n);
      break;
    case 220:   // to the start of the catalogue
      c.Fill(cx - 7, cy - 4, cx - 5, cy + 5, n);
      TriangleLeft(c, cx - 1, cy, 4, n);
      c.Fill(cx, cy - 1, cx + 7, cy + 2, n);
      break;
    default:
      throw std::logic_error("no transport picture " + std::to_string(picture));
  }
}

void DrawSideSymbol(Canvas& c, int picture, int cx, int cy) {
  switch (picture) {
    case 208:   // mixer: three faders
      for (int i = 0; i < 3; ++i) {
        int x = cx - 6 + 6 * i;
        int knob = cy - 3 + (i == 0 ? 3 : i == 1 ? -2 : 1);
        c.VLine(x, cy - 5, cy + 5, kBlack);
        c.Fill(x - 2, knob, x + 3, knob + 3, kBlack);
        c.HLine(x - 1, x + 1, knob + 1, kWhite);
      }
      break;
    case 209: {   // options: a gear wheel
      static const Sprite gear{
          "....###....",
          ".#..###..#.",
          "..#######..",
          "..##...##..",
          "###.....###",
          "###.....###",
          "###.....###",
          "..##...##..",
          "..#######..",
          ".#..###..#.",
          "....###....",
      };
      gear.DrawCentred(c, cx, cy, {{'#', kBlack}});
      break;
    }
    case 210: {   // info: the white i on a blue disc
      static const Sprite info{
          "...bbbbb...",
          ".bbbbbbbbb.",
          ".bbbbwbbbb.",
          "bbbbbbbbbbb",
          "bbbbwwbbbbb",
          "bbbbbwbbbbb",
          "bbbbbwbbbbb",
          "bbbbbwbbbbb",
          ".bbbwwwbbb.",
          ".bbbbbbbbb.",
          "...bbbbb...",
      };
      info.DrawCentred(c, cx, cy, {{'b', kBlue}, {'w', kWhite}});
      break;
    }
    case 211: {   // database: a drum of stacked records
      static const Sprite drum{
          "...ooooooo...",
          ".oowwwwwwwoo.",
          "owwwwwwwwwwwo",
          "ocoowwwwwoojo",
          "occcooooocjjo",
          "ocoowwwwwoojo",
          "occcooooocjjo",
          "occcccccccjjo",
          ".oocccccccoo.",
          "...ooooooo...",
      };
      drum.DrawCentred(c, cx, cy, {{'o', kNavy}, {'w', kWhite}, {'c', kCyan}, {'j', kTeal}});
      break;
    }
    default:
      throw std::logic_error("no side picture " + std::to_string(picture));
  }
}

}  // namespace

void ButtonArt::DrawKeyBody(Canvas& c, RECT body, bool pressed, bool rounded) {
  int l = body.left, t = body.top, r = body.right - 1, b = body.bottom - 1;
  c.Fill(l + 1, t + 1, r, b, kSilver);
  int inset = rounded ? 1 : 0;
  c.HLine(l + inset, r - inset, t, kBlack);
  c.HLine(l + inset, r - inset, b, kBlack);
  c.VLine(l, t + inset, b - inset, kBlack);
  c.VLine(r, t + inset, b - inset, kBlack);
  if (pressed) {
    c.HLine(l + 1, r - 1, t + 1, kGrey);
    c.VLine(l + 1, t + 1, b - 1, kGrey);
  } else {
    c.HLine(l + 1, r - 2, t + 1, kWhite);
    c.VLine(l + 1, t + 1, b - 2, kWhite);
    c.HLine(l + 1, r - 1, b - 1, kGrey);
    c.VLine(r - 1, t + 1, b - 1, kGrey);
  }
}

std::unique_ptr<Canvas> ButtonArt::TransportKey(int picture) {
  auto c = std::make_unique<Canvas>(35, 38, kSilver);
  for (int pressed = 0; pressed < 2; ++pressed) {
    int y = 19 * pressed;
    DrawKeyBody(*c, {1, y + 1, 34, y + 18}, pressed, true);
    DrawTransportSymbol(*c, picture, 17 + pressed, y + 9 + pressed);
  }
  return c;
}

std::unique_ptr<Canvas> ButtonArt::SideKey(int picture) {
  auto c = std::make_unique<Canvas>(31, 38, kSilver);
  for (int pressed = 0; pressed < 2; ++pressed) {
    int y = 19 * pressed;
    DrawKeyBody(*c, {1, y + 1, 30, y + 18}, pressed, true);
    DrawSideSymbol(*c, picture, 15 + pressed, y + 9 + pressed);
  }
  return c;
}

// Track keys overlap their neighbours by one pixel, so the black outlines
// merge into the single grid lines of one keypad.
std::unique_ptr<Canvas> ButtonArt::TrackKey(int track) {
  auto c = std::make_unique<Canvas>(17, 30, kSilver);
  const PixelFont& font = PixelFont::KeyDigits();
  for (int pressed = 0; pressed < 2; ++pressed) {
    int y = 15 * pressed;
    DrawKeyBody(*c, {0, y, 17, y + 15}, pressed, false);
    font.DrawCentred(*c, 8 + pressed, y + 4 + pressed, std::to_string(track), kBlack);
  }
  return c;
}

std::unique_ptr<Canvas> ButtonArt::ModeSwitch() {
  auto c = std::make_unique<Canvas>(15, 22, kSilver);
  // The slot runs through every cell, so three cells make one channel.
  for (int y = 0; y < 22; ++y) {
    c->Pixel(5, y, kGrey);
    c->HLine(6, 8, y, kBlack);
    c->Pixel(9, y, kWhite);
  }
  // The knob: a raised cap across the slot with a marker groove.
  DrawKeyBody(*c, {1, 1, 14, 10}, false, true);
  c->HLine(3, 11, 4, kGrey);
  c->HLine(3, 11, 5, kBlack);
  c->HLine(3, 11, 6, kWhite);
  return c;
}

}  // namespace art
