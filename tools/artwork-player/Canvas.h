// The drawing board for the player's pictures: the shared board of
// tools/pixelart with the shapes the player's pixel art needs on top.
#pragma once

#include <string>
#include <vector>

#include "Board.h"
#include "runtime/windows.h"

namespace art {

// The sixteen colours of the VGA palette, by their classic names.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kMaroon = RGB(128, 0, 0);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kOlive = RGB(128, 128, 0);
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kPurple = RGB(128, 0, 128);
constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kLime = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The display's own colours: lit segments and symbols, unlit symbols, and the
// faint ghost of an unlit seven-segment digit, dark enough that lit digits
// stay easy to read.
constexpr COLORREF kLit = kCyan;
constexpr COLORREF kUnlit = kGrey;
constexpr COLORREF kGhost = RGB(0, 22, 26);

using pixelart::RichPalette;
using pixelart::VgaPalette;

// The shared board (tools/pixelart) with the player's shapes on top.
class Canvas : public pixelart::Board {
 public:
  Canvas(int width, int height, COLORREF ground = kSilver) : Board(width, height, ground) {}

  void HLine(int x0, int x1, int y, COLORREF c);   // both ends drawn
  void VLine(int x, int y0, int y1, COLORREF c);
  void Frame(int left, int top, int right, int bottom, COLORREF c);
  void Polygon(const std::vector<POINT>& points, COLORREF fill);     // no outline
  void Ellipse(int left, int top, int right, int bottom, COLORREF fill);   // no outline
  void EllipseOutlined(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline);

  // Classic 3D edges round the rectangle (right, bottom exclusive): `light`
  // on the top and left, `dark` on the bottom and right, `width` pixels deep.
  void Bevel(int left, int top, int right, int bottom, COLORREF light, COLORREF dark, int width = 1);
  // A window sunk into the face: grey and black above and left, white and
  // silver below and right.
  void Sunken(int left, int top, int right, int bottom);
  // An engraved line, grey with a white line below or to the right.
  void EtchedH(int x0, int x1, int y);
  void EtchedV(int x, int y0, int y1);
};

}  // namespace art
