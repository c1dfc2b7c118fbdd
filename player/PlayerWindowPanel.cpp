// PlayerWindow: the drawing of the front panel. Every routine draws straight
// into the window (or into the paint context it is given), loads its
// pictures for the call and frees them before it returns. Coordinates are
// client coordinates, y counted from CY; rectangles are filled with the given
// brush and outlined with the context's default black pen.
#include <algorithm>
#include <optional>

#include "player/Catalogue.h"
#include "player/PlayerModule.h"
#include "player/PlayerWindow.h"
#include "player/controls/DrawBitmapAt.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "runtime/gdiscope.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {

// Erasing lays down the back picture and caption; painting then rebuilds the rest from the
// window's own state: device mode, play mode, track numbers, play order and switch position. The
// track grid, lamps, play indicator and text lines have their own routines, which other parts of
// the player also call between paints. Painting changes state too: while a disc plays it refreshes
// the track count and current track from the device, and as an icon it moves on to the next
// picture.
constexpr COLORREF kLit = RGB(0, 255, 255);
constexpr COLORREF kUnlit = RGB(128, 128, 128);
constexpr COLORREF kIconGround = RGB(1, 0, 0);
constexpr int kGridX = 202, kGridY = 22;        // y from CY
constexpr int kGridWidth = 83, kGridHeight = 64;
constexpr int kCellWidth = 12, kCellHeight = 10;
constexpr int kGridCells = 25;
constexpr int kIconFrames = 4;
constexpr UINT kDatabaseCaption = 11;           // "Diskora - Datenbank"
constexpr UINT kTrackCaption = 12;              // "Diskora - Spur %i"

// Tracks count from 1, five to a row. Track 7 is in column 1, row 1, so at 18, 14; track 25 is at
// 72, 56. The same offsets serve the cell pictures and the grid, so a cell is copied from the
// place it goes to.
int CellX(int track) { return 18 * ((track - 1) % 5); }
int CellY(int track) { return 14 * ((track - 1) / 5); }

// A picture of the program, selected into a memory context for one drawing.
class Picture {
 public:
  // A picture that fails to load leaves the context unmade, and the object then tests false;
  // callers test it before they copy.
  Picture(HDC dc, const char* name) : bitmap_(LoadBitmap(rt::ProgramInstance(), name)) {
    if (bitmap_) mem_.emplace(dc, bitmap_);
  }
  explicit operator bool() const { return mem_ && *mem_; }
  HDC dc() const { return mem_ ? static_cast<HDC>(*mem_) : HDC(0); }
  HBITMAP bitmap() const { return bitmap_; }

 private:
  rt::Owned bitmap_;                  // deleted after the context is gone
  // Members are destroyed in reverse order of declaration, so this must stay below bitmap_: GDI
  // does not delete a bitmap still selected into a context.
  std::optional<rt::MemoryDC> mem_;
};

// Rectangle leaves out the right and bottom edges, and the outline takes the outermost pixels. A
// box from 92 to 96 is 4 pixels wide, with 2 in the brush's colour.
void FillBox(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  rt::Selection selected(dc, brush);
  Rectangle(dc, left, top, right, bottom);
}

}  // namespace

// ---- Background and paint ----

void PlayerWindow::EraseBackground(HDC dc) {
  {
    // The block frees the picture and its context before the caption is drawn.
    Picture back(dc, panelMode == kSmallPanel ? "BMP_LITTLE" : "BMP_BACKFRAME");
    if (back) BitBlt(dc, 0, CY + 5, kWidth, 179, back.dc(), 0, 0, SRCCOPY);
  }
  DrawCaption(dc);
}

void PlayerWindow::Paint(HDC dc, PAINTSTRUCT&) {
  PlayerModule& module = Module();
  // As an icon the window shows only the icon picture. The early return also leaves the
  // first-paint focus pending until the panel itself is painted.
  if (IsIconic(Handle())) {
    RECT rc;
    GetClientRect(Handle(), &rc);
    HBRUSH ground = CreateSolidBrush(kIconGround);
    FillRect(dc, &rc, ground);
    DeleteObject(ground);
    if (HICON icon = LoadIcon(rt::ProgramInstance(), MAKEINTRESOURCE(module.iconFrame))) DrawIcon(dc, 2, 2, icon);
    // Each paint as an icon moves one picture on: 1, 2, 3, 4, then 1 again.
    module.iconFrame = module.iconFrame >= kIconFrames ? 1 : module.iconFrame + 1;
    return;
  }
  bool small = panelMode == kSmallPanel;
  if (panelMode == kDatabasePanel) {
    char caption[64];
    LoadString(rt::ProgramInstance(), kDatabaseCaption, caption, sizeof caption);
    // SetIconCaption does not look at the panel mode, so the caption may have been replaced since
    // the last paint.
    SetWindowText(Handle(), caption);
    // What is in memory: a switch position or program not yet stored stays.
    PaintDatabasePanel(*this);
    DrawPlayIndicator();
    DrawModeIndicators();
    DrawDiscLine(dc, false);
  } else {
    switch (deviceMode) {
      case MCI_MODE_PLAY: {
        WORD count = 0;
        // A failed query keeps the last known count, and likewise the last track and time below.
        if (device && device->GetTrackCount(count) == 0) trackCount = static_cast<int16_t>(count);
        BYTE t = 0, m = 0, s = 0, f = 0;
        if (device && device->GetPosition(t, m, s, f) == 0) {
          // Set before the grid and track line are drawn, since both read currentTrack.
          currentTrack = t;
          minuteDisplay->SetValue(m);
          secondDisplay->SetValue(s);
        }
        ShowTrackLength();
        if (!small) {
          if (playMode == kShufflePlay) DrawShuffleGrid();
          else if (playMode == kProgramPlay) DrawProgramGrid();
          else DrawTitleGrid(currentTrack, false);
          DrawTrackLine(dc, false);
        }
        break;
      }
      case MCI_MODE_STOP:
        trackDisplay->SetValue(0);
        for (LcdDisplay* d : {minuteDisplay, secondDisplay, lengthMinuteDisplay, lengthSecondDisplay}) d->SetValue(-1);
        if (!small) {
          if (playMode == kProgramPlay) DrawProgramGrid();
          else DrawTitleGrid(trackCount, true);
          DrawTrackLine(dc, true);
        }
        break;
      case MCI_MODE_OPEN:
        // With 25 as the last track every cell is dark, whatever track count is left over.
        DrawTitleGrid(kGridCells, false);
        break;
      default:   // paused: the blinking cell comes back with the next poll
        break;
    }
    DrawPlayIndicator();
    DrawModeIndicators();
    DrawDiscLine(dc, false);
  }
  if (module.firstPaintPending) {
    // Cleared at once, so later paints never take the focus away from the key the user chose.
    module.firstPaintPending = false;
    PlayerButton* b = deviceMode == MCI_MODE_PLAY ? playButton : stopButton;
    if (b->Handle()) SetFocus(b->Handle());
  }
}

void PlayerWindow::SetIconCaption() {
  if (deviceMode != MCI_MODE_PLAY && deviceMode != MCI_MODE_PAUSE) return;
  char format[64], caption[80];
  LoadString(rt::ProgramInstance(), kTrackCaption, format, sizeof format);
  wsprintf(caption, format, static_cast<int>(currentTrack));
  SetWindowText(Handle(), caption);
}

// ---- The track grid ----

void PlayerWindow::DrawTitleGrid(int last, bool bright) {
  // Cells 1 to last get the chosen shade, those after it up to trackCount the opposite one, the
  // rest stay black. With 12 tracks, last 5 and bright false, 1 to 5 are dark, 6 to 12 bright and
  // 13 to 25 black.
  if (panelMode == kSmallPanel || !Handle()) return;
  // This caps the member itself, not a copy: after drawing a disc of 30 tracks, trackCount reads
  // 25.
  if (trackCount > kGridCells) trackCount = kGridCells;
  rt::WindowDC dc(Handle());
  Picture same(dc, bright ? "BMP_TITLE_BRIGHT" : "BMP_TITLE_DARK");
  Picture other(dc, bright ? "BMP_TITLE_DARK" : "BMP_TITLE_BRIGHT");
  if (!same || !other) return;
  rt::Owned grid(CreateCompatibleBitmap(dc, kGridWidth, kGridHeight));   // deleted after the context
  rt::MemoryDC mem(dc, grid);
  PatBlt(mem, 0, 0, kGridWidth, kGridHeight, BLACKNESS);
  for (int k = 1; k <= std::max<int>(last, trackCount) && k <= kGridCells; ++k) {
    HDC from = k <= last ? same.dc() : k <= trackCount ? other.dc() : 0;
    if (from) BitBlt(mem, CellX(k), CellY(k), kCellWidth, kCellHeight, from, CellX(k), CellY(k), SRCCOPY);
  }
  // The grid is built in memory and copied in one go, so the black ground never flashes on screen.
  BitBlt(dc, kGridX, CY + kGridY, kGridWidth, kGridHeight, mem, 0, 0, SRCCOPY);
}

void PlayerWindow::DrawGridCell(int track, bool bright) {
  // Numbers without a cell are ignored, so callers can pass entries of a play order unchecked.
  if (panelMode == kSmallPanel || !Handle() || track < 1 || track > kGridCells) return;
  rt::WindowDC dc(Handle());
  Picture cells(dc, bright ? "BMP_TITLE_BRIGHT" : "BMP_TITLE_DARK");
  if (!cells) return;
  BitBlt(dc, kGridX + CellX(track), CY + kGridY + CellY(track), kCellWidth, kCellHeight, cells.dc(), CellX(track),
         CellY(track), SRCCOPY);
}

void PlayerWindow::DrawShuffleGrid() {
  if (panelMode == kSmallPanel || !Handle()) return;
  rt::WindowDC dc(Handle());
  Picture bright(dc, "BMP_TITLE_BRIGHT");
  Picture dark(dc, "BMP_TITLE_DARK");
  if (!bright || !dark) return;
  rt::Owned grid(CreateCompatibleBitmap(dc, kGridWidth, kGridHeight));   // deleted after the context
  rt::MemoryDC mem(dc, grid);
  // Starts with all cells bright, darkens the tracks reached so far in the order, then blacks out
  // cells beyond the disc. With 12 tracks and the order 7, 2, 9 at position 3, those three are
  // dark and the other nine bright.
  BitBlt(mem, 0, 0, kGridWidth, kGridHeight, bright.dc(), 0, 0, SRCCOPY);
  for (int i = 1; i <= std::min<int>(orderPosition, kGridCells); ++i) {
    // The order is read from index 1; entry 0 is not used.
    int k = order[i];
    if (k >= 1 && k <= kGridCells) BitBlt(mem, CellX(k), CellY(k), kCellWidth, kCellHeight, dark.dc(), CellX(k), CellY(k), SRCCOPY);
  }
  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  // Rows are 14 apart and the box is 15 high, so it touches the row below; that cell is five
  // tracks higher and blacked out as well.
  for (int k = std::max<int>(trackCount + 1, 1); k <= kGridCells; ++k)
    FillBox(mem, CellX(k), CellY(k), CellX(k) + kCellWidth, CellY(k) + 15, black);
  BitBlt(dc, kGridX, CY + kGridY, kGridWidth, kGridHeight, mem, 0, 0, SRCCOPY);
}

void PlayerWindow::DrawProgramGrid() {
  if (panelMode == kSmallPanel) return;
  // All tracks go dark first, then entries from the current position on turn bright. Bright comes
  // last so that a track still to come wins: with 3, 5, 3 at position 2, track 3 ends bright
  // although it was also passed.
  DrawTitleGrid(trackCount, false);
  for (int i = 1; i < orderPosition && i < static_cast<int>(order.size()); ++i) DrawGridCell(order[i], false);
  for (int i = std::max<int>(orderPosition, 1); i <= orderCount && i < static_cast<int>(order.size()); ++i)
    DrawGridCell(order[i], true);
}

void PlayerWindow::BlinkCurrentCell(bool bright) {
  if (panelMode == kSmallPanel || currentTrack > kGridCells) return;
  DrawGridCell(currentTrack, bright);
}

// ---- Lamps and the play indicator ----

void PlayerWindow::DrawModeIndicators() {
  if (panelMode == kSmallPanel || !Handle()) return;
  rt::WindowDC dc(Handle());
  // The shuffle and program lamps follow the switch, not playMode, so in database mode they show
  // the mode of the disc shown.
  int position = modeSwitch->Position();
  // Each lamp picture holds two states, one above the other: the upper is copied when the mode is
  // on, the lower when off. Both have the same size, so nothing needs erasing first.
  if (Picture p{dc, "BMP_SHUFFLE"}) BitBlt(dc, 89, CY + 74, 28, 7, p.dc(), 0, position == 2 ? 0 : 7, SRCCOPY);
  if (Picture p{dc, "BMP_PROGRAM"}) BitBlt(dc, 89, CY + 84, 44, 9, p.dc(), 0, position == 3 ? 0 : 9, SRCCOPY);
  if (Picture p{dc, "BMP_REPEAT"}) BitBlt(dc, 154, CY + 84, 29, 9, p.dc(), 0, (options & kRepeat) ? 0 : 9, SRCCOPY);
}

void PlayerWindow::DrawPlayIndicator() {
  if (!Handle()) return;
  rt::WindowDC dc(Handle());
  bool running = deviceMode == MCI_MODE_PLAY || deviceMode == MCI_MODE_PAUSE;
  HBRUSH brush = CreateSolidBrush(running ? kLit : kUnlit);
  bool small = panelMode == kSmallPanel;
  if (small) {
    FillBox(dc, 92, CY + 36, 96, CY + 40, brush);
    FillBox(dc, 155, CY + 26, 158, CY + 29, brush);
  } else {
    FillBox(dc, 105, CY + 41, 109, CY + 45, brush);
    FillBox(dc, 165, CY + 31, 168, CY + 34, brush);
    // Both symbols are redrawn plain before the active one is painted over, which puts out the one
    // lit before.
    if (HBITMAP pause = LoadBitmap(rt::ProgramInstance(), "BMP_PAUSEICON")) {
      DrawBitmapAt(dc, pause, 64, CY + 74);
      DeleteObject(pause);
    }
    if (HBITMAP play = LoadBitmap(rt::ProgramInstance(), "BMP_PLAYICON")) {
      DrawBitmapAt(dc, play, 38, CY + 74);
      DeleteObject(play);
    }
    if (deviceMode == MCI_MODE_PLAY) {
      POINT triangle[3] = {{37, CY + 73}, {37, CY + 92}, {56, CY + 82}};
      HGDIOBJ old = SelectObject(dc, brush);
      int oldMode = SetPolyFillMode(dc, WINDING);
      Polygon(dc, triangle, 3);
      SetPolyFillMode(dc, oldMode);
      // The brush must be out of the context before it is deleted at the end.
      SelectObject(dc, old);
    } else if (deviceMode == MCI_MODE_PAUSE) {
      FillBox(dc, 63, CY + 73, 68, CY + 91, brush);
      FillBox(dc, 71, CY + 73, 76, CY + 91, brush);
    }
  }
  DeleteObject(brush);
}

// ---- The two text lines ----

std::string PlayerWindow::DiscLineText() const {
  if (panelMode == kDatabasePanel) return DatabaseDiscLine(*this);
  std::string title = discInfo.title, performer = discInfo.performer;
  return performer.empty() ? title : performer + " - " + title;
}

std::string PlayerWindow::TrackLineText() const {
  // No entry for the track (no titles loaded): the line stays empty.
  int i = currentTrack - 1;
  // Also covers current track 0, which gives index -1.
  if (i < 0 || i >= static_cast<int>(trackTitles.size())) return std::string();
  const TrackEntry& e = trackTitles[static_cast<size_t>(i)];
  return e.performer && !e.performer->empty() ? *e.performer + " - " + e.title : e.title;
}

void PlayerWindow::DrawLine(HDC given, bool clear, const RECT& band, const RECT& clip, POINT origin,
                            const std::string& text) {
  if (!Handle()) return;
  rt::WindowDC dc(Handle(), given);
  // The context may be the one Paint goes on using, so clipping, colours, text mode and font are
  // all undone at the end.
  int saved = SaveDC(dc);
  FillBox(dc, band.left, band.top, band.right, band.bottom, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (!clear && !text.empty()) {
    // In one line, cut at the band's end.
    HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
    SelectClipRgn(dc, region);
    // Selecting a clip region copies it, so the region can be deleted right away.
    DeleteObject(region);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kLit);
    if (titleFont) SelectObject(dc, titleFont);
    TextOut(dc, origin.x, origin.y, text.c_str(), static_cast<int>(text.size()));
  }
  RestoreDC(dc, saved);
}

void PlayerWindow::DrawDiscLine(HDC dc, bool clear) {
  if (panelMode == kSmallPanel) return;
  DrawLine(dc, clear, RECT{14, CY + 105, 291, CY + 120}, RECT{14, CY + 105, 292, CY + 120}, POINT{14, CY + 106},
           DiscLineText());
}

void PlayerWindow::DrawTrackLine(HDC dc, bool clear) {
  if (panelMode == kSmallPanel) return;
  DrawLine(dc, clear, RECT{14, CY + 121, 291, CY + 138}, RECT{14, CY + 121, 291, CY + 138}, POINT{14, CY + 121},
           TrackLineText());
}

// ---- Error and track-entry indicators ----

void PlayerWindow::ShowError() {
  if (panelMode == kSmallPanel || !Handle()) return;
  PlayerModule& module = Module();
  // One call draws one step of the blink. The first beeps and shows the sign, the following calls
  // hide and show it in turn, and the sixth hides it and resets the counter: three flashes in all.
  // An error raised midway moves the blink on without a second beep.
  if (module.errorBlink == 0) {
    module.errorBlink = 1;
    MessageBeep(MB_ICONEXCLAMATION);
  }
  rt::WindowDC dc(Handle());
  if (module.errorBlink % 2 == 1) {
    if (Picture p{dc, "BMP_ERROR"}) BitBlt(dc, 156, CY + 38, 31, 7, p.dc(), 0, 0, SRCCOPY);
  } else {
    FillBox(dc, 156, CY + 38, 188, CY + 46, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  module.errorBlink = module.errorBlink >= 6 ? 0 : module.errorBlink + 1;
}

void PlayerWindow::DrawEntryIndicator(bool on) {
  if (!Handle()) return;
  rt::WindowDC dc(Handle());
  if (on) {
    if (Picture p{dc, "BMP_TITEL"}) BitBlt(dc, 154, CY + 74, 25, 7, p.dc(), 0, 0, SRCCOPY);
  } else {
    FillBox(dc, 154, CY + 74, 188, CY + 82, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
}

}  // namespace diskorax
