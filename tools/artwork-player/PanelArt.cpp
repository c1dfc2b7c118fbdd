#include "PanelArt.h"

#include "PanelLayout.h"
#include "PixelFont.h"

namespace art {

namespace {

using namespace layout;

// Panel places are given as y offsets from CY; the bitmap starts at CY + 5.
constexpr int Y(int offset) { return offset - kBackTop; }

// The window's rim below the caption: grey and white on the left as the
// caption frame draws them above, grey and black along the bottom and the
// right. Only `visibleW` x `visibleH` of the bitmap is ever shown; the rest
// is black.
void DrawRim(Canvas& c, int visibleW, int visibleH) {
  c.Fill(visibleW, 0, c.width(), c.height(), kBlack);
  c.Fill(0, visibleH, c.width(), c.height(), kBlack);
  c.VLine(0, 0, visibleH - 2, kGrey);
  c.VLine(1, 0, visibleH - 3, kWhite);
  c.HLine(1, visibleW - 2, visibleH - 2, kGrey);
  c.VLine(visibleW - 2, 0, visibleH - 2, kGrey);
  c.HLine(0, visibleW - 1, visibleH - 1, kBlack);
  c.VLine(visibleW - 1, 0, visibleH - 1, kBlack);
}

// Display glass: interior (left + 2, top + 2) to (right - 2, bottom - 2).
void DrawGlass(Canvas& c, int left, int top, int right, int bottom) {
  c.Fill(left, top, right, bottom, kBlack);
  c.Sunken(left, top, right, bottom);
}

void DrawLegends(Canvas& c) {
  const PixelFont& f = PixelFont::Legend();
  const int y = Y(14);
  f.DrawCentred(c, 39, y, "TITEL", kUnlit);
  f.DrawCentred(c, 89, y, "MIN", kUnlit);
  f.DrawCentred(c, 124, y, "SEK", kUnlit);
  f.DrawCentred(c, 166, y, "L\xC4NGE", kUnlit);
}

}  // namespace

void PanelArt::Label(Canvas& c, int x, int cy, const char* text, const char* face, int height, int weight,
                     COLORREF colour, int extra) {
  // Measure where the capitals' ink falls in the text cell.
  Canvas probe(height * 2, height * 2, kWhite);
  probe.Text(0, 0, "H", face, height, weight, kBlack);
  RECT cap = probe.InkBox(kWhite, {0, 0, probe.width(), probe.height()});
  int top = cy - (cap.top + cap.bottom - 1) / 2;
  int oldExtra = SetTextCharacterExtra(c.dc(), extra);
  c.Text(x, top, text, face, height, weight, colour);
  SetTextCharacterExtra(c.dc(), oldExtra);
}

std::unique_ptr<Canvas> PanelArt::FullBackground() {
  auto c = std::make_unique<Canvas>(430, 180, kSilver);
  const int visibleH = 175;   // rows CY + 5 to CY + 179
  DrawRim(*c, kFullWidth, visibleH);

  // The display glass round the digits, lamps, grid and the two text lines.
  DrawGlass(*c, 9, Y(9), 295, Y(143));
  DrawLegends(*c);

  // The right-hand column: keypad well, mode switch with its labels; an
  // engraved line sets it off from the display and the transport keys.
  c->EtchedV(302, Y(12), Y(170));
  c->Sunken(313, Y(13), 414, Y(81));
  c->Sunken(kSwitch.x - 2, Y(kSwitch.y - 2), kSwitch.x + 17, Y(kSwitch.y + 35));
  const char* labels[3] = {"Normal", "Shuffle", "Progr."};
  for (int i = 0; i < 3; ++i) {
    int cy = Y(kSwitch.y + kSwitchCell * i + kSwitchCell / 2);
    c->HLine(kSwitch.x + 18, kSwitch.x + 19, cy, kBlack);
    Label(*c, kSwitch.x + 22, cy, labels[i], "Arial", 11, FW_NORMAL, kBlack);
  }
  // The maker's badge, centred over the column.
  int badge = c->Measure("DISKORA", "Arial", 11, FW_BOLD).cx + 6 * 3;
  Label(*c, 364 - badge / 2, Y(89), "DISKORA", "Arial", 11, FW_BOLD, kBlack, 3);
  return c;
}

std::unique_ptr<Canvas> PanelArt::SmallBackground() {
  auto c = std::make_unique<Canvas>(kSmallWidth, 75, kSilver);
  DrawRim(*c, kSmallWidth, 75);
  DrawGlass(*c, 9, Y(9), 179, Y(47));
  // The track-entry picture is drawn at (154, CY + 74) in this layout too,
  // and erased with a black box reaching past the window's edge: give it a
  // corner window of its own.
  c->Fill(152, Y(71), kSmallWidth, 75, kBlack);
  c->HLine(152, kSmallWidth - 1, Y(71), kGrey);
  c->VLine(152, Y(71), 74, kGrey);
  return c;
}

}  // namespace art
