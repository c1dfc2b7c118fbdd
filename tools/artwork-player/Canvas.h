// A drawing board for the player's pictures: a colour bitmap selected into a
// memory DC, with the few helpers pixel art needs on top of plain GDI, and the
// writers for BMP files and enlarged PNG previews.
#pragma once

#include <string>
#include <vector>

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

const std::vector<RGBQUAD>& VgaPalette();
// 256 entries: the VGA colours, a 6 x 6 x 6 colour cube and a grey ramp.
const std::vector<RGBQUAD>& RichPalette();

class Canvas {
 public:
  Canvas(int width, int height, COLORREF ground = kSilver);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void Pixel(int x, int y, COLORREF c);
  COLORREF At(int x, int y) const;
  void HLine(int x0, int x1, int y, COLORREF c);   // both ends drawn
  void VLine(int x, int y0, int y1, COLORREF c);
  void Line(int x0, int y0, int x1, int y1, COLORREF c);   // both ends drawn
  void Fill(int left, int top, int right, int bottom, COLORREF c);   // right, bottom exclusive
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

  // Text in a real font, one-bit or smoothed as rt::SetTextSmoothing says, with
  // a transparent background. `height` is the character height in pixels.
  SIZE Measure(const std::string& text, const char* face, int height, int weight,
               bool italic = false) const;
  void Text(int x, int y, const std::string& text, const char* face, int height, int weight,
            COLORREF c, bool italic = false);
  // The ink box of all pixels differing from `ground` inside the rectangle.
  RECT InkBox(COLORREF ground, RECT area) const;

  // Copies a part of another board (SRCCOPY).
  void Blit(int x, int y, int w, int h, const Canvas& src, int sx, int sy);
  // Replaces one colour by another inside the rectangle.
  void Recolour(RECT area, COLORREF from, COLORREF to);

  const rt::Surface& Surface() const;
  int ColourCount() const;

  // Writes the board as a BMP file of 4, 8 or 24 bits. A 4-bit file takes the
  // VGA palette when the picture uses only VGA colours, else its own colours;
  // an 8-bit file takes the rich palette. Fails when a colour would be lost.
  bool WriteBmp(const std::string& path, int bitCount, std::string* error) const;
  bool WritePng(const std::string& path, int scale = 1) const;

 private:
  int width_, height_;
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HGDIOBJ oldBitmap_ = 0;
};

}  // namespace art
