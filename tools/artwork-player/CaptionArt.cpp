#include "CaptionArt.h"

namespace art {

namespace {

// A small window: black frame, a title bar `bar` rows deep, white inside.
void DrawWindowGlyph(Canvas& c, int left, int top, int w, int h, int bar) {
  c.Fill(left, top, left + w, top + h, kWhite);
  c.Frame(left, top, left + w, top + h, kBlack);
  c.Fill(left, top, left + w, top + bar, kNavy);
}

void DrawFace(Canvas& c, CaptionArt::Face face, bool big, int x, int y) {
  switch (face) {
    case CaptionArt::Face::kMinimize: {
      int half = big ? 5 : 3;
      for (int row = 0; row <= half; ++row) c.HLine(x - (half - row), x + (half - row), y - half / 2 + row, kBlack);
      break;
    }
    case CaptionArt::Face::kLargeWindow:
      if (big) DrawWindowGlyph(c, x - 7, y - 6, 15, 13, 3);
      else DrawWindowGlyph(c, x - 5, y - 4, 11, 9, 2);
      break;
    case CaptionArt::Face::kSmallWindow:
      if (big) DrawWindowGlyph(c, x - 4, y - 3, 9, 8, 3);
      else DrawWindowGlyph(c, x - 3, y - 2, 7, 6, 2);
      break;
  }
}

}  // namespace

// The classic box: a white bar with a black outline and a grey shadow.
std::unique_ptr<Canvas> CaptionArt::SystemMenuBox(bool big) {
  if (!big) {
    auto c = std::make_unique<Canvas>(17, 17, kSilver);
    c->Fill(4, 8, 15, 11, kGrey);
    c->Fill(3, 7, 14, 10, kWhite);
    c->Frame(3, 7, 14, 10, kBlack);
    return c;
  }
  auto c = std::make_unique<Canvas>(25, 26, kSilver);
  c->Fill(6, 12, 23, 17, kGrey);
  c->Fill(4, 10, 21, 15, kWhite);
  c->Frame(4, 10, 21, 15, kBlack);
  return c;
}

// Column 0 is black: the divider between the caption bar and the button, or
// between the two buttons. The released image has the raised edges of the
// system's own caption buttons, the pressed one a flat sunken face with the
// glyph moved one step right and down.
std::unique_ptr<Canvas> CaptionArt::Button(Face face, bool big) {
  const int w = big ? 26 : 18, h = big ? 26 : 17;
  const int light = big ? 2 : 1, shadow = 2;
  auto c = std::make_unique<Canvas>(w, 2 * h, kSilver);
  for (int pressed = 0; pressed < 2; ++pressed) {
    int top = pressed * h, bottom = top + h;   // bottom exclusive
    c->VLine(0, top, bottom - 1, kBlack);
    if (pressed) {
      for (int i = 0; i < light; ++i) {
        c->HLine(1, w - 1, top + i, kGrey);
        c->VLine(1 + i, top, bottom - 1, kGrey);
      }
    } else {
      for (int i = 0; i < shadow; ++i) {
        c->HLine(1 + i, w - 1, bottom - 1 - i, kGrey);
        c->VLine(w - 1 - i, top + i, bottom - 1, kGrey);
      }
      for (int i = 0; i < light; ++i) {
        c->HLine(1, w - 2 - i, top + i, kWhite);
        c->VLine(1 + i, top, bottom - 2 - i, kWhite);
      }
    }
    int cx = 1 + light + (w - 2 - light - shadow) / 2 + pressed;
    int cy = top + light + (h - 1 - light - shadow) / 2 + pressed;
    DrawFace(*c, face, big, cx, cy);
  }
  return c;
}

}  // namespace art
