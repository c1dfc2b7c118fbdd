// The paint model on the headless screen: update regions, erase before paint,
// children, scrolling, frames and captions, and pictures written to PNG files.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "window_test_support.h"

using namespace wmtest;
using rt::testing::ClientPixel;
using rt::testing::ScreenPixel;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The fixture adds nothing to WindowTest. A typical test creates windows, sets their PaintColor,
// pumps until idle so the first paints are over, then makes one change and checks pixels, update
// rectangles or the message log. Pumping first matters: a leftover first paint would mix with the
// one under test.
class PaintTest : public WindowTest {};

TEST_F(PaintTest, EraseComesBeforePaintAndOnlyWhenAskedFor) {
  HWND w = Popup(10, 10, 100, 80);
  rt::testing::PumpUntilIdle();
  std::vector<std::string> events;
  // The start value of -1 counts as true, so the EXPECT_FALSE below also fails if the paint
  // handler never ran and left the variable alone.
  BOOL fErase = -1;
  Handlers()[{w, WM_ERASEBKGND}] = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    events.push_back("erase");
    return DefWindowProc(h, m, wp, lp);
  };
  Handlers()[{w, WM_PAINT}] = [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    events.push_back("paint");
    PAINTSTRUCT ps;
    // BeginPaint sends WM_ERASEBKGND from inside the call, which is why "erase" lands between
    // "paint" and "begun".
    HDC dc = BeginPaint(h, &ps);
    events.push_back("begun");
    fErase = ps.fErase;
    RECT r{0, 0, 20, 20};
    HBRUSH b = CreateSolidBrush(kRed);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  };
  InvalidateRect(w, nullptr, TRUE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"paint", "erase", "begun"}));
  // DefWindowProc did the erase and reported it as done, so nothing is left for the painter.
  EXPECT_FALSE(fErase);
  EXPECT_EQ(ClientPixel(w, 5, 5), kRed);     // painted after the erase
  EXPECT_EQ(ClientPixel(w, 50, 50), kWhite); // the class brush erased the rest

  events.clear();
  // With FALSE the region is marked for painting but not for erasing, so BeginPaint must not send
  // WM_ERASEBKGND.
  InvalidateRect(w, nullptr, FALSE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"paint", "begun"}));

  // An erase handler that leaves the work to the painter says so in fErase.
  Handlers()[{w, WM_ERASEBKGND}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  // fErase holds FALSE from the previous paint, so a TRUE afterwards can only come from this
  // round. The paint handler set above is still in place.
  InvalidateRect(w, nullptr, TRUE);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(fErase);
}

TEST_F(PaintTest, PaintingIsClippedToTheUpdateRegion) {
  HWND w = Popup(0, 0, 100, 100);
  PaintColor()[w] = kBlue;
  rt::testing::PumpUntilIdle();
  ASSERT_EQ(ClientPixel(w, 50, 50), kBlue);
  // Changing the colour invalidates nothing by itself. Pixels outside the update region therefore
  // stay blue and show where the clipping took effect.
  PaintColor()[w] = kRed;
  // Right and bottom are exclusive: the rectangle covers x 10 to 29 and y 10 to 19. So (29,19) is
  // its last pixel and turns red, while (30,19) is just outside and stays blue.
  RECT part{10, 10, 30, 20};
  InvalidateRect(w, &part, FALSE);
  RECT upd;
  // The last argument is FALSE so that asking for the rectangle does not itself trigger an erase.
  EXPECT_TRUE(GetUpdateRect(w, &upd, FALSE));
  EXPECT_TRUE(EqualRect(&upd, &part));
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ClientPixel(w, 10, 10), kRed);
  EXPECT_EQ(ClientPixel(w, 29, 19), kRed);
  EXPECT_EQ(ClientPixel(w, 30, 19), kBlue);
  EXPECT_EQ(ClientPixel(w, 50, 50), kBlue);
  // Painting has used up the update region, so the window has nothing left to report.
  EXPECT_FALSE(GetUpdateRect(w, &upd, FALSE));

  // Validated areas are not painted.
  InvalidateRect(w, nullptr, FALSE);
  // A null rectangle validates the whole client area. It has to come before the pump, because
  // WM_PAINT is produced from whatever region is left when the loop looks for work.
  ValidateRect(w, nullptr);
  Log().clear();
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(Messages(w, {WM_PAINT}).empty());
}

TEST_F(PaintTest, ParentWithoutClipChildrenRepaintsItsChildrenAfterItself) {
  HWND p = Popup(0, 0, 200, 100);
  HWND c = Child(p, 1, 20, 20, 40, 30);
  PaintColor()[p] = kRed;
  PaintColor()[c] = kBlue;
  rt::testing::PumpUntilIdle();
  Log().clear();
  // Only the parent is invalidated. The child covers x 20 to 59 and y 20 to 49, so the parent's
  // fill goes over it and the child has to paint again afterwards to make (25,25) blue.
  InvalidateRect(p, nullptr, TRUE);
  rt::testing::PumpUntilIdle();
  std::vector<HWND> painted;
  for (const Logged& l : Entries(WM_PAINT)) painted.push_back(l.hwnd);
  EXPECT_EQ(painted, (std::vector<HWND>{p, c}));
  EXPECT_EQ(ClientPixel(p, 25, 25), kBlue);   // the child painted over its parent
  EXPECT_EQ(ClientPixel(p, 5, 5), kRed);

  // Invalidating only a corner of the parent away from the child leaves it alone.
  Log().clear();
  // This rectangle starts at x 150 and y 60, past the child's right edge at 60 and its bottom edge
  // at 50, so the two do not meet.
  RECT corner{150, 60, 200, 100};
  InvalidateRect(p, &corner, TRUE);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(Messages(c, {WM_PAINT}).empty());
}

TEST_F(PaintTest, ClipChildrenKeepsTheParentOffItsChildren) {
  HWND p = Popup(0, 0, 200, 100, WS_VISIBLE | WS_CLIPCHILDREN);
  HWND c = Child(p, 1, 20, 20, 40, 30);
  PaintColor()[p] = kRed;
  PaintColor()[c] = kBlue;
  rt::testing::PumpUntilIdle();
  Log().clear();
  // The same call as in the test without WS_CLIPCHILDREN, but here the child's area is cut out of
  // the parent's drawing. Its pixels survive, so it needs no WM_PAINT of its own.
  InvalidateRect(p, nullptr, TRUE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(Messages(p, {WM_PAINT}).size(), 1u);
  EXPECT_TRUE(Messages(c, {WM_PAINT}).empty());
  EXPECT_EQ(ClientPixel(p, 25, 25), kBlue);
  // GetDC drawing of the parent is clipped the same way, and shows at once.
  HDC dc = GetDC(p);
  FillClient(p, dc, kGreen);
  ReleaseDC(p, dc);
  // No pump runs between the fill and this check, so the drawing must reach the screen without the
  // message loop. The popup sits at 0,0, which makes screen and client coordinates agree.
  EXPECT_EQ(ScreenPixel(5, 5), kGreen);
  EXPECT_EQ(ScreenPixel(25, 25), kBlue);
}

TEST_F(PaintTest, SiblingsClipOnlyWithClipSiblings) {
  HWND p = Popup(0, 0, 200, 100);
  // The child created first is higher in the z-order. It covers 0 to 59 and `low` covers 40 to 99
  // in both directions, so (50,50) lies in both and (70,70) in `low` alone.
  HWND top = Child(p, 1, 0, 0, 60, 60, WS_VISIBLE);
  HWND low = Child(p, 2, 40, 40, 60, 60, WS_VISIBLE | WS_CLIPSIBLINGS);
  PaintColor()[top] = kBlue;
  PaintColor()[low] = kRed;
  rt::testing::PumpUntilIdle();
  // `low` is below `top` and clips against it: the overlap stays blue.
  EXPECT_EQ(ClientPixel(p, 50, 50), kBlue);
  EXPECT_EQ(ClientPixel(p, 70, 70), kRed);
  // Repainting `low` alone is the harder case: `top` gets no paint that could cover up a stray red
  // fill in the overlap.
  InvalidateRect(low, nullptr, TRUE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ClientPixel(p, 50, 50), kBlue);
}

TEST_F(PaintTest, MovingOrHidingAChildRepaintsWhatItUncovers) {
  HWND p = Popup(0, 0, 200, 100);
  HWND c = Child(p, 1, 10, 10, 30, 30);
  PaintColor()[p] = kRed;
  PaintColor()[c] = kBlue;
  rt::testing::PumpUntilIdle();
  // The child leaves x 10 to 39 and lands on 100 to 129, so (15,15) is uncovered parent and
  // (105,15) is the child's new place.
  MoveWindow(c, 100, 10, 30, 30, TRUE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ClientPixel(p, 15, 15), kRed);
  EXPECT_EQ(ClientPixel(p, 105, 15), kBlue);
  ShowWindow(c, SW_HIDE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ClientPixel(p, 105, 15), kRed);
}

TEST_F(PaintTest, ResizeRepaintsAllOnlyWithRedrawClassStyles) {
  RegisterRecorder("RecRedraw", CS_HREDRAW | CS_VREDRAW, static_cast<HBRUSH>(COLOR_WINDOW + 1));
  HWND plain = Popup(0, 0, 100, 50);
  HWND redraw = Popup(0, 100, 100, 50, WS_VISIBLE, "RecRedraw");
  rt::testing::PumpUntilIdle();
  for (HWND w : {plain, redraw}) {
    // Only the width changes, from 100 to 120, and SWP_NOMOVE makes the two zeros for the position
    // count for nothing. The update rectangle is read before any pump, since painting would empty
    // it.
    SetWindowPos(w, 0, 0, 0, 120, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT upd;
    GetUpdateRect(w, &upd, FALSE);
    // The redraw class invalidates the whole client area, from 0 to 120. The plain class keeps its
    // old pixels and invalidates just x 100 to 119.
    if (w == redraw) EXPECT_EQ(upd.left, 0);
    else EXPECT_EQ(upd.left, 100);   // only the new strip
    EXPECT_EQ(upd.right, 120);
  }
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesTheGap) {
  HWND w = Popup(0, 0, 100, 100, WS_VISIBLE, "RecBare");
  rt::testing::PumpUntilIdle();
  HDC dc = GetDC(w);
  // Ten bands, 10 pixels high, carry their own top row as the blue value, so a pixel's colour
  // tells which row it came from.
  for (int y = 0; y < 100; y += 10) {
    RECT band{0, y, 100, y + 10};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, static_cast<BYTE>(y)));
    FillRect(dc, &band, b);
    DeleteObject(b);
  }
  ReleaseDC(w, dc);
  // A negative amount scrolls up. Row 10 moves to row 0 and brings blue 10. Row 95 moves to row 85
  // and brings blue 90, the value of the band starting at 90. Rows 90 to 99 get no new pixels and
  // become the update region.
  ScrollWindow(w, 0, -10, nullptr, nullptr);
  EXPECT_EQ(ClientPixel(w, 50, 0), RGB(0, 0, 10));
  EXPECT_EQ(ClientPixel(w, 50, 85), RGB(0, 0, 90));
  RECT upd;
  ASSERT_TRUE(GetUpdateRect(w, &upd, FALSE));
  EXPECT_EQ(upd.top, 90);
  EXPECT_EQ(upd.bottom, 100);
  EXPECT_EQ(upd.left, 0);
  EXPECT_EQ(upd.right, 100);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceParentThenChildren) {
  HWND p = Popup(0, 0, 100, 100);
  HWND c = Child(p, 1, 0, 0, 20, 20);
  PaintColor()[p] = kRed;
  PaintColor()[c] = kBlue;
  rt::testing::PumpUntilIdle();
  InvalidateRect(p, nullptr, TRUE);
  Log().clear();
  // The paint messages are delivered inside this call, so the log can be read right after it
  // without pumping.
  UpdateWindow(p);   // no loop runs
  std::vector<HWND> painted;
  for (const Logged& l : Entries(WM_PAINT)) painted.push_back(l.hwnd);
  EXPECT_EQ(painted, (std::vector<HWND>{p, c}));
}

TEST_F(PaintTest, APaintHandlerThatDoesNotValidateCannotStallTheLoop) {
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  // The handler never calls BeginPaint or ValidateRect, so the region stays invalid. If the queue
  // kept offering WM_PAINT for it, the pump would never go idle; the count of one below rules that
  // out.
  Handlers()[{w, WM_PAINT}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  InvalidateRect(w, nullptr, TRUE);
  Log().clear();
  EXPECT_TRUE(rt::testing::PumpUntilIdle(1000));
  EXPECT_EQ(Messages(w, {WM_PAINT}).size(), 1u);
}

TEST_F(PaintTest, RedrawWindowWithFrameAndUpdateNow) {
  HWND w = CreateWindow("Rec", "R", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 80, 0, 0, 1, nullptr);
  HWND c = Child(w, 1, 0, 0, 20, 20);
  rt::testing::PumpUntilIdle();
  Log().clear();
  // RDW_UPDATENOW paints before the call returns. WM_PAINT is logged first because the frame and
  // erase messages are sent while it is being handled.
  RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
  // Painted inside the call, frame first, and the child left alone.
  EXPECT_EQ(Messages(w, {WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}),
            (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));
  EXPECT_TRUE(Messages(c, {WM_PAINT}).empty());
  Log().clear();
  RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_ALLCHILDREN);
  // The first call marks both windows and this one takes the child out again before the loop runs,
  // so just the parent is left to paint.
  RedrawWindow(c, nullptr, 0, RDW_VALIDATE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(Messages(w, {WM_PAINT}).size(), 1u);
  EXPECT_TRUE(Messages(c, {WM_PAINT}).empty());
}

TEST_F(PaintTest, CaptionShowsActiveAndInactiveColoursAndItsTitle) {
  HWND w = CreateWindow("Rec", "Diskora", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 50, 50,
                        300, 120, 0, 0, 1, nullptr);
  rt::testing::PumpUntilIdle();
  RECT wr;
  GetWindowRect(w, &wr);
  EXPECT_EQ(ScreenPixel(wr.left, wr.top), RGB(0, 0, 0));   // the frame
  int barY = wr.top + 3;
  // A point of the bar between the system-menu box and the title.
  int barX = wr.left + GetSystemMetrics(SM_CXSIZE) + 4;
  EXPECT_EQ(ScreenPixel(barX, barY), GetSysColor(COLOR_ACTIVECAPTION));
  // The title is drawn in the caption text colour somewhere in the middle.
  int textPixels = 0;
  // The scan covers 100 columns and 16 rows of the bar and counts whatever is not caption colour.
  // It asks for more than 20 such pixels rather than an exact shape, so it does not depend on how
  // the glyphs look.
  for (int x = wr.left + 100; x < wr.left + 200; ++x)
    for (int y = wr.top + 2; y < wr.top + 18; ++y)
      if (ScreenPixel(x, y) != GetSysColor(COLOR_ACTIVECAPTION)) ++textPixels;
  EXPECT_GT(textPixels, 20);
  rt::SetApplicationActive(false);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ScreenPixel(barX, barY), GetSysColor(COLOR_INACTIVECAPTION));
  rt::SetApplicationActive(true);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ScreenPixel(barX, barY), GetSysColor(COLOR_ACTIVECAPTION));
  // The hit test knows the parts of the caption.
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 5, wr.top + 5)), HTSYSMENU);
  // The window has a minimize box but no maximize box, so the minimize box is the one at the right
  // end.
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(wr.right - 5, wr.top + 5)), HTMINBUTTON);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 150, wr.top + 5)), HTCAPTION);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 150, wr.top + 60)), HTCLIENT);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(wr.left, wr.top + 60)), HTBORDER);
}

TEST_F(PaintTest, TopmostWindowShowsOnTheScreen) {
  HWND a = Popup(0, 0, 100, 100);
  HWND b = Popup(50, 50, 100, 100);
  PaintColor()[a] = kRed;
  PaintColor()[b] = kBlue;
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ScreenPixel(60, 60), kBlue);
  // The windows overlap at 50 to 99 in both directions. Activating `a` raises it, so (60,60) turns
  // from blue to red, while (120,120) belongs to `b` alone.
  SetActiveWindow(a);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ScreenPixel(60, 60), kRed);
  EXPECT_EQ(ScreenPixel(120, 120), kBlue);
  EXPECT_EQ(ScreenPixel(500, 500), GetSysColor(COLOR_BACKGROUND));
}

// A context kept across a change of the window's place or size draws where
// the window is now, and only on it: a surface that shrank under it must not
// be written past its end.
TEST_F(PaintTest, AContextHeldAcrossAMoveOrResizeFollowsTheWindow) {
  HWND p = Popup(0, 0, 300, 200);
  HWND c = Child(p, 1, 10, 10, 50, 50);
  PaintColor()[p] = kWhite;
  rt::testing::PumpUntilIdle();
  HBRUSH red = CreateSolidBrush(kRed);
  HBRUSH blue = CreateSolidBrush(kBlue);

  HDC dc = GetDC(c);
  RECT all{0, 0, 50, 50};
  FillRect(dc, &all, red);
  EXPECT_EQ(ScreenPixel(15, 15), kRed);
  // FALSE asks for no repaint and nothing is pumped here, so the red left at the old place is not
  // cleaned up and can be checked below. The point (5,5) of the child is screen (15,15) before the
  // move and (105,105) after it.
  MoveWindow(c, 100, 100, 50, 50, FALSE);
  FillRect(dc, &all, blue);
  EXPECT_EQ(ScreenPixel(105, 105), kBlue);   // drawn at the new place
  EXPECT_EQ(ScreenPixel(15, 15), kRed);      // not at the old one
  ReleaseDC(c, dc);

  HDC top = GetDC(p);
  RECT big{0, 0, 300, 200};
  FillRect(top, &big, blue);
  MoveWindow(p, 0, 0, 40, 30, FALSE);
  // The fill still asks for 300 by 200 on a window that is now 40 by 30. It must be cut to the new
  // size: (5,5) is inside, while (45,5) is past the right edge and shows the desktop.
  FillRect(top, &big, red);
  EXPECT_EQ(ScreenPixel(5, 5), kRed);
  EXPECT_EQ(ScreenPixel(45, 5), GetSysColor(COLOR_BACKGROUND));
  MoveWindow(p, 0, 0, 300, 200, FALSE);
  FillRect(top, &big, blue);
  EXPECT_EQ(ScreenPixel(250, 150), kBlue);   // the grown window is drawn on whole
  ReleaseDC(p, top);
  DeleteObject(red);
  DeleteObject(blue);
}

// Painting frames, captions, backgrounds and icons over and over leaves no
// graphics object behind: a player repaints twice a second for hours.
TEST_F(PaintTest, RepaintingFramesCaptionsAndIconsLeavesNoObjectsBehind) {
  HWND w = CreateWindow("Rec", "Diskora", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 10,
                        10, 200, 100, 0, 0, 1, nullptr);
  HWND c = Child(w, 1, 5, 5, 40, 20);
  PaintColor()[c] = kBlue;
  rt::testing::PumpUntilIdle();
  // One round goes through the repaint causes in turn: a forced redraw with frame and children, a
  // change of activation, a new title, then minimize and restore.
  auto round = [&] {
    RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    rt::SetApplicationActive(false);
    rt::testing::PumpUntilIdle();
    rt::SetApplicationActive(true);
    SetWindowText(w, "Diskora - Titel 2");
    ShowWindow(w, SW_MINIMIZE);
    rt::testing::PumpUntilIdle();
    ShowWindow(w, SW_RESTORE);
    rt::testing::PumpUntilIdle();
  };
  round();   // caches fill on the first round
  // The baseline is taken after the warm-up round, so objects cached for reuse do not count as
  // leaks. One object lost per round would then show up as 20 too many.
  int before = rt::GdiObjectCount();
  for (int i = 0; i < 20; ++i) round();
  EXPECT_EQ(rt::GdiObjectCount(), before);
}

// Reads a PNG as packed RGB, three bytes per pixel with the top row first. Width and height are
// written only on success, while the buffer may already have been resized when the read fails.
bool ReadPng(const std::string& path, int* w, int* h, std::vector<BYTE>* rgb) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // The format is set after the begin call, which fills it in from the file, and before
  // PNG_IMAGE_SIZE, which computes the buffer size from it.
  img.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb->data(), 0, nullptr)) return false;
  *w = static_cast<int>(img.width);
  *h = static_cast<int>(img.height);
  return true;
}

TEST_F(PaintTest, WindowWrittenToPngShowsWhatWasDrawn) {
  HWND w = CreateWindow("Rec", "Bild", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 120, 80, 0, 0, 1, nullptr);
  PaintColor()[w] = kGreen;
  rt::testing::PumpUntilIdle();
  HDC dc = GetDC(w);
  // Client coordinates, covering x 30 to 39 and y 20 to 29. The picture also holds the frame and
  // caption, so the check below has to shift the point.
  RECT dot{30, 20, 40, 30};
  HBRUSH b = CreateSolidBrush(kRed);
  FillRect(dc, &dot, b);
  DeleteObject(b);
  ReleaseDC(w, dc);
  auto path = (std::filesystem::temp_directory_path() / "diskora_window_test.png").string();
  ASSERT_TRUE(rt::testing::WriteWindowPng(w, path));
  int pw = 0, ph = 0;
  std::vector<BYTE> rgb;
  ASSERT_TRUE(ReadPng(path, &pw, &ph, &rgb));
  EXPECT_EQ(pw, 120);
  EXPECT_EQ(ph, 80);
  auto at = [&](int x, int y) {
    // The pixel index is row times width plus column, times three bytes. At width 120, point (5,3)
    // is pixel 365 and starts at byte 1095.
    const BYTE* p = &rgb[(static_cast<size_t>(y) * pw + x) * 3];
    return RGB(p[0], p[1], p[2]);
  };
  int top = GetSystemMetrics(SM_CYCAPTION);
  EXPECT_EQ(at(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(at(1, top + 5), kGreen);
  // The 1 skips the left frame column, so image x 36 is client x 35, in the middle of the dot.
  EXPECT_EQ(at(1 + 35, top + 25), kRed);
  EXPECT_EQ(at(5, 3), GetSysColor(COLOR_ACTIVECAPTION));
  std::filesystem::remove(path);
}

TEST_F(PaintTest, ScreenshotDirectoryGetsEveryWindowOnRequest) {
  auto dir = std::filesystem::temp_directory_path() / "diskora_shots";
  // Pictures left from an earlier run would be counted below, so the directory starts out empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  setenv("DISKORA_SCREENSHOT_DIR", dir.string().c_str(), 1);
  HWND w = Popup(0, 0, 60, 40);
  PaintColor()[w] = kBlue;
  rt::testing::PumpUntilIdle();
  DestroyWindow(w);   // a last picture before the window goes
  // The variable belongs to the whole process, so it is removed before later tests run. It has to
  // stay set through DestroyWindow, which writes the last picture.
  unsetenv("DISKORA_SCREENSHOT_DIR");
  int pngs = 0;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".png") ++pngs;
  EXPECT_GE(pngs, 2);   // the window and the screen
  EXPECT_TRUE(std::filesystem::exists(dir / "screen.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
