/*
 * Paints a picture of the player's window with GDI, taking the artwork from BMP files in the
 * resource directory. Panel directs the work: it lays down the background, then the caption, grid,
 * lamps, symbols and text lines, and puts the displays and keys on top, so later steps cover
 * earlier ones and their order matters. Layout positions count from below the caption, which is
 * why cy is added to them. Sheet arranges named pictures on a labelled board, and Minimized
 * rebuilds an icon from its file. A picture that cannot be loaded ends the drawing with an
 * exception.
 */
#include "MockUp.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "PanelLayout.h"

namespace art {

namespace {

using namespace layout;

// Takes ownership of a bitmap and keeps it selected in its own memory DC. The members are
// initialised in the order they are declared, and old needs dc to exist first. The destructor puts
// the old bitmap back before deleting, because GDI does not delete a bitmap that is still
// selected.
struct Selected {
  Selected(HBITMAP b) : bitmap(b), dc(CreateCompatibleDC(0)), old(SelectObject(dc, b)) {}
  ~Selected() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

// Draws a connected line through the points, of which there must be at least one. LineTo leaves
// out its end pixel, so a last point of {W - 2, 1} paints up to column W - 3.
void Line(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  auto p = points.begin();
  MoveTo(dc, p->x, p->y);
  for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Rectangle draws a black outline and fills the inside; the right and bottom edges of r are
// exclusive.
void BoxWithPen(HDC dc, RECT r, COLORREF fill) {
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

RECT Down(RECT r, int dy) { return {r.left, r.top + dy, r.right, r.bottom + dy}; }

}  // namespace

MockUp::MockUp(std::string resourceDir) : dir_(std::move(resourceDir)) {}

// Loads the file anew on each call and copies the w x h part that starts at (sx, sy). Selected
// frees the bitmap on return.
void MockUp::Copy(Canvas& c, const std::string& picture, int x, int y, int w, int h, int sx, int sy) {
  HBITMAP bitmap = rt::LoadBmpFile(dir_ + "/" + picture + ".bmp");
  if (!bitmap) throw std::runtime_error("the runtime cannot load " + picture + ".bmp");
  Selected src(bitmap);
  BitBlt(c.dc(), x, y, w, h, src.dc, sx, sy, SRCCOPY);
}

// An LCD display as the player's control draws it: one font cell per
// character, "/" being the blank glyph.
void MockUp::Display(Canvas& c, int x, int y, const char* font, int cellW, int value, bool zeros) {
  // In ASCII "/" comes just before "0", so subtracting it gives cell 0 for the blank and 1 to 10
  // for the digits. With zeros off, 7 becomes "/7", which in the 15-pixel font reads from x = 0
  // and x = 120. A negative value blanks both places, and a value above 99 shows its first two
  // digits.
  std::string text = value < 0 ? "//" : std::to_string(value);
  while (value >= 0 && text.size() < 2) text.insert(text.begin(), zeros ? '0' : '/');
  int cellH = std::string(font) == "LCD_15X24" ? 24 : std::string(font) == "LCD_13X20" ? 20 : 13;
  for (int i = 0; i < 2; ++i) Copy(c, font, x + i * cellW, y, cellW, cellH, (text[i] - '/') * cellW, 0);
}

void MockUp::DrawCaption(Canvas& c, const State& s, int W, int cx, int cy) {
  HDC dc = c.dc();
  c.Fill(0, 0, 5, cy + 5, kSilver);
  c.Fill(0, 0, W - 1, 5, kSilver);
  c.Fill(W - 4, 0, W, cy + 5, kSilver);
  Line(dc, kWhite, {{1, cy + 5}, {1, 1}, {W - 2, 1}});
  Line(dc, kGrey, {{0, cy + 5}, {0, 0}, {W - 2, 0}, {W - 2, cy + 5}});
  Line(dc, kBlack, {{W - 1, 0}, {W - 1, cy + 5}});
  std::string big = s.big ? "1" : "0";
  Copy(c, "3200" + big, 6, 6, cx, cy, 0, 0);
  Copy(c, (s.small ? "3202" : "3203") + big, W - cx - 5, 6, cx, cy - 1, 0, 0);
  Copy(c, "3201" + big, W - 2 * cx - 5, 6, cx, cy - 1, 0, 0);

  // The bar ends exactly where the minimize button starts: with cx = 18 both are at W - 41. The
  // text is centred in this rectangle and cut to 50 characters.
  RECT bar{cx + 6, 6, W - 2 * cx - 5, cy + 5};
  c.Fill(bar.left, bar.top, bar.right, bar.bottom, kNavy);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kWhite);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DrawText(dc, s.caption.c_str(), static_cast<int>(std::min<size_t>(s.caption.size(), 50)), &bar,
           DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  int b = bar.bottom, t = bar.top;
  // The edge lines come after the bar's fill, so that they frame it instead of being painted over.
  Line(dc, kBlack, {{6, b}, {W - 5, b}});
  Line(dc, kBlack, {{cx + 5, b}, {cx + 5, t - 1}});
  Line(dc, kGrey, {{5, b}, {5, t - 1}, {W - 5, t - 1}});
  Line(dc, kWhite, {{6, b + 1}, {W - 5, b + 1}, {W - 5, t - 1}});
  // The caption buttons are child windows over the pictures just drawn.
  Copy(c, "3201" + big, W - 2 * cx - 5, 6, s.big ? 26 : 18, s.big ? 26 : 17, 0, 0);
  Copy(c, (s.small ? "3202" : "3203") + big, W - cx - 5, 6, s.big ? 26 : 18, s.big ? 26 : 17, 0, 0);
}

// The grid pictures have the same spacing as the grid on the panel, so one offset serves as source
// and target: track 7 is at (18, 14) in both. Numbers outside 1 to 25 are ignored, so callers may
// pass an order list unchecked.
void MockUp::DrawCell(Canvas& c, int cy, int track, bool bright) {
  if (track < 1 || track > 25) return;
  int x = 18 * ((track - 1) % 5), y = 14 * ((track - 1) / 5);
  Copy(c, bright ? "BMP_TITLE_BRIGHT" : "BMP_TITLE_DARK", kGrid.x + x, cy + kGrid.y + y, 12, 10, x, y);
}

// Tracks up to last get the look `bright`, the later ones the opposite. With last = 3, bright =
// false and ten tracks, 1 to 3 are dark and 4 to 10 bright. Clearing first leaves the places
// beyond trackCount black.
void MockUp::DrawTitleGrid(Canvas& c, int cy, int last, bool bright, int trackCount) {
  trackCount = std::min(trackCount, 25);
  c.Fill(kGrid.x, cy + kGrid.y, kGrid.x + 83, cy + kGrid.y + 64, kBlack);
  for (int k = 1; k <= trackCount; ++k) DrawCell(c, cy, k, k <= last ? bright : !bright);
}

// The box is drawn even for an empty text, so the band is always there. RestoreDC removes the clip
// region and deselects the font, and so has to run before the font is deleted.
void MockUp::DrawLine(Canvas& c, RECT band, RECT clip, POINT origin, const std::string& text) {
  HDC dc = c.dc();
  BoxWithPen(dc, band, kBlack);
  if (text.empty()) return;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  HFONT font = CreateFont(15, 0, 0, 0, 520, 0, 0, 0, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH, "Arial");
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kLit);
  TextOut(dc, origin.x, origin.y, text.c_str(), static_cast<int>(text.size()));
  RestoreDC(dc, saved);
  DeleteObject(font);
}

std::unique_ptr<Canvas> MockUp::Panel(const State& s) {
  // cy is one more than the height of a caption button picture (17 or 26 rows), and it moves
  // everything below the caption.
  const int cx = s.big ? 26 : 18, cy = s.big ? 27 : 18;
  const int W = s.small ? kSmallWidth : kFullWidth;
  auto c = std::make_unique<Canvas>(W, cy + (s.small ? kSmallHeight : kFullHeight), kSilver);
  HDC dc = c->dc();

  // Background erase, then the caption frame.
  Copy(*c, s.small ? "BMP_LITTLE" : "BMP_BACKFRAME", 0, cy + kBackTop, 425, 179, 0, 0);
  DrawCaption(*c, s, W, cx, cy);

  const bool running = s.device == Device::kPlaying || s.device == Device::kPaused;
  if (!s.small) {
    // Grid for the play mode.
    if (s.device == Device::kOpen) {
      // With last = 25 and bright false, the whole grid is dark.
      DrawTitleGrid(*c, cy, 25, false, 25);
    } else if (s.grid == Grid::kNormal) {
      // While a disc runs, the tracks up to the current one are dark and those to come bright;
      // otherwise all are bright. The current track is drawn again afterwards in its blink phase.
      if (running) DrawTitleGrid(*c, cy, s.currentTrack, false, s.trackCount);
      else DrawTitleGrid(*c, cy, s.trackCount, true, s.trackCount);
      if (running) DrawCell(*c, cy, s.currentTrack, s.currentBright);
    } else if (s.grid == Grid::kShuffle) {
      // Starts with all 25 numbers bright, darkens the first orderPosition entries of the order,
      // then blanks the numbers the disc does not have. The blinking track comes last so that
      // these steps cannot cover it.
      Copy(*c, "BMP_TITLE_BRIGHT", kGrid.x, cy + kGrid.y, 83, 64, 0, 0);
      for (int i = 0; i < std::min<int>(s.orderPosition, 25) && i < static_cast<int>(s.order.size()); ++i)
        DrawCell(*c, cy, s.order[i], false);
      for (int k = s.trackCount + 1; k <= 25; ++k) {
        int x = kGrid.x + 18 * ((k - 1) % 5), y = cy + kGrid.y + 14 * ((k - 1) / 5);
        // The box is 15 rows high on a 14-row step. Its last row falls on the next row of numbers,
        // which are higher still and get blanked too.
        BoxWithPen(dc, {x, y, x + 12, y + 15}, kBlack);
      }
      if (running) DrawCell(*c, cy, s.currentTrack, s.currentBright);
    } else if (s.grid == Grid::kProgram) {
      DrawTitleGrid(*c, cy, s.trackCount, false, s.trackCount);
      // Entries from orderPosition on are bright. A track programmed twice keeps the look of its
      // last entry: with order 4, 7, 4 and position 2, track 4 is first dark, then bright.
      for (size_t i = 0; i < s.order.size(); ++i) DrawCell(*c, cy, s.order[i], static_cast<int>(i) + 1 >= s.orderPosition);
    } else {   // database mode: the displayed disc's program
      DrawTitleGrid(*c, cy, s.trackCount, false, s.trackCount);
      for (int t : s.order) DrawCell(*c, cy, t, true);
    }

    // Mode lamps.
    Copy(*c, "BMP_SHUFFLE", kShuffleLamp.x, cy + kShuffleLamp.y, 28, 7, 0, s.switchPosition == 2 ? 0 : 7);
    // Each lamp picture has the lit look above the unlit one, so a source row equal to the lamp's
    // height picks the unlit half. Switch position 2 lights shuffle, 3 lights program, and repeat
    // has its own flag.
    Copy(*c, "BMP_PROGRAM", kProgramLamp.x, cy + kProgramLamp.y, 44, 9, 0, s.switchPosition == 3 ? 0 : 9);
    Copy(*c, "BMP_REPEAT", kRepeatLamp.x, cy + kRepeatLamp.y, 29, 9, 0, s.repeat ? 0 : 9);
  }

  // Play indicator: the separator dots, then the symbols.
  {
    // One brush serves the dots and the lit symbols. The symbols are filled only while playing or
    // paused, when running is true and the brush is therefore the lit colour.
    HBRUSH brush = CreateSolidBrush(running ? kLit : kUnlit);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const RECT dots[2] = {s.small ? kSmallElapsedDot : kElapsedDot, s.small ? kSmallLengthDot : kLengthDot};
    for (RECT r : dots) {
      RECT d = Down(r, cy);
      Rectangle(dc, d.left, d.top, d.right, d.bottom);
    }
    if (!s.small) {
      // Both symbols are first drawn unlit; the shape for the current state is then filled over
      // its grey picture.
      Copy(*c, "BMP_PAUSEICON", kPauseSymbol.x, cy + kPauseSymbol.y, 12, 17, 0, 0);
      Copy(*c, "BMP_PLAYICON", kPlaySymbol.x, cy + kPlaySymbol.y, 17, 17, 0, 0);
      if (s.device == Device::kPlaying) {
        POINT tri[3];
        for (int i = 0; i < 3; ++i) tri[i] = {kPlayLit[i].x, kPlayLit[i].y + cy};
        SetPolyFillMode(dc, WINDING);
        Polygon(dc, tri, 3);
      } else if (s.device == Device::kPaused) {
        for (RECT r : kPauseLit) {
          RECT d = Down(r, cy);
          Rectangle(dc, d.left, d.top, d.right, d.bottom);
        }
      }
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  }

  if (!s.small) {
    DrawLine(*c, Down(kDiscBand, cy), Down(kDiscClip, cy), {kDiscText.x, kDiscText.y + cy}, s.discLine);
    DrawLine(*c, Down(kTrackBand, cy), Down(kTrackBand, cy), {kTrackText.x, kTrackText.y + cy}, s.trackLine);
    if (s.error) Copy(*c, "BMP_ERROR", kErrorPicture.x, cy + kErrorPicture.y, 31, 7, 0, 0);
  }
  // Unlike the error picture, this one appears in both layouts, at the same place.
  if (s.entry) Copy(*c, "BMP_TITEL", kEntryPicture.x, cy + kEntryPicture.y, 25, 7, 0, 0);

  // The child controls on top.
  if (s.small) {
    // Seconds keep their leading zero while minutes and tracks drop it, so 3 and 7 show as 3 and
    // 07. The default of -1 leaves a display blank.
    Display(*c, kSmallTrackDisplay.x, cy + kSmallTrackDisplay.y, "LCD_15X24", 15, s.track, false);
    Display(*c, kSmallMinuteDisplay.x, cy + kSmallMinuteDisplay.y, "LCD_13X20", 13, s.minutes, false);
    Display(*c, kSmallSecondDisplay.x, cy + kSmallSecondDisplay.y, "LCD_13X20", 13, s.seconds, true);
    Display(*c, kSmallLengthMinuteDisplay.x, cy + kSmallLengthMinuteDisplay.y, "LCD_08X13", 8, s.lengthMinutes, false);
    Display(*c, kSmallLengthSecondDisplay.x, cy + kSmallLengthSecondDisplay.y, "LCD_08X13", 8, s.lengthSeconds, true);
    for (const ButtonPlace& b : kSmallButtons) {
      Copy(*c, std::to_string(b.id), b.x, cy + b.y, 35, 19, 0, 0);
      if (s.focus == b.id) c->Frame(b.x, cy + b.y, b.x + 35, cy + b.y + 19, kBlack);
    }
    return c;
  }
  Display(*c, kTrackDisplay.x, cy + kTrackDisplay.y, "LCD_15X24", 15, s.track, false);
  Display(*c, kMinuteDisplay.x, cy + kMinuteDisplay.y, "LCD_13X20", 13, s.minutes, false);
  Display(*c, kSecondDisplay.x, cy + kSecondDisplay.y, "LCD_13X20", 13, s.seconds, true);
  Display(*c, kLengthMinuteDisplay.x, cy + kLengthMinuteDisplay.y, "LCD_08X13", 8, s.lengthMinutes, false);
  Display(*c, kLengthSecondDisplay.x, cy + kLengthSecondDisplay.y, "LCD_08X13", 8, s.lengthSeconds, true);
  for (const ButtonPlace& b : kTransport) {
    // Database mode changes only the picture on the key; the focus test still compares the key's
    // own id.
    int picture = s.database ? DatabasePicture(b.id) : b.id;
    Copy(*c, std::to_string(picture), b.x, cy + b.y, 35, 19, 0, 0);
    if (s.focus == b.id) c->Frame(b.x, cy + b.y, b.x + 35, cy + b.y + 19, kBlack);
  }
  for (const ButtonPlace& b : kSideButtons) {
    Copy(*c, std::to_string(b.id), b.x, cy + b.y, 31, 19, 0, 0);
    if (s.focus == b.id) c->Frame(b.x, cy + b.y, b.x + 31, cy + b.y + 19, kBlack);
  }
  for (int k = 1; k <= 24; ++k) {
    // The key pictures are named by number, 221 for track 1 up to 244 for track 24.
    POINT p = TrackKey(k);
    Copy(*c, std::to_string(220 + k), p.x, cy + p.y, 17, 15, 0, 0);
  }
  // The switch is three cells stacked downwards, and the one at switchPosition takes the upper
  // half of the picture, the others the lower.
  for (int i = 1; i <= 3; ++i)
    Copy(*c, "SWITCH", kSwitch.x, cy + kSwitch.y + (i - 1) * kSwitchCell, 15, kSwitchCell, 0,
         i == s.switchPosition ? 0 : kSwitchCell);
  return c;
}

// Works in two passes, because the board's height is known only once the pictures are laid out.
// The 1 x 1 canvas c0 is there just to measure the labels.
std::unique_ptr<Canvas> MockUp::Sheet(const std::vector<std::string>& names, int width) {
  struct Item { std::string name; int x, y, w, h; };
  std::vector<Item> items;
  int x = 6, y = 6, rowHeight = 0;
  Canvas c0(1, 1);
  for (const std::string& name : names) {
    HBITMAP b = rt::LoadBmpFile(dir_ + "/" + name + ".bmp");
    if (!b) throw std::runtime_error("the runtime cannot load " + name + ".bmp");
    BITMAP info{};
    GetObject(b, sizeof info, &info);
    DeleteObject(b);
    // A cell is as wide as the picture or its label, whichever is wider, so labels do not run into
    // each other. At width 200, two cells of 90 do not share a row: the second would end at 196,
    // past the limit of 194.
    int cellW = std::max<int>(info.bmWidth, c0.Measure(name, "Arial", 9, FW_NORMAL).cx);
    if (x + cellW > width - 6) {
      x = 6;
      y += rowHeight + 18;
      rowHeight = 0;
    }
    items.push_back({name, x, y, info.bmWidth, info.bmHeight});
    x += cellW + 10;
    rowHeight = std::max(rowHeight, info.bmHeight);
  }
  auto c = std::make_unique<Canvas>(width, y + rowHeight + 18, RGB(96, 112, 112));
  for (const Item& i : items) {
    Copy(*c, i.name, i.x, i.y, i.w, i.h, 0, 0);
    c->Text(i.x, i.y + i.h + 2, i.name, "Arial", 9, FW_NORMAL, kWhite);
  }
  return c;
}

// Reads an icon file back: the colour DIB and the mask become bitmaps, and
// DrawIcon puts them on the minimized window's ground.
std::unique_ptr<Canvas> MockUp::Minimized(int frame) {
  auto c = std::make_unique<Canvas>(36, 36, RGB(1, 0, 0));
  std::ifstream in(dir_ + "/" + std::to_string(frame) + ".ico", std::ios::binary);
  std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 22 bytes of file header and directory entry, then the 40-byte bitmap header, must be there
  // before the fields below can be read.
  if (file.size() < 22 + 40) throw std::runtime_error("icon file missing or short");
  auto get32 = [&](size_t at) {
    return static_cast<uint32_t>(file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (file[at + 3] << 24));
  };
  const size_t at = get32(18);
  const int w = file[6], h = file[7];
  std::vector<BYTE> dib(file.begin() + at, file.end());
  uint32_t height = h;
  // The header in the file gives twice the height, to count the mask rows. Setting it back to h
  // makes the DIB describe the colour rows alone.
  std::memcpy(&dib[8], &height, 4);
  // For 32 x 32 this is 40 + 64 + 512 = 616 bytes; the mask starts right after them.
  const size_t colourBytes = 40 + 16 * 4 + ((w * 4 + 31) / 32) * 4 * h;
  HBITMAP colour = rt::LoadPackedDib(dib.data(), colourBytes);
  // The mask rows, bottom-up and 32-bit padded in the file, top-first and
  // 16-bit padded for CreateBitmap.
  const size_t fileRow = ((w + 31) / 32) * 4, bitmapRow = ((w + 15) / 16) * 2;
  // At 32 pixels both kinds of row take 4 bytes, but at 48 the file has 8 and CreateBitmap wants
  // 6. Copying bitmapRow bytes drops the extra padding, and reading from row h - 1 - y turns the
  // mask the right way up.
  std::vector<BYTE> mask(bitmapRow * h);
  for (int y = 0; y < h; ++y)
    std::memcpy(&mask[y * bitmapRow], &dib[colourBytes + (h - 1 - y) * fileRow], bitmapRow);
  HBITMAP maskBitmap = CreateBitmap(w, h, 1, 1, mask.data());
  if (!colour || !maskBitmap) throw std::runtime_error("icon image unreadable");
  HICON icon = rt::CreateIconFromImages(colour, maskBitmap);
  DrawIcon(c->dc(), 2, 2, icon);
  DestroyIcon(icon);
  DeleteObject(colour);
  DeleteObject(maskBitmap);
  return c;
}

}  // namespace art
