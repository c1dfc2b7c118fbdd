/*
 * Paints button images and larger message pictures on an ArtCanvas from fixed coordinates.
 * DrawButton stacks two faces, a raised one carrying a symbol and below it a sunken one carrying a
 * word. The symbol painters take an offset and build up from back to front, later shapes covering
 * earlier ones. The picture painters lay down a figure in one body colour and pass it to
 * FinishFigure for shading, outline and shadow; they paint no background themselves and need a
 * silver canvas, because the finishing steps take silver as ground.
 */
#include "ButtonArt.h"

#include <cmath>

namespace art {

namespace {

const char* const kWordFace = "Arial";
constexpr int kWordHeight = 12;

void DrawTrafficLight(ArtCanvas& c, int ox, int oy) {
  // Housing with a dark rim catching the light on its left edge.
  c.RoundRect(ox + 24, oy + 2, ox + 39, oy + 37, 6, kBlack, kBlack);
  c.VLine(ox + 25, oy + 5, oy + 33, kGrey);
  // Mounting brackets at the top and the bottom.
  for (int y : {oy + 7, oy + 30}) {
    c.Fill(ox + 20, y, ox + 24, y + 3, kGrey);
    c.Fill(ox + 39, y, ox + 43, y + 3, kGrey);
    // Row y + 2 is the last one of the bracket just filled, so this darkens its lower edge.
    c.HLine(ox + 20, ox + 23, y + 2, kBlack);
    c.HLine(ox + 39, ox + 42, y + 2, kBlack);
  }
  // Red and amber dark, green lit.
  c.Ellipse(ox + 27, oy + 4, ox + 36, oy + 13, kMaroon, kMaroon);
  c.Ellipse(ox + 27, oy + 15, ox + 36, oy + 24, kOlive, kOlive);
  c.Ellipse(ox + 27, oy + 26, ox + 36, oy + 35, kLime, kGreen);
  c.Pixel(ox + 29, oy + 28, kWhite);
  c.Pixel(ox + 30, oy + 28, kWhite);
  c.Pixel(ox + 29, oy + 29, kWhite);
}

void DrawStopSign(ArtCanvas& c, int ox, int oy) {
  // Moves the four straight sides in by d pixels. Drawn with 0, 1 and 2, each octagon covers all
  // but a thin rim of the one before; with d = 2 it spans 17 to 45 across and 5 to 33 down.
  auto octagon = [&](int d) {
    return std::vector<POINT>{{ox + 25, oy + 3 + d},  {ox + 37, oy + 3 + d},  {ox + 47 - d, oy + 13},
                              {ox + 47 - d, oy + 25}, {ox + 37, oy + 35 - d}, {ox + 25, oy + 35 - d},
                              {ox + 15 + d, oy + 25}, {ox + 15 + d, oy + 13}};
  };
  c.PolygonNoOutline(octagon(0), kBlack);
  c.PolygonNoOutline(octagon(1), kWhite);
  c.PolygonNoOutline(octagon(2), kRed);
  c.CentredText(ox + 31, oy + 19, "STOP", kWordFace, 10, FW_BOLD, kWhite);
}

void DrawSlotMachine(ArtCanvas& c, int ox, int oy) {
  // Lever first, so the cabinet covers its foot.
  c.Fill(ox + 41, oy + 20, ox + 46, oy + 24, kGrey);
  c.Frame(ox + 41, oy + 20, ox + 46, oy + 24, kBlack);
  c.Fill(ox + 46, oy + 9, ox + 48, oy + 23, kWhite);
  c.VLine(ox + 48, oy + 9, oy + 22, kGrey);
  c.Ellipse(ox + 44, oy + 3, ox + 51, oy + 10, kRed, kBlack);
  c.Pixel(ox + 46, oy + 5, kWhite);
  // Crown and cabinet.
  c.RoundRect(ox + 18, oy + 3, ox + 42, oy + 11, 6, kYellow, kBlack);
  for (int x = ox + 22; x <= ox + 38; x += 4) c.Pixel(x, oy + 6, kRed);
  // Drawn after the crown and the lever, whose lower rows and left columns it covers.
  c.Fill(ox + 16, oy + 9, ox + 44, oy + 36, kRed);
  c.Frame(ox + 16, oy + 9, ox + 44, oy + 36, kBlack);
  c.VLine(ox + 42, oy + 10, oy + 34, kMaroon);
  c.HLine(ox + 17, ox + 42, oy + 34, kMaroon);
  c.VLine(ox + 17, oy + 10, oy + 33, kYellow);
  // Reel window with three sevens.
  c.Fill(ox + 19, oy + 13, ox + 41, oy + 24, kWhite);
  c.Frame(ox + 19, oy + 13, ox + 41, oy + 24, kBlack);
  c.VLine(ox + 26, oy + 14, oy + 22, kGrey);
  c.VLine(ox + 33, oy + 14, oy + 22, kGrey);
  static const char* const seven[] = {"####", "...#", "..#.", "..#.", ".#..", ".#.."};
  for (int reel = 0; reel < 3; ++reel) {
    // The digits are four pixels wide and start at 21, 28 and 35, which leaves the dividers at 26
    // and 33 clear.
    int x0 = ox + 21 + reel * 7, y0 = oy + 15;
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 4; ++col)
        if (seven[row][col] == '#') c.Pixel(x0 + col, y0 + row, kBlue);
  }
  // Coin slot and tray.
  c.HLine(ox + 28, ox + 32, oy + 27, kBlack);
  c.Fill(ox + 20, oy + 30, ox + 40, oy + 33, kBlack);
  c.HLine(ox + 21, ox + 38, oy + 31, kGrey);
}

void DrawProhibition(ArtCanvas& c, int ox, int oy) {
  c.Ellipse(ox + 15, oy + 3, ox + 48, oy + 36, kRed, kMaroon);
  // Five pixels smaller on each side than the red ellipse, which leaves the ring.
  c.Disc(ox + 20, oy + 8, ox + 43, oy + 31, kWhite);
  const double cx = ox + 31.5, cy = oy + 19.5, along = 9.9, across = 3.0;
  // Turns a point given along and across the bar by 45 degrees, with a running down to the right.
  // At offset zero, pt(-9.9, 3.0) is about (26.6, 10.4) and rounds to (27, 10).
  auto pt = [&](double a, double b) {
    double x = cx + (a + b) * std::sqrt(0.5), y = cy + (a - b) * std::sqrt(0.5);
    return POINT{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
  };
  c.PolygonNoOutline({pt(-along, across), pt(-along, -across), pt(along, -across), pt(along, across)},
                     kRed);
}

void DrawSigma(ArtCanvas& c, int ox, int oy) {
  std::vector<POINT> sigma = {{20, 5},  {42, 5},  {43, 12}, {41, 12}, {39, 9},  {27, 9},
                              {35, 19}, {26, 29}, {40, 29}, {42, 25}, {44, 25}, {43, 33},
                              {20, 33}, {20, 30}, {30, 19}, {20, 8}};
  for (POINT& p : sigma) p.x += ox - 1, p.y += oy;
  // Copied after the offset was added, so the shadow needs only its own two pixels. It is drawn
  // first and the letter covers most of it.
  std::vector<POINT> shadow = sigma;
  for (POINT& p : shadow) p.x += 2, p.y += 2;
  c.PolygonNoOutline(shadow, kGrey);
  c.Polygon(sigma, kBlue, kNavy);
}

void DrawTreeBox(ArtCanvas& c, int x, int y, Colour title) {
  c.Fill(x + 1, y + 1, x + 16, y + 10, kGrey);   // shadow
  c.Fill(x, y, x + 15, y + 9, kWhite);
  c.Frame(x, y, x + 15, y + 9, kBlack);
  c.Fill(x + 1, y + 1, x + 14, y + 3, title);
  c.HLine(x + 3, x + 11, y + 5, kGrey);
}

void DrawTree(ArtCanvas& c, int ox, int oy) {
  c.VLine(ox + 31, oy + 13, oy + 17, kBlack);
  c.HLine(ox + 12, ox + 50, oy + 18, kBlack);
  // Each box is 15 wide, so its middle is 7 right of its left edge: boxes at 5, 24 and 43 hang
  // from lines at 12, 31 and 50.
  for (int x : {12, 31, 50}) c.VLine(ox + x, oy + 18, oy + 23, kBlack);
  DrawTreeBox(c, ox + 24, oy + 4, kNavy);
  DrawTreeBox(c, ox + 5, oy + 24, kTeal);
  DrawTreeBox(c, ox + 24, oy + 24, kTeal);
  DrawTreeBox(c, ox + 43, oy + 24, kTeal);
}

void DrawHelpBalloon(ArtCanvas& c, int ox, int oy) {
  c.Ellipse(ox + 6, oy + 3, ox + 57, oy + 29, kYellow, kBlack);
  std::vector<POINT> tail = {{ox + 17, oy + 25}, {ox + 9, oy + 35}, {ox + 27, oy + 27}};
  // Filled over the balloon's black border to open it where the tail joins. The two lines then
  // draw the outer sides of the tail and leave the opening free.
  c.PolygonNoOutline(tail, kYellow);
  c.Line(ox + 17, oy + 26, ox + 9, oy + 35, kBlack);
  c.Line(ox + 9, oy + 35, ox + 26, oy + 28, kBlack);
  c.CentredText(ox + 31, oy + 16, "Help!", kWordFace, 12, FW_BOLD, kBlack);
}

}  // namespace

void DrawRaisedFace(ArtCanvas& c, int x0, int y0, int w, int h) {
  c.Fill(x0, y0, x0 + w, y0 + h, kSilver);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool light = x < 2 || y < 2, dark = x >= w - 2 || y >= h - 2;
      // The top right and bottom left corners belong to both edges and are split along a diagonal.
      // With w = 10, row 0 is light up to x = 8 and row 1 up to x = 7; the rest is dark.
      if (light && dark) light = (y < 2) ? x + y <= w - 2 : x + y <= h - 2;
      if (light) c.Pixel(x0 + x, y0 + y, kWhite);
      else if (dark) c.Pixel(x0 + x, y0 + y, kGrey);
    }
}

void DrawSunkenFace(ArtCanvas& c, int x0, int y0, int w, int h) {
  c.Fill(x0, y0, x0 + w, y0 + h, kSilver);
  c.HLine(x0, x0 + w - 1, y0, kGrey);
  c.VLine(x0, y0, y0 + h - 1, kGrey);
  c.HLine(x0 + 1, x0 + w - 2, y0 + 1, kBlack);
  c.VLine(x0 + 1, y0 + 1, y0 + h - 2, kBlack);
  // The white lines start one pixel in, so the top right and bottom left corners stay grey.
  c.HLine(x0 + 1, x0 + w - 1, y0 + h - 1, kWhite);
  c.VLine(x0 + w - 1, y0 + 1, y0 + h - 1, kWhite);
}

// The canvas must be at least kButtonWidth wide and twice kImageHeight high, since the second face
// starts at row kImageHeight.
void DrawButton(ArtCanvas& c, Symbol symbol, const std::string& word) {
  DrawRaisedFace(c, 0, 0, kButtonWidth, kImageHeight);
  switch (symbol) {
    // Leaves the raised face bare.
    case Symbol::None: break;
    case Symbol::TrafficLight: DrawTrafficLight(c, 0, 0); break;
    case Symbol::StopSign: DrawStopSign(c, 0, 0); break;
    case Symbol::SlotMachine: DrawSlotMachine(c, 0, 0); break;
    case Symbol::Prohibition: DrawProhibition(c, 0, 0); break;
    case Symbol::Sigma: DrawSigma(c, 0, 0); break;
    case Symbol::Tree: DrawTree(c, 0, 0); break;
    case Symbol::HelpBalloon: DrawHelpBalloon(c, 0, 0); break;
  }
  DrawSunkenFace(c, 0, kImageHeight, kButtonWidth, kImageHeight);
  // The word sits one pixel right and down of the middle: pressed in.
  c.CentredWord(kButtonWidth / 2 + 1, kImageHeight + kImageHeight / 2 + 1, word, kWordFace,
                kWordHeight, FW_BOLD, kBlack);
}

namespace {
const RECT kPictureArea{0, 0, kPictureWidth, kPictureHeight};

// The order of the steps matters. Shading looks for body pixels next to silver, so it must run
// before the outline takes those silver pixels. The shadow comes last: it then falls from the
// outline as well, and its grey is not taken for figure and outlined in turn.
void FinishFigure(ArtCanvas& c, Colour body, Colour outline, Colour shade) {
  // Right edges first, then lower edges. A shade equal to the body would change nothing, so both
  // passes are skipped.
  if (shade != body) c.ShadeEdges(kPictureArea, body, kSilver, shade, 1, 0);
  if (shade != body) c.ShadeEdges(kPictureArea, body, kSilver, shade, 0, 1);
  c.OutlineFigure(kPictureArea, kSilver, outline);
  // A figure pixel at (10, 10) darkens (12, 12), but only if that is still silver.
  c.DropShadow(kPictureArea, kSilver, kGrey, 2, 2);
}
}  // namespace

void DrawStopHand(ArtCanvas& c) {
  // Fingers with one-pixel gaps that the outline turns into creases.
  c.RoundRect(11, 13, 18, 38, 6, kRed, kRed);   // index
  c.RoundRect(19, 8, 26, 38, 6, kRed, kRed);    // middle
  c.RoundRect(27, 11, 34, 38, 6, kRed, kRed);   // ring
  c.RoundRect(35, 18, 41, 40, 6, kRed, kRed);   // little
  c.RoundRect(11, 31, 41, 54, 10, kRed, kRed);  // palm
  c.PolygonNoOutline({{11, 44}, {4, 31}, {3, 27}, {5, 25}, {8, 26}, {14, 35}}, kRed);  // thumb
  c.Fill(15, 52, 37, 60, kRed);                                                       // wrist
  // Cuff of the sleeve.
  FinishFigure(c, kRed, kBlack, kMaroon);
  // Drawn after the finishing steps, so the cuff gets no outline or shadow from them. It covers
  // the lower end of the wrist.
  c.Fill(13, 56, 39, 62, kWhite);
  c.Frame(13, 56, 39, 62, kBlack);
  c.HLine(14, 37, 60, kGrey);
}

// Passing the same colour for body and shade gives a mark without shaded edges.
void DrawQuestionMark(ArtCanvas& c, Colour body, Colour shade) {
  c.CentredText(kPictureWidth / 2 - 1, kPictureHeight / 2 - 1, "?", "Arial", 62, FW_BOLD, body);
  FinishFigure(c, body, kBlack, shade);
}

void DrawExclamationMark(ArtCanvas& c) {
  // The bar ends at row 42 and the dot starts at row 46. The finishing steps work on pixels, not
  // shapes, so both parts are outlined separately in one call.
  c.PolygonNoOutline({{16, 5}, {31, 5}, {28, 42}, {19, 42}}, kRed);
  c.Disc(17, 46, 31, 60, kRed);
  FinishFigure(c, kRed, kBlack, kMaroon);
}

void DrawInformation(ArtCanvas& c) {
  c.Disc(17, 3, 31, 17, kBlue);
  // Traces the stem and its serifs as a single outline, clockwise from the top left. The dot above
  // stays apart, with silver rows between them for the outline.
  c.PolygonNoOutline({{13, 22}, {29, 22}, {29, 53}, {34, 53}, {34, 59}, {13, 59}, {13, 53},
                      {18, 53}, {18, 28}, {13, 28}},
                     kBlue);
  FinishFigure(c, kBlue, kBlack, kNavy);
}

}  // namespace art
