// The panel's own drawing on the real main window: the track grid in its
// four pictures, the mode lamps, the play indicator, the two text lines cut
// at the band's end, the error picture's flashes and the track-entry
// picture, and what the small layout leaves out.
#include <gtest/gtest.h>

#include "PlayerRun.h"
#include "player/PlayerModule.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/ModeSwitch.h"

namespace {

using diskorax::PlayerWindow;
using player_test::CountPixels;
using player_test::ShowsPicture;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLit = RGB(0, 255, 255);
constexpr COLORREF kUnlit = RGB(128, 128, 128);

enum class Cell { kBright, kDark, kBlack };

class PanelDrawingTest : public player_test::PlayerRun {
 protected:
  void SetUp() override {
    PlayerRun::SetUp();
    Start();
    ASSERT_NE(H(), 0);
  }
  int Cy() const { return CY(); }
  POINT CellAt(int track) const {
    return POINT{202 + 18 * ((track - 1) % 5), Cy() + 22 + 14 * ((track - 1) / 5)};
  }
  ::testing::AssertionResult CellIs(int track, Cell want) const {
    POINT p = CellAt(track);
    int sx = p.x - 202, sy = p.y - Cy() - 22;
    bool ok = want == Cell::kBright ? ShowsPicture(H(), p.x, p.y, "BMP_TITLE_BRIGHT", sx, sy, 12, 10)
              : want == Cell::kDark ? ShowsPicture(H(), p.x, p.y, "BMP_TITLE_DARK", sx, sy, 12, 10)
                                    : CountPixels(H(), RECT{p.x, p.y, p.x + 12, p.y + 10}, kBlack) == 120;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cell " << track << " is not "
                                         << (want == Cell::kBright ? "bright" : want == Cell::kDark ? "dark" : "black");
  }
  // Every cell of the grid as `want` says for its track.
  void ExpectGrid(const std::function<Cell(int)>& want) const {
    for (int k = 1; k <= 25; ++k) EXPECT_TRUE(CellIs(k, want(k)));
  }
  void SetOrder(std::initializer_list<int16_t> tracks) {
    W().order.fill(0);
    int i = 1;
    for (int16_t t : tracks) W().order[i++] = t;
    W().orderCount = static_cast<int16_t>(tracks.size());
  }
};

TEST_F(PanelDrawingTest, TheTitleGridShowsThePlayedTracksDarkAndTheRestOfTheDiscBright) {
  struct Case {
    int trackCount, last;
    bool bright;
  };
  const Case cases[] = {{7, 7, true}, {12, 4, false}, {12, 0, false}, {20, 25, false}, {3, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.trackCount) + " tracks, " + std::to_string(c.last) + (c.bright ? " bright" : " dark"));
    W().trackCount = static_cast<int16_t>(c.trackCount);
    W().DrawTitleGrid(c.last, c.bright);
    Cell first = c.bright ? Cell::kBright : Cell::kDark, rest = c.bright ? Cell::kDark : Cell::kBright;
    ExpectGrid([&](int k) { return k <= c.last ? first : k <= c.trackCount ? rest : Cell::kBlack; });
  }
  // A disc of 30 tracks counts as 25 once the grid is drawn.
  W().trackCount = 30;
  W().DrawTitleGrid(30, true);
  EXPECT_EQ(W().trackCount, 25);
  ExpectGrid([](int) { return Cell::kBright; });
}

TEST_F(PanelDrawingTest, TheShuffleGridDarkensThePlayedEntriesAndBlacksOutTheCellsBeyondTheDisc) {
  W().trackCount = 10;
  SetOrder({4, 9, 2, 7, 1, 10, 3, 6, 5, 8});
  W().orderPosition = 3;
  W().DrawShuffleGrid();
  ExpectGrid([](int k) { return k == 4 || k == 9 || k == 2 ? Cell::kDark : k <= 10 ? Cell::kBright : Cell::kBlack; });
}

TEST_F(PanelDrawingTest, TheProgramGridKeepsTheProgrammedTracksBrightUntilPlayed) {
  W().trackCount = 12;
  SetOrder({5, 2, 9});
  W().orderPosition = 2;   // playing the second entry
  W().DrawProgramGrid();
  ExpectGrid([](int k) { return k == 2 || k == 9 ? Cell::kBright : k <= 12 ? Cell::kDark : Cell::kBlack; });
  // Stopped with a fresh program, nothing played yet: all programmed tracks bright.
  W().orderPosition = 0;
  W().DrawProgramGrid();
  ExpectGrid([](int k) { return k == 5 || k == 2 || k == 9 ? Cell::kBright : k <= 12 ? Cell::kDark : Cell::kBlack; });
}

TEST_F(PanelDrawingTest, OneCellAndTheBlinkingCell) {
  W().trackCount = 12;
  W().DrawTitleGrid(12, true);
  W().DrawGridCell(7, false);
  EXPECT_TRUE(CellIs(7, Cell::kDark));
  EXPECT_TRUE(CellIs(6, Cell::kBright));
  W().DrawGridCell(0, false);    // no cell: nothing drawn
  W().DrawGridCell(26, false);
  ExpectGrid([](int k) { return k == 7 ? Cell::kDark : k <= 12 ? Cell::kBright : Cell::kBlack; });
  W().currentTrack = 12;
  W().BlinkCurrentCell(false);
  EXPECT_TRUE(CellIs(12, Cell::kDark));
  W().BlinkCurrentCell(true);
  EXPECT_TRUE(CellIs(12, Cell::kBright));
  W().currentTrack = 30;   // above the grid: left alone
  W().BlinkCurrentCell(false);
  EXPECT_TRUE(CellIs(12, Cell::kBright));
}

TEST_F(PanelDrawingTest, TheLampsFollowTheSwitchAndTheRepeatOption) {
  struct Case {
    int position;
    WORD options;
    bool shuffle, program, repeat;
  };
  const Case cases[] = {{1, 0, false, false, false},
                        {2, 0, true, false, false},
                        {3, 8, false, true, true},
                        {1, 8 | 4 | 1, false, false, true}};
  const int cy = Cy();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " / " + std::to_string(c.options));
    W().modeSwitch->SetPosition(c.position);
    W().options = c.options;
    W().playMode = 0;   // the lamps follow the switch, not the play mode
    W().DrawModeIndicators();
    EXPECT_TRUE(ShowsPicture(H(), 89, cy + 74, "BMP_SHUFFLE", 0, c.shuffle ? 0 : 7, 28, 7));
    EXPECT_TRUE(ShowsPicture(H(), 89, cy + 84, "BMP_PROGRAM", 0, c.program ? 0 : 9, 44, 9));
    EXPECT_TRUE(ShowsPicture(H(), 154, cy + 84, "BMP_REPEAT", 0, c.repeat ? 0 : 9, 29, 9));
  }
}

TEST_F(PanelDrawingTest, ThePlayIndicatorLightsTheDotsAndTheSymbolOfTheState) {
  struct Case {
    DWORD mode;
    COLORREF dots;
    bool triangle, bars;
  };
  const Case cases[] = {{MCI_MODE_STOP, kUnlit, false, false},
                        {MCI_MODE_PLAY, kLit, true, false},
                        {MCI_MODE_PAUSE, kLit, false, true},
                        {MCI_MODE_OPEN, kUnlit, false, false}};
  const int cy = Cy();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    W().deviceMode = c.mode;
    W().DrawPlayIndicator();
    // The dots: the inside of each rectangle (its outline is the black pen).
    EXPECT_EQ(rt::testing::ClientPixel(H(), 107, cy + 43), c.dots);
    EXPECT_EQ(rt::testing::ClientPixel(H(), 166, cy + 32), c.dots);
    // Inside the triangle (37, 73) (37, 92) (56, 82) and inside both bars.
    EXPECT_EQ(rt::testing::ClientPixel(H(), 44, cy + 82) == kLit, c.triangle);
    EXPECT_EQ(rt::testing::ClientPixel(H(), 65, cy + 82) == kLit, c.bars);
    EXPECT_EQ(rt::testing::ClientPixel(H(), 73, cy + 82) == kLit, c.bars);
    if (!c.triangle) {
      EXPECT_TRUE(ShowsPicture(H(), 38, cy + 74, "BMP_PLAYICON", 0, 0, 17, 17));
    }
    if (!c.bars) {
      EXPECT_TRUE(ShowsPicture(H(), 64, cy + 74, "BMP_PAUSEICON", 0, 0, 12, 17));
    }
  }
  W().deviceMode = MCI_MODE_STOP;
}

// The rightmost column with the text colour in rows of a band.
int RightmostLit(HWND h, int top, int bottom) {
  for (int x = 424; x >= 0; --x)
    for (int y = top; y < bottom; ++y)
      if (rt::testing::ClientPixel(h, x, y) == kLit) return x;
  return -1;
}

TEST_F(PanelDrawingTest, TheTextLinesAreCutAtTheEndOfTheirBands) {
  const int cy = Cy();
  // Em dashes join into one line, so the cut shows to the pixel.
  const std::string wide(60, '\x97');
  std::snprintf(W().discInfo.performer, sizeof W().discInfo.performer, "%s", "Interpret");
  std::snprintf(W().discInfo.title, sizeof W().discInfo.title, "%s", wide.substr(0, 40).c_str());
  W().DrawDiscLine(0, false);
  EXPECT_EQ(RightmostLit(H(), cy + 105, cy + 120), 291);   // the disc line's region ends at 292
  W().trackTitles = {diskorax::TrackEntry{wide, std::string("Interpret")}};
  W().currentTrack = 1;
  W().DrawTrackLine(0, false);
  EXPECT_EQ(RightmostLit(H(), cy + 121, cy + 138), 290);   // the track line's at 291
  // Beyond the cut the panel picture is untouched.
  EXPECT_TRUE(ShowsPicture(H(), 292, cy + 106, "BMP_BACKFRAME", 292, 101, 8, 30));

  // Clearing leaves the black bands (the disc line's last column, beyond
  // its band, keeps what the text put there until the panel is erased).
  W().DrawDiscLine(0, true);
  W().DrawTrackLine(0, true);
  EXPECT_EQ(CountPixels(H(), RECT{14, cy + 105, 291, cy + 138}, kBlack), 277 * 33);

  // A track without an entry in the list: the line stays empty.
  W().currentTrack = 5;
  W().DrawTrackLine(0, false);
  EXPECT_EQ(RightmostLit(H(), cy + 121, cy + 138), -1);
}

TEST_F(PanelDrawingTest, TheTextLineIsPerformerDashTitleOrTheTitleAlone) {
  const int cy = Cy();
  // The same title drawn with a performer reaches further right.
  W().currentTrack = 1;
  W().trackTitles = {diskorax::TrackEntry{"Abc", std::nullopt}};
  W().DrawTrackLine(0, false);
  int alone = RightmostLit(H(), cy + 121, cy + 138);
  W().trackTitles = {diskorax::TrackEntry{"Abc", std::string("")}};
  W().DrawTrackLine(0, false);
  EXPECT_EQ(RightmostLit(H(), cy + 121, cy + 138), alone);   // an empty performer is none
  W().trackTitles = {diskorax::TrackEntry{"Abc", std::string("Xy")}};
  W().DrawTrackLine(0, false);
  EXPECT_GT(RightmostLit(H(), cy + 121, cy + 138), alone + 10);
  EXPECT_GT(alone, 14);
}

TEST_F(PanelDrawingTest, TheErrorPictureFlashesThreeTimesAfterOneBeep) {
  const int cy = Cy();
  const RECT spot{156, cy + 38, 188, cy + 46};
  auto shown = [&] { return ShowsPicture(H(), 156, cy + 38, "BMP_ERROR", 0, 0, 31, 7); };
  auto blank = [&] { return CountPixels(H(), spot, kBlack) == 32 * 8; };
  int beeps = rt::testing::BeepCount();
  W().ShowError();
  EXPECT_EQ(rt::testing::BeepCount() - beeps, 1);
  EXPECT_TRUE(shown());
  EXPECT_EQ(diskorax::Module().errorBlink, 2);
  // Each poll moves it on: blank, shown, blank, shown, blank and done.
  const bool expected[] = {false, true, false, true, false};
  for (bool on : expected) {
    rt::testing::Advance(500);
    EXPECT_EQ(shown(), on);
    EXPECT_EQ(blank(), !on);
  }
  EXPECT_EQ(diskorax::Module().errorBlink, 0);
  rt::testing::Advance(1000);
  EXPECT_TRUE(blank());
  EXPECT_EQ(rt::testing::BeepCount() - beeps, 1);

  // Three errors in quick succession: one beep, a shorter sequence.
  W().ShowError();
  W().ShowError();
  W().ShowError();
  EXPECT_EQ(rt::testing::BeepCount() - beeps, 2);
  EXPECT_EQ(diskorax::Module().errorBlink, 4);
  int ticks = 0;
  while (diskorax::Module().errorBlink != 0 && ticks < 10) {
    rt::testing::Advance(500);
    ++ticks;
  }
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(blank());
}

TEST_F(PanelDrawingTest, TheSmallLayoutDrawsOnlyTheIndicatorsItShows) {
  const int cy = Cy();
  SendMessage(H(), WM_USER + 3, 0, 0);
  rt::testing::PumpUntilIdle();
  ASSERT_EQ(W().panelMode, PlayerWindow::kSmallPanel);
  auto before = player_test::ClientPixels(H(), RECT{0, 0, 185, cy + 80});

  // The grid, the lamps, the lines and the error draw nothing; the error does not beep.
  int beeps = rt::testing::BeepCount();
  W().DrawTitleGrid(3, true);
  W().DrawGridCell(1, true);
  W().DrawShuffleGrid();
  W().DrawProgramGrid();
  W().BlinkCurrentCell(true);
  W().DrawModeIndicators();
  W().DrawDiscLine(0, false);
  W().DrawTrackLine(0, true);
  W().ShowError();
  EXPECT_EQ(rt::testing::BeepCount(), beeps);
  EXPECT_EQ(diskorax::Module().errorBlink, 0);
  EXPECT_EQ(player_test::ClientPixels(H(), RECT{0, 0, 185, cy + 80}), before);

  // The dots sit at the small layout's places.
  W().deviceMode = MCI_MODE_PAUSE;
  W().DrawPlayIndicator();
  EXPECT_EQ(rt::testing::ClientPixel(H(), 94, cy + 38), kLit);
  EXPECT_EQ(rt::testing::ClientPixel(H(), 156, cy + 27), kLit);
  W().deviceMode = MCI_MODE_STOP;
  W().DrawPlayIndicator();
  EXPECT_EQ(rt::testing::ClientPixel(H(), 94, cy + 38), kUnlit);

  // The track-entry picture shows in the small layout too, in its corner.
  W().DrawEntryIndicator(true);
  EXPECT_TRUE(ShowsPicture(H(), 154, cy + 74, "BMP_TITEL", 0, 0, 25, 6));
  W().DrawEntryIndicator(false);
  EXPECT_EQ(CountPixels(H(), RECT{154, cy + 74, 185, cy + 80}, kBlack), 31 * 6);
}

TEST_F(PanelDrawingTest, TheTrackEntryPictureInTheFullLayout) {
  const int cy = Cy();
  W().DrawEntryIndicator(true);
  EXPECT_TRUE(ShowsPicture(H(), 154, cy + 74, "BMP_TITEL", 0, 0, 25, 7));
  W().DrawEntryIndicator(false);
  EXPECT_EQ(CountPixels(H(), RECT{154, cy + 74, 188, cy + 82}, kBlack), 34 * 8);
}

}  // namespace

namespace {

class PanelPaintTest : public PanelDrawingTest {
 protected:
  void Repaint() {
    RedrawWindow(H(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    rt::testing::PumpUntilIdle();
  }
};

TEST_F(PanelPaintTest, APaintShowsWhatTheDriveDoes) {
  const int cy = Cy();
  // Door open: all 25 cells dark.
  W().deviceMode = MCI_MODE_OPEN;
  Repaint();
  ExpectGrid([](int) { return Cell::kDark; });

  // Playing: the position and the track's length come from the drive, the
  // played tracks are dark and the track line is drawn.
  W().deviceMode = MCI_MODE_STOP;
  W().options = 0;
  W().StartPlayback(0);
  rt::testing::Advance(3200);
  W().currentTrack = 3;   // a stale idea of the track: the paint asks the drive
  Repaint();
  EXPECT_EQ(W().currentTrack, 1);
  EXPECT_EQ(W().trackCount, 3);
  EXPECT_EQ(W().minuteDisplay->Text(), "/0");
  EXPECT_EQ(W().secondDisplay->Text(), "03");
  EXPECT_EQ(W().lengthMinuteDisplay->Text(), "/4");   // track 1 is 4:10
  EXPECT_EQ(W().lengthSecondDisplay->Text(), "10");
  ExpectGrid([](int k) { return k == 1 ? Cell::kDark : k <= 3 ? Cell::kBright : Cell::kBlack; });
  EXPECT_GT(CountPixels(H(), RECT{14, cy + 121, 291, cy + 138}, kLit), 20);   // "Titel 1"
  EXPECT_EQ(rt::testing::ClientPixel(H(), 107, cy + 43), kLit);

  // Paused: the grid and the track line are not drawn again; an erased
  // panel shows its picture there until the poll blinks the current cell.
  W().device->Pause();
  W().deviceMode = MCI_MODE_PAUSE;
  Repaint();
  EXPECT_TRUE(ShowsPicture(H(), 202, cy + 22, "BMP_BACKFRAME", 202, 17, 83, 64));
  EXPECT_EQ(CountPixels(H(), RECT{14, cy + 121, 291, cy + 138}, kLit), 0);
  EXPECT_EQ(rt::testing::ClientPixel(H(), 107, cy + 43), kLit);   // still a disc in play
  rt::testing::Advance(500);
  EXPECT_TRUE(CellIs(1, diskorax::Module().blinkPhase ? Cell::kBright : Cell::kDark));
}

TEST_F(PanelPaintTest, InDatabaseModeThePaintNamesTheModeInTheCaption) {
  W().panelMode = PlayerWindow::kDatabasePanel;
  Repaint();
  char caption[64];
  GetWindowText(H(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Diskora - Datenbank");
  W().panelMode = PlayerWindow::kFullPanel;
}

}  // namespace
