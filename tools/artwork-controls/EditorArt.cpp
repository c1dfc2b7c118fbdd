/*
 * Paints small pictures onto canvases the caller supplies, and builds two monochrome drop cursors
 * as text grids. The canvas drawings depend on painting order, since later strokes cover earlier
 * ones. The cursors take another path: Compose lays an arrow and a second piece onto an empty 32 x
 * 32 board, and the finished rows go to WriteCursorFile for the real file or to WriteCursorPreview
 * for an enlarged PNG. Both writers interpret the same three characters, so a change to that
 * alphabet has to be made in both.
 */
#include "EditorArt.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace art {

// An even coordinate sum gives white: (0, 0) is white, (1, 0) black. As 8 is even, copies laid
// side by side continue the pattern.
void DrawCheckerboard(ArtCanvas& c) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) c.Pixel(x, y, (x + y) % 2 == 0 ? kWhite : kBlack);
}

void DrawToolboxButton(ArtCanvas& c) {
  c.Fill(0, 0, 24, 24, kSilver);
  c.Frame(2, 6, 22, 18, kBlack);
  c.Fill(3, 7, 21, 17, kSilver);
  c.HLine(3, 20, 7, kWhite);
  c.VLine(3, 7, 16, kWhite);
  c.HLine(3, 20, 16, kGrey);
  c.VLine(20, 7, 16, kGrey);
  c.HLine(4, 19, 15, kGrey);
  c.VLine(19, 8, 16, kGrey);
  // A small green check mark on the face.
  static const char* const check[] = {"......#", ".....##", "#...##.", "##.##..", ".###...", "..#...."};
  // The 7 x 6 pattern lands on columns 8 to 14 and rows 9 to 14; the loop bounds must follow if
  // its size changes.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x)
      if (check[y][x] == '#') c.Pixel(8 + x, 9 + y, kGreen);
}

void DrawToolboxMeter(ArtCanvas& c) {
  c.Fill(0, 0, 24, 24, kSilver);
  // Sunken square: grey and black above and left, white and silver below and right.
  c.HLine(2, 21, 2, kGrey);
  c.VLine(2, 2, 21, kGrey);
  c.HLine(3, 20, 3, kBlack);
  c.VLine(3, 3, 20, kBlack);
  c.HLine(2, 21, 21, kWhite);
  c.VLine(21, 2, 21, kWhite);
  c.Fill(4, 4, 21, 21, kWhite);
  static const char* const percent[] = {
      ".##......#..", "#..#....#...", "#..#...#....", ".##...#.....", ".....#......",
      "....#.......", "...#........", "..#....##...", ".#....#..#..", "#.....#..#..",
      ".......##..."};
  // The 12 x 11 pattern covers columns 7 to 18 and rows 7 to 17.
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 12; ++x)
      if (percent[y][x] == '#') c.Pixel(7 + x, 7 + y, kBlue);
}

namespace {

const char* const kArrow[] = {
    "#...........",
    "##..........",
    "#o#.........",
    "#oo#........",
    "#ooo#.......",
    "#oooo#......",
    "#ooooo#.....",
    "#oooooo#....",
    "#ooooooo#...",
    "#oooooooo#..",
    "#ooooo#####.",
    "#oo#oo#.....",
    "#o#.#oo#....",
    "##..#oo#....",
    "#....#oo#...",
    ".....#oo#...",
    "......##....",
};

// '.' is skipped rather than copied, so a piece keeps what lies beneath its gaps. The width comes
// from each string's terminator, the height from count. Nothing is clipped, so the piece must fit
// the board at x0, y0.
void Compose(CursorRows& board, const char* const* pieces, int count, int x0, int y0) {
  for (int y = 0; y < count; ++y)
    for (int x = 0; pieces[y][x]; ++x)
      if (pieces[y][x] != '.') board[y0 + y][x0 + x] = pieces[y][x];
}

}  // namespace

CursorRows ButtonCursor() {
  CursorRows board(32, std::string(32, '.'));
  Compose(board, kArrow, 17, 0, 0);
  static const char* const button[] = {
      "############.", "#oooooooooo##", "#oooooooooo##", "#oo######oo##", "#oooooooooo##",
      "#oooooooooo##", "#############", ".############"};
  // Columns 12 to 24 and rows 17 to 24, diagonally clear of the arrow, which ends at column 11 and
  // row 16.
  Compose(board, button, 8, 12, 17);
  return board;
}

CursorRows MeterCursor() {
  CursorRows board(32, std::string(32, '.'));
  Compose(board, kArrow, 17, 0, 0);
  static const char* const meter[] = {
      "###############", "#ooooooooooooo#", "#o######oooooo#", "#o######oooooo#",
      "#o######oooooo#", "#ooooooooooooo#", "###############"};
  Compose(board, meter, 7, 12, 18);
  return board;
}

// Needs at least 32 rows of 32 characters, because they are indexed without a check.
bool WriteCursorFile(const std::string& path, const CursorRows& rows, int hotX, int hotY) {
  // CUR file: 6-byte directory, one 16-byte entry, then the image: a 40-byte
  // header with the doubled height, two colours, XOR rows and AND rows, both
  // bottom-up with 4 bytes a row.
  std::vector<BYTE> out;
  // The low byte goes first, so the file is little-endian on any machine.
  auto put16 = [&](unsigned v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
  auto put32 = [&](unsigned v) { put16(v & 0xFFFF); put16(v >> 16); };
  const unsigned imageSize = 40 + 8 + 128 + 128;
  put16(0); put16(2); put16(1);
  out.push_back(32); out.push_back(32); out.push_back(2); out.push_back(0);
  // The image starts at offset 22, after 6 + 16 bytes; with its 304 bytes the file is 326 long.
  put16(hotX); put16(hotY); put32(imageSize); put32(22);
  put32(40); put32(32); put32(64); put16(1); put16(1); put32(0); put32(256);
  put32(0); put32(0); put32(2); put32(0);
  put32(0x00000000); put32(0x00FFFFFF);
  // Pass 0 writes the XOR rows, where only 'o' sets a bit; pass 1 the AND rows, where only '.'
  // does. Black is therefore clear in both, and '.' keeps the screen as it is.
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 31; y >= 0; --y)
      for (int byte = 0; byte < 4; ++byte) {
        // The leftmost pixel is the highest bit: arrow row 3, "#oo#....", gives 0x60 in pass 0 and
        // 0x0F in pass 1.
        BYTE b = 0;
        for (int bit = 0; bit < 8; ++bit) {
          char ch = rows[y][byte * 8 + bit];
          bool on = pass == 0 ? ch == 'o' : ch == '.';
          if (on) b |= 0x80 >> bit;
        }
        out.push_back(b);
      }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose runs first so that the file is closed even after a short write; its result also catches
  // errors on the final flush.
  return std::fclose(f) == 0 && ok;
}

bool WriteCursorPreview(const std::string& path, const CursorRows& rows, int scale) {
  rt::Surface s(32 * scale, 32 * scale, 0x808080);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      // Integer division enlarges the cells: at scale 8, x from 16 to 23 reads column 2. '.'
      // leaves the ground colour.
      char ch = rows[y / scale][x / scale];
      if (ch == '#') s.Row(y)[x] = 0x000000;
      if (ch == 'o') s.Row(y)[x] = 0xFFFFFF;
    }
  return rt::WritePng(s, path);
}

void DrawBanner(ArtCanvas& c) {
  const int w = kBannerWidth, h = kBannerHeight;
  // Night-blue ground, navy fading into blue by an ordered dither.
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Runs from 0 to 16 against thresholds 0 to 15, so the top rows are pure navy and the last
      // ones pure blue; y = 45 gives 8, half the pixels blue.
      int level = (y * 17) / h;
      c.Pixel(x, y, level > bayer[y & 3][x & 3] ? kBlue : kNavy);
    }
  // The disc: silver with a rainbow sheen, a clear ring and the hole.
  const double cx = 46.5, cy = 45.5, radius = 38.0;
  const double pi = 3.14159265358979;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 96; ++x) {
      double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
      if (r > radius) continue;
      double a = std::atan2(dy, dx) * 180.0 / pi;   // -180..180, 0 to the right
      // For example -60 becomes 120 and falls into the white band, like the point across the
      // centre.
      if (a < 0) a += 180.0;                         // the sheen repeats opposite
      Colour col = kSilver;
      if (a >= 120 && a < 136) col = kWhite;
      else if (a >= 136 && a < 142) col = kCyan;
      else if (a >= 142 && a < 147) col = kMagenta;
      else if (a >= 114 && a < 120) col = kYellow;
      // The radius tests come after the sheen so that the rings override it. The r < 11 test in
      // turn cuts the dotted ring down to 11 to 13.5.
      if (r > radius - 1.2) col = kGrey;
      else if (r < 15.0 && r >= 13.5) col = kGrey;
      else if (r < 13.5) col = ((x + y) & 1) ? kWhite : kSilver;
      if (r < 11.0) col = kGrey;
      if (r < 5.0) continue;   // the hole shows the ground
      c.Pixel(x, y, col);
    }
  // Name, line and version.
  const char* face = "Arial";
  c.Text(101, 13, "Diskora", face, 38, FW_BOLD, kBlack, true);
  // Drawn second, two pixels up and left, so the black copy remains as a drop shadow.
  c.Text(99, 11, "Diskora", face, 38, FW_BOLD, kYellow, true);
  c.HLine(100, w - 10, 54, kCyan);
  c.HLine(101, w - 9, 55, kNavy);
  c.Text(101, 58, "CD-Spieler mit Katalog", face, 12, FW_NORMAL, kWhite);
  c.Text(101, 73, "Version 1.0", face, 12, FW_BOLD, kCyan);
}

}  // namespace art
