// The main window from start to close: the settings file, the stored place,
// "/R", the drive's open errors, the panel with and without a disc, every
// control's place in both layouts, focus, minimize and restore.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PlayerRun.h"
#include "player/PlayerModule.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "player/controls/SystemMenuBox.h"
#include "player/controls/TrackButton.h"

namespace {

using diskorax::PlayerWindow;
using player_test::At;
using player_test::ReadSetting;
using player_test::SettingsPath;
using player_test::ShowsPicture;

// Sets one key of the player's settings file, which is created if it does not exist yet. Call it
// before Start(), because the window reads its settings while it is being constructed.
void WriteSetting(const char* key, const char* value) {
  WritePrivateProfileString("Settings", key, value, SettingsPath().c_str());
}

class PlayerWindowTest : public player_test::PlayerRun {};

TEST_F(PlayerWindowTest, FirstStartOpensMidScreenAndWritesTheSettingsAtClose) {
  ASSERT_FALSE(std::filesystem::exists(SettingsPath()));
  Start();
  ASSERT_TRUE(IsWindowVisible(H()));
  RECT r = WindowRect();
  EXPECT_EQ(r.right - r.left, 425);
  EXPECT_EQ(r.bottom - r.top, CY() + 180);
  // With no stored place the window is centred by whole-number division: on a screen 1024 wide the
  // left edge is (1024 - 425) / 2 = 299.
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 425) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - (CY() + 180)) / 2);
  // Running alone must not create the file. The rectangle above is taken before Close(), since
  // there is no window left to measure afterwards.
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
  Close();
  EXPECT_EQ(ReadSetting("Window"), std::to_string(r.left) + "," + std::to_string(r.top));
  EXPECT_EQ(ReadSetting("Sort"), "1");
  EXPECT_EQ(ReadSetting("Options"), "");   // written only by the options dialog
}

TEST_F(PlayerWindowTest, TheStoredPlaceMovesTheWindowKeepingItsSize) {
  struct Case {
    const char* value;
    bool moves;
    int x, y;
  };
  // A comma is what makes the value count: "300" and "" leave the window centred. Each half is
  // then taken as a whole number, with leading blanks allowed and anything else turned into 0, so
  // "abc,50" gives 0,50 and "7x" gives 0 rather than 7. Negative places are accepted.
  const Case cases[] = {{"100,50", true, 100, 50}, {" 100, 50", true, 100, 50}, {"abc,50", true, 0, 50},
                        {"-20,7x", true, -20, 0},  {"300", false, 0, 0},        {"", false, 0, 0}};
  for (const Case& c : cases) {
    // Close() writes the settings, so each case starts by dropping what the previous one left
    // behind.
    std::filesystem::remove(SettingsPath());
    WriteSetting("Window", c.value);
    Start();
    RECT r = WindowRect();
    int x = c.moves ? c.x : (GetSystemMetrics(SM_CXSCREEN) - 425) / 2;
    int y = c.moves ? c.y : (GetSystemMetrics(SM_CYSCREEN) - (CY() + 180)) / 2;
    EXPECT_EQ(r.left, x) << c.value;
    EXPECT_EQ(r.top, y) << c.value;
    EXPECT_EQ(r.right - r.left, 425) << c.value;
    EXPECT_EQ(r.bottom - r.top, CY() + 180) << c.value;
    Close();
  }
}

TEST_F(PlayerWindowTest, SettingsAreReadAtConstructionAndSortIsWrittenBack) {
  WriteSetting("Options", "9");
  WriteSetting("Mixer", "alsamixer -c 0");
  WriteSetting("Sort", "3");
  Start();
  EXPECT_EQ(W().options, 9);
  EXPECT_STREQ(W().mixerCommand, "alsamixer -c 0");
  EXPECT_EQ(W().sortOrder, 3);
  // Changed only in memory, so finding "4" in the file afterwards proves that Close() writes the
  // current order and not the one that was read.
  W().sortOrder = 4;
  Close();
  EXPECT_EQ(ReadSetting("Sort"), "4");
  EXPECT_EQ(ReadSetting("Options"), "9");
  EXPECT_EQ(ReadSetting("Mixer"), "alsamixer -c 0");
}

// ---- The close query and a disc that is playing ----

// The drive's own mode and the player's idea of it, just after the close query.
DWORD g_driveModeAtClose = 0, g_playerModeAtClose = 0;

// Samples both modes at the end of the close query, while the device can still be asked. After
// Close() returns, the test has only these two globals to look at.
class ClosingWindow : public PlayerWindow {
 public:
  using PlayerWindow::PlayerWindow;
  bool CanClose() override {
    // The base query has to run first, because it is what stops the disc; sampling before it would
    // record the mode from before the close.
    bool yes = PlayerWindow::CanClose();
    g_driveModeAtClose = device ? device->GetMode() : 0;
    g_playerModeAtClose = deviceMode;
    return yes;
  }
};

class ClosingApp : public diskorax::PlayerApp {
 public:
  using PlayerApp::PlayerApp;
  // Puts the observing window in place of the ordinary one, while the rest of the program's start
  // stays the same.
  void InitMainWindow() override { SetMainWindow(new ClosingWindow(nullptr, "Diskora")); }
};

TEST_F(PlayerWindowTest, StopOnExitStopsAPlayingDiscButLeavesAPausedOne) {
  struct Case {
    const char* options;
    bool pause;
    DWORD driveAfter;
  };
  // The bit with value 4 decides. "13" is 8 + 4 + 1 and therefore contains it, while "0" does not.
  const Case cases[] = {
      {"4", false, MCI_MODE_STOP},    // playing, stop on exit: stopped
      {"4", true, MCI_MODE_PAUSE},    // paused: left paused
      {"0", false, MCI_MODE_PLAY},    // without the option the disc plays on
      {"13", false, MCI_MODE_STOP},   // other bits beside it change nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + (c.pause ? " paused" : " playing"));
    std::filesystem::remove(SettingsPath());
    WriteSetting("Options", c.options);
    // The drive outlives each run of the player and one case leaves it playing, so every case
    // resets it to the same disc.
    ASSERT_TRUE(rt::SimDriveControl::Reset(player_test::kThreeTracks));
    Start(std::make_unique<ClosingApp>("Diskora", rt::ProgramInstance(), SW_SHOWNORMAL));
    // Cleared after Start(), when the options have already been read, and before StartPlayback(),
    // so that starting the disc cannot minimize the window whatever the case's options say.
    W().options &= ~PlayerWindow::kMinimizeOnPlay;
    W().StartPlayback(0);
    ASSERT_EQ(W().device->GetMode(), static_cast<DWORD>(MCI_MODE_PLAY));
    if (c.pause) {
      ASSERT_EQ(W().device->Pause(), 0);
      // Pause() goes straight to the drive, past the player, so the player's own idea of the mode
      // has to be set by hand to match.
      W().deviceMode = MCI_MODE_PAUSE;
    }
    rt::testing::Advance(200);
    // Zero is none of the expected modes. A close query that never ran would fail the checks below
    // instead of passing on the previous case's values.
    g_driveModeAtClose = g_playerModeAtClose = 0;
    Close();
    EXPECT_EQ(g_driveModeAtClose, c.driveAfter);
    // The player's mode must follow the drive's: after a stop on exit both say stop, and neither
    // may lag behind.
    EXPECT_EQ(g_playerModeAtClose, c.driveAfter);
    EXPECT_FALSE(ReadSetting("Window").empty());
  }
}

// ---- "/R": the index rebuild comes before the drive is opened ----

std::vector<std::string> g_steps;

// Logs the attempt before the real open, so a failing open would be recorded too.
class LoggingDevice : public CdAudioDevice {
 public:
  using CdAudioDevice::CdAudioDevice;
  int16_t Open() override {
    g_steps.push_back("open");
    return CdAudioDevice::Open();
  }
};

// Both hooks append to the same list and then do the real work, so the list shows the order in
// which the window took the two steps.
class ObservedWindow : public PlayerWindow {
 public:
  using PlayerWindow::PlayerWindow;

 protected:
  std::unique_ptr<CdAudioDevice> MakeDevice() override { return std::make_unique<LoggingDevice>(Handle()); }
  void RebuildIndexes() override {
    g_steps.push_back("reindex");
    PlayerWindow::RebuildIndexes();
  }
};

class ObservedApp : public diskorax::PlayerApp {
 public:
  using PlayerApp::PlayerApp;
  void InitMainWindow() override { SetMainWindow(new ObservedWindow(nullptr, "Diskora")); }
};

TEST_F(PlayerWindowTest, SlashRRebuildsTheIndexesBeforeTheDriveOpens) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> steps;
  };
  // Only the first argument is looked at, in either case of the letter and only with its slash:
  // "R" alone does nothing, and neither does "/R" behind "/x".
  const Case cases[] = {{{"/R"}, {"reindex", "open"}},
                        {{"/r"}, {"reindex", "open"}},
                        {{"/x"}, {"open"}},
                        {{"R"}, {"open"}},
                        {{}, {"open"}},
                        {{"/x", "/R"}, {"open"}}};
  for (const Case& c : cases) {
    // The list is global, so steps from the previous case would otherwise stand in front of this
    // one's.
    g_steps.clear();
    Arguments(c.args);
    Start(std::make_unique<ObservedApp>("Diskora", rt::ProgramInstance(), SW_SHOWNORMAL));
    EXPECT_EQ(g_steps, c.steps) << (c.args.empty() ? "" : c.args[0]);
    Close();
  }
}

// ---- The drive cannot be opened ----

class OpenErrorTest : public player_test::PlayerRun {
 protected:
  // Starts the player, answers the message dialog with a click where the
  // dialog put the pointer, and lets the program end.
  void StartAndAnswer() {
    int beeps = rt::testing::BeepCount();
    // Looks at the main window on every message, so that even a brief appearance between two idle
    // moments is noticed.
    int filter = rt::AddMessageFilter([this](const MSG&) {
      HWND main = FindWindow("Diskora", nullptr);
      if (main && IsWindowVisible(main)) shownEver = true;
    });
    // Has to be in place before Start(), which does not get past the message dialog until
    // something answers it. The script returns false until the dialog exists, and the answered
    // flag keeps it from acting twice.
    player_test::IdleScript script([this] {
      HWND dialog = FindWindow(WC_DIALOG, nullptr);
      if (!dialog || answered) return false;
      answered = true;
      char text[512] = {};
      GetDlgItemText(dialog, 101, text, sizeof text);
      shownText = text;
      GetWindowText(dialog, text, sizeof text);
      caption = text;
      if (HWND main = FindWindow("Diskora", nullptr); main && IsWindowVisible(main)) shownEver = true;
      RECT ok, mainRect, d;
      GetWindowRect(GetDlgItem(dialog, 1), &ok);
      GetWindowRect(FindWindow("Diskora", nullptr), &mainRect);
      GetWindowRect(dialog, &d);
      // Horizontal distance between the two centres. Each half is rounded to a whole pixel, which
      // is why the test accepts a difference of 1.
      centredOverMain = (d.left + d.right) / 2 - (mainRect.left + mainRect.right) / 2;
      POINT p;
      GetCursorPos(&p);
      pointerOnOk = PtInRect(&ok, p) != 0;
      // Both events go to the pointer's own position and not to the button's centre, so the answer
      // depends on the dialog having moved the pointer onto its button.
      rt::testing::QueueMouse(1, p);
      rt::testing::QueueMouse(2, p);
      return true;
    });
    Start();
    // The filter holds a pointer to this fixture, so it must be removed before the fixture is
    // destroyed.
    rt::RemoveMessageFilter(filter);
    beepsAdded = rt::testing::BeepCount() - beeps;
  }

  bool answered = false;
  bool shownEver = false;
  bool pointerOnOk = false;
  // Starts far outside the accepted range, so the centring check fails if the script never
  // measured anything.
  int centredOverMain = 99;
  int beepsAdded = 0;
  std::string shownText, caption;
};

TEST_F(OpenErrorTest, NoDriverShowsMessageOneAndTheWindowClosesUnseen) {
  // A device path that does not exist makes the open fail. It has to be set before the player
  // starts.
  setenv("DISKORA_CDAUDIO", "/nonexistent/cdrom", 1);
  StartAndAnswer();
  EXPECT_TRUE(answered);
  EXPECT_EQ(shownText, player_test::Text(1));
  EXPECT_EQ(caption, "Diskora");
  EXPECT_TRUE(pointerOnOk);
  EXPECT_LE(std::abs(centredOverMain), 1);
  EXPECT_GE(beepsAdded, 1);
  EXPECT_FALSE(shownEver);
  // The window is kept unseen through the program's show command, which ends up as SW_HIDE.
  EXPECT_EQ(app_->CmdShow, SW_HIDE);
  EXPECT_TRUE(rt::testing::QuitSeen());
  EXPECT_EQ(H(), 0);
  // The close query ran all the same.
  EXPECT_FALSE(ReadSetting("Window").empty());
  EXPECT_EQ(ReadSetting("Sort"), "1");
}

TEST_F(OpenErrorTest, ADriveInUseShowsMessageThree) {
  // Holds the drive open for the player's whole run, so the player's own open is refused. It is
  // released only after the dialog has been answered.
  CdAudioDevice holder(0);
  ASSERT_EQ(holder.Open(), 0);
  StartAndAnswer();
  holder.Close();
  EXPECT_TRUE(answered);
  EXPECT_EQ(shownText, player_test::Text(3));
  EXPECT_FALSE(shownEver);
  EXPECT_TRUE(rt::testing::QuitSeen());
  EXPECT_FALSE(ReadSetting("Window").empty());
  EXPECT_EQ(ReadSetting("Sort"), "1");
}

// ---- The panel at start-up ----

bool ShowsDigits(diskorax::LcdDisplay* d, const char* font, const std::string& text) {
  // The font picture is a row of equal cells that begins with a blank for '/', the character just
  // before '0'. A digit therefore sits one cell further than its value: '3' - '/' is 4, so the
  // source starts at 4 cell widths. Character i is expected i cell widths from the display's left
  // edge.
  for (size_t i = 0; i < text.size(); ++i)
    if (!ShowsPicture(d->Handle(), static_cast<int>(i) * d->CellWidth(), 0, font, (text[i] - '/') * d->CellWidth(), 0,
                      d->CellWidth(), d->CellHeight()))
      return false;
  return true;
}

TEST_F(PlayerWindowTest, StartUpWithADiscShowsItsTracksAndTotalTime) {
  BYTE minutes = 0, seconds = 0;
  {
    // Reads the length straight from the drive for comparison. It must be closed again before
    // Start(), because a drive in use makes the player show its open error and end.
    CdAudioDevice probe(0);
    ASSERT_EQ(probe.Open(), 0);
    probe.GetDiscLength(minutes, seconds);
    probe.Close();
  }
  // The minutes are written out as "12" further down, so a different test disc has to fail here
  // first.
  ASSERT_EQ(minutes, 12);
  Start();
  char sec[4];
  std::snprintf(sec, sizeof sec, "%02d", seconds);
  EXPECT_EQ(W().trackCount, 3);
  // The stopped panel paints track 0 and the other four displays blank,
  // whatever was shown before.
  auto expectStoppedPanel = [&] {
    EXPECT_TRUE(ShowsDigits(W().trackDisplay, "LCD_15X24", "/0"));
    for (diskorax::LcdDisplay* d : {W().minuteDisplay, W().secondDisplay})
      EXPECT_TRUE(ShowsDigits(d, "LCD_13X20", "//"));
    for (diskorax::LcdDisplay* d : {W().lengthMinuteDisplay, W().lengthSecondDisplay})
      EXPECT_TRUE(ShowsDigits(d, "LCD_08X13", "//"));
  };
  expectStoppedPanel();
  // The disc's totals: its tracks and its length, the length displays blank.
  W().ShowDiscTotals();
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(ShowsDigits(W().trackDisplay, "LCD_15X24", "/3"));
  EXPECT_TRUE(ShowsDigits(W().minuteDisplay, "LCD_13X20", "12"));
  EXPECT_TRUE(ShowsDigits(W().secondDisplay, "LCD_13X20", sec));
  EXPECT_TRUE(ShowsDigits(W().lengthMinuteDisplay, "LCD_08X13", "//"));
  EXPECT_TRUE(ShowsDigits(W().lengthSecondDisplay, "LCD_08X13", "//"));
  // The totals do not survive a repaint: redrawing the window and all its children brings the
  // stopped panel back.
  RedrawWindow(H(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  rt::testing::PumpUntilIdle();
  expectStoppedPanel();

  // The grid: the disc's three tracks bright, the rest black.
  int cy = CY();
  // Five cells to a row, 18 apart across and 14 down, each 12 by 10. Cell 7 is column 1 of row 1,
  // at x = 202 + 18 = 220 and y = cy + 22 + 14. The source in the bright picture is the same
  // offset without the grid's origin, here 18,14. A black cell has all 12 * 10 = 120 pixels black.
  for (int k = 1; k <= 25; ++k) {
    int x = 202 + 18 * ((k - 1) % 5), y = cy + 22 + 14 * ((k - 1) / 5);
    if (k <= 3) {
      EXPECT_TRUE(ShowsPicture(H(), x, y, "BMP_TITLE_BRIGHT", x - 202, y - cy - 22, 12, 10)) << k;
    } else {
      EXPECT_EQ(player_test::CountPixels(H(), RECT{x, y, x + 12, y + 10}, RGB(0, 0, 0)), 120) << k;
    }
  }
  // The disc line names a disc the catalogue does not know; the track line is empty.
  EXPECT_STREQ(W().discInfo.title, player_test::Text(14).c_str());
  ASSERT_EQ(W().trackTitles.size(), 3u);
  EXPECT_EQ(W().trackTitles[2].title, "Titel 3");
  // Only a lower bound, because the exact number of cyan pixels depends on how the text is drawn.
  EXPECT_GT(player_test::CountPixels(H(), RECT{14, cy + 105, 291, cy + 120}, RGB(0, 255, 255)), 50);
  EXPECT_EQ(player_test::CountPixels(H(), RECT{14, cy + 122, 291, cy + 137}, RGB(0, 255, 255)), 0);
  // Stopped: the play symbol and the dots unlit, the switch at Normal.
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_STOP));
  EXPECT_EQ(rt::testing::ClientPixel(H(), 107, cy + 43), RGB(128, 128, 128));
  EXPECT_EQ(W().modeSwitch->Position(), 1);
  // The first paint gave the focus to Stop, which reported itself.
  EXPECT_EQ(GetFocus(), W().stopButton->Handle());
  EXPECT_EQ(W().focusWindow, W().stopButton->Handle());
}

TEST_F(PlayerWindowTest, ThePollTimerRunsEveryHalfSecond) {
  Start();
  bool phase = diskorax::Module().blinkPhase;
  // Stopping one millisecond short and then adding it pins the period to exactly 500 ms. The phase
  // flips at 500 and is back at its first value at 1000.
  rt::testing::Advance(499);
  EXPECT_EQ(diskorax::Module().blinkPhase, phase);
  rt::testing::Advance(1);
  EXPECT_NE(diskorax::Module().blinkPhase, phase);
  rt::testing::Advance(500);
  EXPECT_EQ(diskorax::Module().blinkPhase, phase);
}

TEST_F(PlayerWindowTest, WithoutADiscTheStoppedPanelShowsTrackZero) {
  ASSERT_TRUE(rt::SimDriveControl::Reset("empty"));
  int beeps = rt::testing::BeepCount();
  Start();
  EXPECT_GE(rt::testing::BeepCount() - beeps, 1);
  EXPECT_TRUE(IsWindowVisible(H()));
  EXPECT_EQ(W().trackCount, 0);
  EXPECT_TRUE(ShowsDigits(W().trackDisplay, "LCD_15X24", "/0"));
  EXPECT_TRUE(ShowsDigits(W().minuteDisplay, "LCD_13X20", "//"));
  EXPECT_TRUE(ShowsDigits(W().secondDisplay, "LCD_13X20", "//"));
  int cy = CY();
  // The rectangle takes in the gaps between the cells as well, so the count is its full area and
  // no track number may be drawn anywhere in it.
  EXPECT_EQ(player_test::CountPixels(H(), RECT{202, cy + 22, 285, cy + 86}, RGB(0, 0, 0)), 83 * 64);
}

// ---- Every control at its place, in both layouts ----

struct ControlPlace {
  int id, x, y, w, h;   // y from CY
};

std::vector<ControlPlace> FullLayout() {
  std::vector<ControlPlace> p = {
      {101, 24, 20, 30, 24},  {102, 76, 24, 26, 20},  {103, 111, 24, 26, 20}, {104, 149, 20, 16, 13},
      {105, 167, 20, 16, 13}, {201, 14, 150, 35, 19}, {200, 54, 150, 35, 19}, {204, 94, 150, 35, 19},
      {203, 134, 150, 35, 19}, {206, 174, 150, 35, 19}, {205, 214, 150, 35, 19}, {202, 254, 150, 35, 19},
      {207, 314, 150, 35, 19}, {208, 382, 95, 31, 19},  {209, 382, 113, 31, 19}, {211, 382, 131, 31, 19},
      {210, 382, 149, 31, 19}, {212, 318, 99, 15, 33},
  };
  // Six keys to a row in four rows, 16 apart. Each is 17 wide, so neighbours share a one-pixel
  // border. Key 24 is column 5 of row 3, at 315 + 80 = 395 and 15 + 48 = 63.
  for (int k = 1; k <= 24; ++k) p.push_back({220 + k, 315 + 16 * ((k - 1) % 6), 15 + 16 * ((k - 1) / 6), 17, 15});
  return p;
}

class LayoutTest : public player_test::PlayerRun {
 protected:
  // Compares each control's rectangle in the window with the table, after adding CY() to the
  // table's y. A missing control ends only this helper, not the test that called it.
  void ExpectPlaces(const std::vector<ControlPlace>& places, const char* when) {
    for (const ControlPlace& p : places) {
      HWND c = GetDlgItem(H(), p.id);
      ASSERT_NE(c, 0) << p.id;
      RECT r = ChildRect(c);
      RECT want{p.x, CY() + p.y, p.x + p.w, CY() + p.y + p.h};
      EXPECT_TRUE(EqualRect(&r, &want)) << when << ": control " << p.id << " at " << r.left << "," << r.top << " "
                                        << r.right - r.left << "x" << r.bottom - r.top;
    }
  }
  void ClickLayoutButton() {
    // The two layouts have different buttons for switching, so the id must be chosen from the
    // present mode before the click.
    int id = W().panelMode == PlayerWindow::kSmallPanel ? 32020 : 32030;
    HWND b = GetDlgItem(H(), id);
    ASSERT_NE(b, 0) << id;
    rt::testing::Click(At(b, 8, 8));
  }
};

// The keys that are disabled in the small layout and enabled again in the full one.
const int kEightKeys[] = {201, 200, 204, 207, 208, 209, 211, 210};

TEST_F(LayoutTest, EveryControlIsAtItsPlaceAndBackThereAfterTwoToggles) {
  Start();
  ExpectPlaces(FullLayout(), "constructed");
  int cy = CY();
  // The caption buttons are measured from the window's top, so their y is given as 6 - cy to
  // cancel the CY() that ExpectPlaces adds. Across, they end 5 short of the right edge: 425 - 18 -
  // 5 = 402 and 425 - 36 - 5 = 384.
  ExpectPlaces({{32010, 425 - 36 - 5, 6 - cy, 18, 17}, {32030, 425 - 18 - 5, 6 - cy, 18, 17}}, "caption");

  ClickLayoutButton();
  EXPECT_EQ(W().panelMode, PlayerWindow::kSmallPanel);
  RECT r = WindowRect();
  EXPECT_EQ(r.right - r.left, 185);
  EXPECT_EQ(r.bottom - r.top, cy + 80);
  // Controls 212 and 244 keep their places from the full layout. At x = 318 and 395 they lie
  // beyond the small window's width of 185, so they need not be moved.
  ExpectPlaces({{203, 15, 51, 35, 19}, {206, 55, 51, 35, 19}, {205, 95, 51, 35, 19}, {202, 135, 51, 35, 19},
                {101, 12, 15, 30, 24}, {102, 63, 19, 26, 20}, {103, 97, 19, 26, 20}, {104, 139, 15, 16, 13},
                {105, 157, 15, 16, 13}, {212, 318, 99, 15, 33}, {244, 395, 63, 17, 15}},
               "small");
  ExpectPlaces({{32010, 185 - 36 - 5, 6 - cy, 18, 17}, {32020, 185 - 18 - 5, 6 - cy, 18, 17}}, "small caption");
  // The full layout's button is gone and not merely hidden; 32020 stands at the same distance from
  // the right edge.
  EXPECT_EQ(GetDlgItem(H(), 32030), 0);
  for (int id : kEightKeys) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(H(), id))) << id;
  EXPECT_EQ(GetFocus(), W().previousButton->Handle());
  EXPECT_TRUE(ShowsPicture(H(), 0, cy + 7, "BMP_LITTLE", 0, 2, 185, 7));

  ClickLayoutButton();
  EXPECT_EQ(W().panelMode, PlayerWindow::kFullPanel);
  r = WindowRect();
  EXPECT_EQ(r.right - r.left, 425);
  EXPECT_EQ(r.bottom - r.top, cy + 180);
  ExpectPlaces(FullLayout(), "toggled twice");
  ExpectPlaces({{32010, 425 - 36 - 5, 6 - cy, 18, 17}, {32030, 425 - 18 - 5, 6 - cy, 18, 17}}, "caption again");
  for (int id : kEightKeys) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(H(), id))) << id;
  // The panel picture is whole again under the keys' row.
  EXPECT_TRUE(ShowsPicture(H(), 300, cy + 60, "BMP_BACKFRAME", 300, 55, 10, 10));
}

TEST_F(LayoutTest, TheLayoutStaysInDatabaseMode) {
  Start();
  W().panelMode = PlayerWindow::kDatabasePanel;
  // The same message switches to the small layout when the panel is in full mode. In database mode
  // it must change neither the width nor the mode.
  SendMessage(H(), WM_USER + 3, 0, 0);
  RECT r = WindowRect();
  EXPECT_EQ(r.right - r.left, 425);
  EXPECT_EQ(W().panelMode, PlayerWindow::kDatabasePanel);
  W().panelMode = PlayerWindow::kFullPanel;
}

// ---- Focus ----

TEST_F(PlayerWindowTest, ActivationGivesTheFocusBackToTheLastKey) {
  Start();
  rt::testing::Click(At(W().pauseButton->Handle(), 10, 10));
  EXPECT_EQ(GetFocus(), W().pauseButton->Handle());
  EXPECT_EQ(W().focusWindow, W().pauseButton->Handle());
  // A second window to take the activation away. Checking that the focus really left the pause key
  // keeps the last check from passing without any change.
  player_test::TestPanel other;
  ASSERT_TRUE(other.Create());
  SetActiveWindow(other.Handle());
  rt::testing::PumpUntilIdle();
  EXPECT_NE(GetFocus(), W().pauseButton->Handle());
  SetActiveWindow(H());
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(GetFocus(), W().pauseButton->Handle());
}

// ---- Minimized ----

TEST_F(PlayerWindowTest, MinimizeShowsTheTurningIconAndRestoreBringsThePanelBack) {
  Start();
  // Goes through the caption's own minimize button, where the tests below send the system command
  // directly.
  rt::testing::Click(At(GetDlgItem(H(), 32010), 8, 8));
  ASSERT_TRUE(IsIconic(H()));
  HWND box = W().SystemMenu()->Handle();
  EXPECT_TRUE(IsIconic(box));
  EXPECT_EQ(GetWindowTextLength(H()), 7);   // stopped: the caption stays "Diskora"
  EXPECT_EQ(rt::testing::ClientPixel(H(), 0, 0), RGB(1, 0, 0));
  WORD frame = diskorax::Module().iconFrame;
  InvalidateRect(H(), nullptr, TRUE);
  rt::testing::PumpUntilIdle();
  // Every paint of the icon moves one frame on through 1, 2, 3, 4 and back to 1: from 4, 4 % 4 + 1
  // gives 1.
  EXPECT_EQ(diskorax::Module().iconFrame, frame % 4 + 1);

  SendMessage(H(), WM_SYSCOMMAND, SC_RESTORE, 0);
  rt::testing::PumpUntilIdle();
  EXPECT_FALSE(IsIconic(H()));
  EXPECT_FALSE(IsIconic(box));
  RECT b = ChildRect(box);
  RECT want{5, 5, 5 + GetSystemMetrics(SM_CXSIZE), 5 + CY()};
  EXPECT_TRUE(EqualRect(&b, &want));
  RECT r = WindowRect();
  EXPECT_EQ(r.right - r.left, 425);
  EXPECT_TRUE(ShowsPicture(H(), 300, CY() + 60, "BMP_BACKFRAME", 300, 55, 10, 10));
}

TEST_F(PlayerWindowTest, TheMinimizedCaptionNamesThePlayingTrack) {
  Start();
  // Nothing is really playing. The caption is built from the window's mode and track number alone,
  // so setting these two before the minimize is enough.
  W().deviceMode = MCI_MODE_PLAY;
  W().currentTrack = 4;
  SendMessage(H(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  char text[64];
  GetWindowText(H(), text, sizeof text);
  EXPECT_STREQ(text, "Diskora - Spur 4");
  W().deviceMode = MCI_MODE_STOP;
  SendMessage(H(), WM_SYSCOMMAND, SC_RESTORE, 0);
  rt::testing::PumpUntilIdle();
  GetWindowText(H(), text, sizeof text);
  EXPECT_STREQ(text, "Diskora");
}

TEST_F(PlayerWindowTest, ClosingWhileMinimizedStoresTheIconsPlace) {
  Start();
  SendMessage(H(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  rt::testing::PumpUntilIdle();
  // Measured while minimized and before Close(): the place stored is where the window is at that
  // moment, not where it would be restored to.
  RECT icon = WindowRect();
  Close();
  EXPECT_EQ(ReadSetting("Window"), std::to_string(icon.left) + "," + std::to_string(icon.top));
}

// ---- Pictures of both layouts for the README ----

TEST_F(PlayerWindowTest, PicturesOfBothLayouts) {
  // Twelve track lengths in minutes and seconds, giving the pictures a fuller track grid than the
  // three-track disc would.
  ASSERT_TRUE(rt::SimDriveControl::Reset("4:12,3:47,5:03,2:58,6:21,4:40,3:15,7:02,4:09,3:33,5:48,4:26"));
  WriteSetting("Window", "40,40");
  Start();
  std::string dir = std::string(PLAYER_TEST_OUTPUT) + "/screenshots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(rt::testing::WriteWindowPng(H(), dir + "/panel-full.png"));
  // Switches to the small layout. The pump lets it finish painting before the second picture is
  // taken, and the width of 185 confirms that the switch took place.
  SendMessage(H(), WM_USER + 3, 0, 0);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(rt::testing::WriteWindowPng(H(), dir + "/panel-small.png"));
  EXPECT_EQ(rt::testing::CaptureWindow(H()).width, 185);
}

}  // namespace
