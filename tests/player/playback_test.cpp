// The player at work on the simulated drive under the test clock: the
// transport keys, track numbers, the three play orders with repeat, the poll
// following the drive and its door, new discs, failed starts and plays, the
// keyboard, two-digit track entry and fast search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include <chrono>
#include <fstream>
#include <thread>

#include "PlayerRun.h"
#include "player/MixerCommand.h"
#include "player/PlayerModule.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "player/controls/TrackButton.h"

namespace {

using diskorax::PlayerButton;
using diskorax::PlayerWindow;
using player_test::At;
using player_test::CountPixels;
using player_test::ShowsPicture;

// CountPixels looks for this colour where nothing may be drawn: a grid cell without a track must
// give 12 by 10, that is 120 black pixels, and the error field 31 by 7 once it is blank again.
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The colour of lit signs. Unlit dots are not black but RGB(128, 128, 128), as the door and
// failure tests check, so lit and unlit can be told apart by one pixel.
constexpr COLORREF kLit = RGB(0, 255, 255);

// Ten tracks of 20 seconds, and one of twelve for two-digit numbers.
constexpr const char* kTen = "0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20";
constexpr const char* kTwelve = "0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20";

// What the player asked of the drive.
struct Sent {
  UINT message;
  // Kept with the numbers because a 0 in `from` or `to` may also mean that the command carried no
  // such value; the helpers look at MCI_FROM and MCI_TO before they judge a position.
  DWORD flags;
  DWORD from, to;   // plays and seeks (seek: `to`)
};
// Global because the hook is a plain function with no object behind it. SetUp empties it before a
// test, but StartOn does not, so a test that starts the player several times and reads the log
// must clear it between rounds.
std::vector<Sent> g_sent;

// Stands between the player and the simulated drive: it notes the command, passes it on unchanged
// and returns the drive's own answer. The entry is made before the call, so commands the drive
// refuses are in the log as well.
MCIERROR Recording(MCIDEVICEID id, UINT message, DWORD flags, DWORD_PTR param) {
  Sent s{message, flags, 0, 0};
  if (message == MCI_PLAY && param) {
    auto* p = reinterpret_cast<MCI_PLAY_PARMS*>(param);
    s.from = (flags & MCI_FROM) ? p->dwFrom : 0;
    s.to = (flags & MCI_TO) ? p->dwTo : 0;
  } else if (message == MCI_SEEK && param) {
    s.to = (flags & MCI_TO) ? reinterpret_cast<MCI_SEEK_PARMS*>(param)->dwTo : 0;
  }
  // Status queries are passed on but not logged; the log is there for commands that act on the
  // drive, and the player's poll keeps asking for status.
  if (message != MCI_STATUS) g_sent.push_back(s);
  // The hook is taken out while the command is passed on, otherwise this call would land in
  // Recording again without end. The setter returns the hook it replaces, which is put back
  // afterwards.
  rt::MciSendCommandFn self = rt::SetMciSendCommandHook(nullptr);
  MCIERROR e = mciSendCommand(id, message, flags, param);
  rt::SetMciSendCommandHook(self);
  return e;
}

// How a grid cell looks. Bright stands for a track still to come, dark for one already played or
// not in the program, black for a number the disc does not have; with the door open the whole grid
// is dark.
enum class Cell { kBright, kDark, kBlack };

// A display's number; -1 while it is blank (its blank glyph is '/').
int Shows(diskorax::LcdDisplay* d) {
  // Characters other than digits are dropped, so "/5" reads as 5 and "07" as 7, while "//" leaves
  // nothing and gives -1. A blank display is thus never mistaken for one that shows 0.
  std::string digits;
  for (char c : d->Text())
    if (c >= '0' && c <= '9') digits += c;
  return digits.empty() ? -1 : std::stoi(digits);
}

// Common ground for the tests here: input goes in through real mouse and key messages, time moves
// by Tick, and the result is read from three sides, the player's own fields, the drive itself and
// the pixels of the window.
class PlaybackTest : public player_test::PlayerRun {
 protected:
  void SetUp() override {
    PlayerRun::SetUp();
    g_sent.clear();
    // Set before a test starts the player, so that the commands of start-up are recorded too.
    rt::SetMciSendCommandHook(Recording);
  }
  void TearDown() override {
    // The base class tears down while the hook is still in place; removing it last keeps Recording
    // from staying behind for a later test.
    PlayerRun::TearDown();
    rt::SetMciSendCommandHook(nullptr);
  }

  // The disc and the options have to be in place before Start, because the player takes both up as
  // it starts. With null options the setting is left unwritten; "8" turns repeat on, "1" autoplay.
  // A failing ASSERT here leaves this helper, not the test that called it. Tests that call it in a
  // loop close the player first.
  void StartOn(const char* disc, const char* options = nullptr) {
    ASSERT_TRUE(rt::SimDriveControl::Reset(disc));
    if (options) WritePrivateProfileString("Settings", "Options", options, player_test::SettingsPath().c_str());
    Start();
    ASSERT_NE(H(), 0);
  }
  void Click(PlayerButton* b) { rt::testing::Click(At(b->Handle(), 5, 5)); }
  // `k` is the track number itself and indexes the button array directly, without subtracting one.
  void TrackKey(int k) { rt::testing::Click(At(W().trackButtons[k]->Handle(), 5, 5)); }
  // Position 1 is normal, 2 shuffle and 3 program, one more than the matching playMode. The queue
  // is pumped so that the player has dealt with the change before the test goes on.
  void Switch(int p) {
    W().modeSwitch->SetPosition(p);
    rt::testing::PumpUntilIdle();
  }
  void Key(UINT vk) { rt::testing::KeyPress(vk); }
  void Tick(DWORD ms) { rt::testing::Advance(ms); }
  // Asks the drive, whereas W().deviceMode is what the player believes. The two can differ until
  // the next poll, which is why many tests check both.
  DWORD DriveMode() const { return W().device->GetMode(); }
  int DriveTrack() const {
    BYTE t = 0, m = 0, s = 0, f = 0;
    W().device->GetPosition(t, m, s, f);
    return t;
  }
  // The drive's position within its track, in frames.
  int DriveFrames() const {
    BYTE t = 0, m = 0, s = 0, f = 0;
    W().device->GetPosition(t, m, s, f);
    // A second has 75 frames, so 0:28 is 28 * 75 = 2100. Comparing frames shows a movement that
    // whole seconds would hide.
    return (m * 60 + s) * 75 + f;
  }
  // The player's order counts from 1 and slot 0 is no entry, so the copy begins one further on:
  // Order()[0] is W().order[1], and Order()[1] belongs to orderPosition 2. With an orderCount of 0
  // the result is empty.
  std::vector<int> Order() const {
    return std::vector<int>(W().order.begin() + 1, W().order.begin() + 1 + W().orderCount);
  }
  // Bounded plays the player sent, as their tracks.
  std::vector<int> PlayedTracks() const {
    // Plays without an end are left out, as those are not entries of an order. A bounded play sent
    // without a start would appear here as track 0, since Recording stores 0 for a missing value.
    std::vector<int> t;
    for (const Sent& s : g_sent)
      if (s.message == MCI_PLAY && (s.flags & MCI_TO)) t.push_back(MCI_TMSF_TRACK(s.from));
    return t;
  }
  // The flags are tested first because an unset position is stored as 0 as well; without that test
  // a plain resume would count as a request for track 0.
  bool AskedForTrackZero() const {
    for (const Sent& s : g_sent)
      if ((s.message == MCI_PLAY && (s.flags & MCI_FROM) && MCI_TMSF_TRACK(s.from) == 0) ||
          (s.message == MCI_SEEK && (s.flags & MCI_TO) && MCI_TMSF_TRACK(s.to) == 0))
        return true;
    return false;
  }
  int Cy() const { return CY(); }
  ::testing::AssertionResult CellIs(int track, Cell want) const {
    // Five cells to a row, 18 pixels apart, rows 14 apart. Track 7 has column 6 % 5 = 1 and row 6
    // / 5 = 1, so it lies at x = 220 and y = Cy() + 36.
    int x = 202 + 18 * ((track - 1) % 5), y = Cy() + 22 + 14 * ((track - 1) / 5);
    // The bright and dark pictures hold the whole grid, so a cell is compared with the part at its
    // own offset, for track 7 at 18, 14.
    int sx = x - 202, sy = y - Cy() - 22;
    bool ok = want == Cell::kBright ? ShowsPicture(H(), x, y, "BMP_TITLE_BRIGHT", sx, sy, 12, 10)
              : want == Cell::kDark ? ShowsPicture(H(), x, y, "BMP_TITLE_DARK", sx, sy, 12, 10)
                                    : CountPixels(H(), RECT{x, y, x + 12, y + 10}, kBlack) == 120;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cell " << track << " is not "
                                         << (want == Cell::kBright ? "bright" : want == Cell::kDark ? "dark" : "black");
  }
  // Every cell as `want` says, the current track's (which blinks) left out.
  void ExpectGrid(const std::function<Cell(int)>& want, int skip = 0) const {
    // The grid has 25 places whatever the disc holds, so the places past its last track are
    // checked too. The default skip of 0 matches no track, and EXPECT lets the loop report several
    // wrong cells in one run.
    for (int k = 1; k <= 25; ++k)
      if (k != skip) {
        EXPECT_TRUE(CellIs(k, want(k)));
      }
  }
  int LitPixels(const RECT& r) const { return CountPixels(H(), r, kLit); }
  bool ErrorShown() const {
    // The same 31 by 7 field is checked for plain black in ThreeQuickErrorsBeepOnce when the
    // sequence is over.
    return ShowsPicture(H(), 156, Cy() + 38, "BMP_ERROR", 0, 0, 31, 7);
  }
};

// Message dialogs the player shows while `run` runs: their texts, each
// ended with OK.
std::vector<std::string> MessagesDuring(const std::function<void()>& run) {
  std::vector<std::string> texts;
  // The dialog answered last. It may still be there when the script runs again before OK has been
  // handled, and must not be noted a second time.
  HWND last = 0;
  player_test::IdleScript script([&] {
    HWND d = FindWindow(WC_DIALOG, nullptr);
    if (!d || d == last) return false;
    last = d;
    char buf[512] = {};
    GetDlgItemText(d, 101, buf, sizeof buf);
    texts.push_back(buf);
    // Posted, not sent, so the script returns first and the dialog closes in its own message loop.
    PostMessage(d, WM_COMMAND, IDOK, 0);
    return true;
  });
  run();
  // Messages still waiting after `run` may open a dialog too; pumping here lets the script answer
  // it while it still exists.
  rt::testing::PumpUntilIdle();
  return texts;
}

// ---- Normal play ----

TEST_F(PlaybackTest, PlayCountsTheTimeAndPauseHoldsIt) {
  StartOn(player_test::kThreeTracks);
  Click(W().playButton);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  Tick(5000);
  EXPECT_EQ(Shows(W().minuteDisplay), 0);
  // One second of tolerance, since the display changes when the poll comes round and may lag
  // behind the drive.
  EXPECT_NEAR(Shows(W().secondDisplay), 5, 1);
  EXPECT_EQ(Shows(W().trackDisplay), 1);
  EXPECT_EQ(Shows(W().lengthMinuteDisplay), 4);
  EXPECT_EQ(Shows(W().lengthSecondDisplay), 10);
  // The dots and the play symbol lit.
  EXPECT_EQ(rt::testing::ClientPixel(H(), 107, Cy() + 43), kLit);
  EXPECT_GT(LitPixels(RECT{37, Cy() + 73, 56, Cy() + 92}), 50);

  Click(W().pauseButton);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PAUSE));
  int at = DriveFrames();
  Tick(3000);
  // Compared to the frame: a disc that crept on during the three seconds would show here, though
  // perhaps not yet in the seconds display.
  EXPECT_EQ(DriveFrames(), at);
  EXPECT_GT(LitPixels(RECT{63, Cy() + 73, 68, Cy() + 91}), 40);
  Click(W().pauseButton);
  Tick(2000);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PLAY));
  // Five seconds before the pause and two after it make 7; the three seconds paused do not count.
  EXPECT_NEAR(Shows(W().secondDisplay), 7, 1);

  Click(W().stopButton);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_STOP));
  // After Stop the track display reads 0 while the time is blank, which Shows gives as -1.
  EXPECT_EQ(Shows(W().trackDisplay), 0);
  EXPECT_EQ(Shows(W().minuteDisplay), -1);
}

TEST_F(PlaybackTest, TheCurrentCellBlinksAndPlayedTracksGoDark) {
  StartOn(kTen);
  TrackKey(3);
  EXPECT_EQ(DriveTrack(), 3);
  EXPECT_EQ(W().currentTrack, 3);
  Tick(500);
  // Which phase the blinking is in does not matter. Two looks half a second apart must differ, and
  // whichever comes first is accepted.
  bool first = CellIs(3, Cell::kBright);
  Tick(500);
  EXPECT_NE(first, CellIs(3, Cell::kBright)) << "the current cell blinks";
  // In normal mode a cell goes by its number, not by what was heard: tracks 1 and 2 are dark
  // although play began at 3.
  ExpectGrid([](int k) { return k < 3 ? Cell::kDark : k <= 10 ? Cell::kBright : Cell::kBlack; }, 3);
  // Playing on into track 4: the poll follows it.
  Tick(20000);
  // 21 seconds after the start of a 20-second track the drive is one second into the next, with no
  // command from the test in between.
  EXPECT_EQ(W().currentTrack, 4);
  EXPECT_TRUE(CellIs(3, Cell::kDark));
}

TEST_F(PlaybackTest, NextOnTheLastTrackDoesNothingOrStartsAgainWithRepeat) {
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat" : "no repeat");
    StartOn(player_test::kThreeTracks, repeat ? "8" : "0");
    TrackKey(3);
    Tick(2000);
    Click(W().nextButton);
    Tick(1000);
    EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
    // Without repeat, Next on the last track neither stops the disc nor moves it; with repeat it
    // leads to track 1.
    EXPECT_EQ(DriveTrack(), repeat ? 1 : 3);
    EXPECT_EQ(W().currentTrack, repeat ? 1 : 3);
    Close();
  }
}

TEST_F(PlaybackTest, PrevAndNextStepThroughTheDiscAndPrevNeverAsksForTrackZero) {
  StartOn(kTen);
  Click(W().previousButton);   // stopped: refused
  EXPECT_EQ(rt::testing::BeepCount() > 0, true);
  EXPECT_TRUE(ErrorShown());
  Click(W().nextButton);       // stopped: plays from the start
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(DriveTrack(), 1);
  Click(W().previousButton);   // first second of track 1
  Tick(1000);
  EXPECT_FALSE(AskedForTrackZero());
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(DriveTrack(), 1);
  Click(W().nextButton);
  Click(W().nextButton);
  Tick(1000);
  EXPECT_EQ(DriveTrack(), 3);
  // Prev changes its meaning after the first second of a track. These three seconds take the
  // position well past that limit, so the click must lead to the start of track 3 and not to track
  // 2.
  Tick(3000);
  Click(W().previousButton);   // inside the track: back to its start
  EXPECT_EQ(DriveTrack(), 3);
  // Fewer than 75 frames means less than one second into the track. It also sets up the next
  // click, which has to fall into that first second.
  EXPECT_LT(DriveFrames(), 75);
  Click(W().previousButton);   // in its first second: the track before
  EXPECT_EQ(DriveTrack(), 2);
  // Paused, Next goes on playing.
  Click(W().pauseButton);
  Click(W().nextButton);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(DriveTrack(), 3);
}

TEST_F(PlaybackTest, TheEndOfTheDiscStopsOrStartsAgainWithRepeat) {
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat" : "no repeat");
    StartOn("0:10,0:10", repeat ? "8" : "0");
    Click(W().playButton);
    // The disc lasts 20 seconds. At 22 it is either over and stopped, or two seconds into its
    // second pass and so in track 1 again.
    Tick(22000);
    EXPECT_EQ(W().deviceMode, static_cast<DWORD>(repeat ? MCI_MODE_PLAY : MCI_MODE_STOP));
    EXPECT_EQ(DriveMode(), static_cast<DWORD>(repeat ? MCI_MODE_PLAY : MCI_MODE_STOP));
    if (repeat) {
      EXPECT_EQ(DriveTrack(), 1);
    }
    Close();
  }
}

// ---- Shuffle ----

TEST_F(PlaybackTest, ShuffleHoldsEveryTrackOnceAndKeepsThePlayingTrackFirst) {
  struct Case {
    const char* disc;
    size_t tracks;
  };
  // 30 tracks are handled as 25.
  std::string thirty;
  // Builds the text of thirty 20-second tracks. The table below keeps a pointer into this string,
  // so the string has to outlive it.
  for (int i = 0; i < 30; ++i) thirty += i ? ",0:20" : "0:20";
  const Case cases[] = {{kTen, 10}, {"0:20", 1}, {"0:20,0:20", 2}, {thirty.c_str(), 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tracks);
    StartOn(c.disc);
    // Track 4 where the disc has one, else the last track: 4 of ten, 1 of one, 2 of two. Starting
    // away from track 1 shows that the playing track is really brought to the front.
    int playing = c.tracks >= 4 ? 4 : static_cast<int>(c.tracks);
    TrackKey(playing);
    Tick(5000);
    Key('S');
    EXPECT_EQ(W().playMode, 1);
    std::vector<int> order = Order();
    ASSERT_EQ(order.size(), c.tracks);
    EXPECT_EQ(order[0], playing) << "the playing track stays first";
    // As many different values as tracks, the smallest 1 and the largest the track count: together
    // these prove that the order holds each track from 1 to the last exactly once.
    std::set<int> distinct(order.begin(), order.end());
    EXPECT_EQ(distinct.size(), c.tracks);
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), static_cast<int>(c.tracks));
    if (c.tracks <= 2) {
      std::vector<int> inOrder(c.tracks);
      for (size_t i = 0; i < c.tracks; ++i) inOrder[i] = static_cast<int>(i + 1);
      // With one or two tracks nothing is left to chance once the playing one is first, so the
      // order can be foretold: of {1, 2} with track 2 playing, the rotation makes {2, 1}.
      std::rotate(inOrder.begin(), inOrder.begin() + (playing - 1), inOrder.end());
      EXPECT_EQ(order, inOrder);
    }
    // The track plays on to its end, then the order goes on.
    EXPECT_EQ(DriveTrack(), playing);
    // Five seconds have gone already, so this is 21 seconds after the start: one second into the
    // second entry, which is order[1] here and position 2 for the player.
    Tick(16000);
    if (c.tracks > 1) {
      EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
      EXPECT_EQ(DriveTrack(), order[1]);
      EXPECT_EQ(W().currentTrack, order[1]);
      EXPECT_EQ(W().orderPosition, 2);
    }
    EXPECT_FALSE(AskedForTrackZero());
    Close();
    g_sent.clear();
  }
}

TEST_F(PlaybackTest, PlayInShuffleModeNeverPlaysTrackZeroOrTheLastDiscsOrder) {
  StartOn("0:20,0:20");
  Key('S');
  Click(W().playButton);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  // With two tracks and nothing playing the order is simply 1, 2, which lets the test name the
  // tracks. The plays are bounded, as the shuffled order needs the drive to halt at each track's
  // end.
  EXPECT_EQ(PlayedTracks(), std::vector<int>{1});
  Tick(21000);
  EXPECT_EQ(PlayedTracks(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(AskedForTrackZero());
}

TEST_F(PlaybackTest, TheShuffleGridDarkensThePlayedEntries) {
  StartOn("0:20,0:20,0:20,0:20,0:20,0:20,0:20");
  Key('S');
  Click(W().playButton);
  Click(W().nextButton);
  Click(W().nextButton);
  std::vector<int> order = Order();
  ASSERT_EQ(W().orderPosition, 3);
  // Play and two clicks on Next have reached position 3. The entry now playing counts as played,
  // so three cells are dark and not two.
  std::set<int> played(order.begin(), order.begin() + 3);
  // The whole window is painted anew, so that the check sees the grid as a full paint draws it,
  // the current cell included, and not what blinking last left there.
  RedrawWindow(H(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  rt::testing::PumpUntilIdle();
  ExpectGrid([&](int k) { return played.count(k) ? Cell::kDark : k <= 7 ? Cell::kBright : Cell::kBlack; });
}

TEST_F(PlaybackTest, SwitchingToNormalDuringShufflePlaysOnThroughTheDisc) {
  StartOn(kTen);
  TrackKey(5);
  Key('S');
  Tick(3000);
  Key('N');
  EXPECT_EQ(W().playMode, 0);
  // The switch back came at three seconds, so this ends at 23 seconds, three into track 6. The
  // bound set for shuffle must not hold the disc at the end of track 5.
  Tick(20000);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(DriveTrack(), 6);
  EXPECT_EQ(W().currentTrack, 6);
  // Back in normal mode tracks 1 to 4 are dark as well, although they never sounded.
  ExpectGrid([](int k) { return k <= 6 ? Cell::kDark : k <= 10 ? Cell::kBright : Cell::kBlack; }, 6);
}

TEST_F(PlaybackTest, MovingTheSwitchWhilePausedTreatsPausedAsPlaying) {
  StartOn(kTen);
  TrackKey(6);
  Tick(4000);
  Click(W().pauseButton);
  Key('S');
  EXPECT_EQ(W().order[1], 6) << "the paused track stays first";
  // The change of mode makes a new order but must not set a paused drive going.
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PAUSE));
  Click(W().pauseButton);
  // Four seconds were played before the pause; 17 more end the 20-second track and lead one second
  // into the second entry.
  Tick(17000);
  EXPECT_EQ(DriveTrack(), W().order[2]) << "the paused entry ends, the order goes on";
  // To Progr. while paused stops first, so the program can be made.
  Click(W().pauseButton);
  Switch(3);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_STOP));
  TrackKey(2);
  EXPECT_EQ(Order(), std::vector<int>{2});
}

// ---- Program ----

TEST_F(PlaybackTest, ProgramThreeSevenThreePlaysThreeThenSevenThenStopsOrRepeats) {
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat" : "no repeat");
    StartOn(kTen, repeat ? "8" : "0");
    Switch(3);
    int beeps = rt::testing::BeepCount();
    TrackKey(3);
    TrackKey(7);
    EXPECT_EQ(rt::testing::BeepCount(), beeps);
    // A track can be in the program once. The second 3 is refused with one beep and the program
    // stays 3, 7.
    TrackKey(3);
    EXPECT_EQ(rt::testing::BeepCount(), beeps + 1);
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(Order(), (std::vector<int>{3, 7}));
    // The other way round from normal play: in the program the chosen tracks are bright and the
    // rest of the disc is dark.
    ExpectGrid([](int k) { return k == 3 || k == 7 ? Cell::kBright : k <= 10 ? Cell::kDark : Cell::kBlack; });
    Click(W().playButton);
    EXPECT_EQ(DriveTrack(), 3);
    // 21 seconds reach one second into the second entry, and 21 more make 42, past the 40 seconds
    // of the whole program.
    Tick(21000);
    EXPECT_EQ(DriveTrack(), 7);
    EXPECT_EQ(W().currentTrack, 7);
    Tick(21000);
    if (repeat) {
      EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
      EXPECT_EQ(DriveTrack(), 3);
      EXPECT_EQ(W().orderPosition, 1);
    } else {
      EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_STOP));
      EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_STOP));
    }
    EXPECT_EQ(PlayedTracks(), repeat ? (std::vector<int>{3, 7, 3}) : (std::vector<int>{3, 7}));
    Close();
    g_sent.clear();
  }
}

TEST_F(PlaybackTest, TheProgramGridAtTheSecondOfFiveTwoNine) {
  StartOn("0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20,0:20");
  Switch(3);
  for (int k : {5, 2, 9}) TrackKey(k);
  Click(W().playButton);
  Click(W().nextButton);
  EXPECT_EQ(W().orderPosition, 2);
  RedrawWindow(H(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  rt::testing::PumpUntilIdle();
  // Entry 5 has been played and is dark; 2, now playing, stays bright with 9 still to come. In the
  // shuffle grid the playing entry is dark instead.
  ExpectGrid([](int k) { return k == 2 || k == 9 ? Cell::kBright : k <= 9 ? Cell::kDark : Cell::kBlack; });
}

TEST_F(PlaybackTest, StopAndTheSwitchToProgramForgetTheProgramAndAnEmptyOneIsRefused) {
  StartOn(kTen);
  Switch(3);
  TrackKey(4);
  TrackKey(2);
  Click(W().playButton);
  Click(W().stopButton);
  // Stop empties the program, so the next Play has nothing to start and must be refused. Switching
  // to normal and back, further down, drops a fresh entry in the same way.
  EXPECT_EQ(W().orderCount, 0);
  int beeps = rt::testing::BeepCount();
  Click(W().playButton);
  EXPECT_EQ(rt::testing::BeepCount(), beeps + 1) << "nothing to play";
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_STOP));
  TrackKey(4);
  Key('N');
  Switch(3);
  EXPECT_EQ(W().orderCount, 0);
  // Track keys while the program plays, and in shuffle mode, are refused.
  TrackKey(1);
  Click(W().playButton);
  // No Tick lies between the refused Play and the next key, so the earlier error sequence still
  // runs and swallows the beep of this refusal. The three seconds after 'S' let it end, and the
  // refusal in shuffle mode then beeps: one in all.
  beeps = rt::testing::BeepCount();
  TrackKey(2);
  EXPECT_EQ(Order(), std::vector<int>{1});
  Key('S');
  Tick(3000);
  TrackKey(2);
  EXPECT_EQ(rt::testing::BeepCount(), beeps + 1) << "one error sequence";
}

TEST_F(PlaybackTest, AStopThePlayerDidNotCauseEndsTheProgramEntry) {
  StartOn(kTen);
  Switch(3);
  TrackKey(2);
  TrackKey(5);
  Click(W().playButton);
  Tick(3000);
  W().device->Stop();   // as another program, or the drive's own key
  Tick(1000);
  EXPECT_EQ(W().currentTrack, 5);
  EXPECT_EQ(DriveTrack(), 5);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  // Entry 5 was the last and repeat is off, so this second stop ends the program and no further
  // entry starts.
  W().device->Stop();
  Tick(1000);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_STOP));
}

TEST_F(PlaybackTest, NextWhilePausedAtTheEndOfTheOrderWithRepeatPlaysTheOrderAgain) {
  StartOn(kTen, "8");
  Switch(3);
  TrackKey(6);
  TrackKey(2);
  Click(W().playButton);
  Click(W().nextButton);
  Click(W().pauseButton);
  // Entry 2 is the second and last, and the player is paused on it. With repeat, Next goes back to
  // the first entry and also ends the pause.
  Click(W().nextButton);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(DriveTrack(), 6);
  EXPECT_EQ(W().orderPosition, 1);
  Tick(21000);
  EXPECT_EQ(DriveTrack(), 2) << "the order goes on";
}

TEST_F(PlaybackTest, InDatabaseModeTheOrderRestartsOnTheDrivesTracks) {
  StartOn("0:05,0:05,0:05", "8");
  Key('S');
  Click(W().playButton);
  // The catalogue shows a record of another disc meanwhile.
  W().panelMode = PlayerWindow::kDatabasePanel;
  // Set by hand to a number the disc in the drive does not have. If a new pass were built from
  // this count, tracks 4 to 14 would turn up among the plays.
  W().trackCount = 14;
  Tick(40000);
  std::vector<int> played = PlayedTracks();
  // Five seconds per track make about eight plays in 40 seconds. More than six means that a third
  // pass has begun, so the order was rebuilt at least twice while the count was wrong.
  EXPECT_GT(played.size(), 6u);
  for (int t : played) EXPECT_LE(t, 3);
  // Panel and count go back to what fits the disc before TearDown closes the player.
  W().panelMode = PlayerWindow::kFullPanel;
  W().trackCount = 3;
}

// ---- The door and new discs ----

TEST_F(PlaybackTest, OpeningTheDoorBlanksThePanelAndClosingItLoadsTheNewDisc) {
  StartOn(kTen);
  Click(W().playButton);
  Tick(3000);
  rt::SimDriveControl::OpenDoor();
  // The door was opened at the drive and not with the player's key, so the player learns of it
  // through its poll.
  Tick(1000);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_OPEN));
  EXPECT_EQ(Shows(W().trackDisplay), 0);
  for (diskorax::LcdDisplay* d :
       {W().minuteDisplay, W().secondDisplay, W().lengthMinuteDisplay, W().lengthSecondDisplay})
    EXPECT_EQ(Shows(d), -1);
  ExpectGrid([](int) { return Cell::kDark; });
  EXPECT_EQ(LitPixels(RECT{14, Cy() + 105, 291, Cy() + 120}), 0) << "the disc line is clear";
  EXPECT_EQ(rt::testing::ClientPixel(H(), 107, Cy() + 43), RGB(128, 128, 128));
  EXPECT_TRUE(W().modeSwitch->Locked());
  // Every key but Eject is refused.
  int beeps = rt::testing::BeepCount();
  Click(W().playButton);
  EXPECT_EQ(rt::testing::BeepCount(), beeps + 1);

  rt::SimDisc other;
  ASSERT_TRUE(rt::ParseSimDisc("0:30,0:30,0:30,0:30", &other));
  rt::SimDriveControl::RemoveDisc();
  rt::SimDriveControl::InsertDisc(other);
  Click(W().ejectButton);   // closes the door
  Tick(2000);
  EXPECT_EQ(W().trackCount, 4);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_STOP));
  // Stopped with a new disc, the track display shows how many tracks there are, here 4.
  EXPECT_EQ(Shows(W().trackDisplay), 4);
  EXPECT_EQ(W().trackTitles.size(), 4u);
  EXPECT_FALSE(W().modeSwitch->Locked());
  EXPECT_GT(LitPixels(RECT{14, Cy() + 105, 291, Cy() + 120}), 50);
  ExpectGrid([](int k) { return k <= 4 ? Cell::kBright : Cell::kBlack; });
}

TEST_F(PlaybackTest, AProgramDoesNotSurviveADiscChange) {
  std::string fourteen = kTwelve;
  fourteen += ",0:20,0:20";
  StartOn(fourteen.c_str());
  Switch(3);
  // 12 and 14 do not exist on the ten-track disc that follows, so an entry left over would be one
  // the new disc cannot play.
  TrackKey(12);
  TrackKey(14);
  Click(W().ejectButton);
  Tick(1000);
  EXPECT_EQ(W().orderCount, 0);
  rt::SimDisc ten;
  ASSERT_TRUE(rt::ParseSimDisc(kTen, &ten));
  rt::SimDriveControl::RemoveDisc();
  rt::SimDriveControl::InsertDisc(ten);
  rt::SimDriveControl::CloseDoor();
  Tick(2000);
  ASSERT_EQ(W().trackCount, 10);
  // Leaves just the commands sent after the disc change for PlayedTracks to look at.
  g_sent.clear();
  Click(W().playButton);
  EXPECT_TRUE(PlayedTracks().empty());
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_STOP));
}

TEST_F(PlaybackTest, EjectWhilePausedOpensTheDoorAndThePollSeesIt) {
  StartOn(kTen);
  Click(W().playButton);
  Click(W().pauseButton);
  Click(W().ejectButton);
  EXPECT_TRUE(rt::SimDriveControl::DoorOpen());
  // The door is open at once, but deviceMode changes only when the poll has asked the drive.
  Tick(1000);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_OPEN));
}

TEST_F(PlaybackTest, EjectOnAClosedEmptyDriveOpensTheDoorAndASecondClosesIt) {
  StartOn(kTen);
  rt::SimDriveControl::OpenDoor();
  rt::SimDriveControl::RemoveDisc();
  rt::SimDriveControl::CloseDoor();
  Tick(1000);
  Click(W().ejectButton);
  EXPECT_TRUE(rt::SimDriveControl::DoorOpen()) << "empty and closed: not ready, yet the door opens";
  Tick(1000);
  Click(W().ejectButton);
  EXPECT_FALSE(rt::SimDriveControl::DoorOpen());
}

TEST_F(PlaybackTest, AutoplayStartsANewDiscInItsMode) {
  StartOn(kTen, "1");
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY)) << "at start-up";
  Key('S');
  Click(W().ejectButton);
  Tick(1000);
  // Closed at the drive, so the poll has to find the disc and start it without any key. The switch
  // still stands at shuffle, hence the fresh order of ten tracks.
  rt::SimDriveControl::CloseDoor();
  Tick(2000);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(W().playMode, 1);
  EXPECT_EQ(DriveTrack(), W().order[1]);
  EXPECT_EQ(Order().size(), 10u);
}

// ---- Failures ----

TEST_F(PlaybackTest, AStartTheDriveRefusesLeavesThePlayerStoppedWithOneMessage) {
  std::vector<std::string> texts;
  // Only data: the disc begins at its first audio track, and this one has none.
  ASSERT_TRUE(rt::SimDriveControl::Reset("d1:00,d0:20"));
  // Repeat is on so that the test can tell a failed start from the end of a disc: were the two
  // confused, the player would try again and more than one message would come up in the five
  // seconds.
  WritePrivateProfileString("Settings", "Options", "8", player_test::SettingsPath().c_str());
  Start();
  texts = MessagesDuring([&] {
    Click(W().playButton);
    Tick(5000);
  });
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], player_test::Text(2));
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_STOP));
  EXPECT_EQ(rt::testing::ClientPixel(H(), 107, Cy() + 43), RGB(128, 128, 128));
}

TEST_F(PlaybackTest, AFailingPlayStopsThePlayerWithTheErrorIndication) {
  StartOn(kTen);
  Switch(3);
  TrackKey(2);
  TrackKey(3);
  Click(W().playButton);
  Tick(2000);
  int beeps = rt::testing::BeepCount();
  // The drive stops being ready in the middle of entry 2. The poll has to take this as a failure,
  // with one beep, and not as the entry's end, which would start track 3.
  rt::SimDriveControl::SetReady(false);
  Tick(1000);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_STOP));
  EXPECT_EQ(rt::testing::BeepCount(), beeps + 1);
}

TEST_F(PlaybackTest, TheMixerAndTheHelpSayWhatIsMissing) {
  StartOn(kTen);
  // No mixer is set up at this point, which has its own text. A command that is set but cannot be
  // started, as below, is named in the message instead.
  EXPECT_EQ(MessagesDuring([&] { Click(W().mixerButton); }), std::vector<std::string>{player_test::Text(4)});
  std::strcpy(W().mixerCommand, "/nonexistent/mixer --x");
  std::vector<std::string> texts = MessagesDuring([&] { Key('M'); });
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("/nonexistent/mixer --x"), std::string::npos);
  // This test program has no help file beside it.
  diskorax::Module().helpFile = "/nonexistent/DISKORAX.HLP";
  texts = MessagesDuring([&] { SendMessage(H(), WM_COMMAND, PlayerWindow::kHelpCommand, 0); });
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("DISKORAX.HLP"), std::string::npos);
  // A help file that is there but faulty: the help window gives the reason,
  // the player does not call the file missing as well.
  const std::string faulty =
      (std::filesystem::temp_directory_path() / ("diskora-help-" + std::to_string(::getpid()) + ".HLP")).string();
  std::ofstream(faulty) << "@topic a A\n@bild x.bmp\n";
  diskorax::Module().helpFile = faulty;
  // A help window left open earlier would otherwise be found below and taken for the one this call
  // opens.
  if (HWND earlier = FindWindow("RtHelpWindow", nullptr)) DestroyWindow(earlier);
  texts = MessagesDuring([&] { SendMessage(H(), WM_COMMAND, PlayerWindow::kHelpCommand, 0); });
  // The text after << is evaluated only if the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(texts.empty()) << texts.front();
  HWND help = FindWindow("RtHelpWindow", nullptr);
  EXPECT_NE(help, 0);
  if (help) DestroyWindow(help);
  std::filesystem::remove(faulty);
}

TEST_F(PlaybackTest, AMixerWhosePathHoldsBlanksAndQuotesStarts) {
  namespace fs = std::filesystem;
  // Blanks, quotes and "$HOME" in a single name: a command line that was split, or expanded by a
  // shell, would not find the program. The process number keeps runs side by side apart.
  fs::path dir = fs::temp_directory_path() / ("diskora mixer \"$HOME\" " + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path program = dir / "Laut staerke";
  fs::path marker = dir / "started";
  {
    std::ofstream script(program);
    // The script leaves its mark beside itself, going by $0, so the file appears only if the
    // program was reached under its true path. The stream's scope ends before the start, which
    // leaves the script fully written and closed.
    script << "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  StartOn(kTen);
  std::string command = diskorax::MixerCommandFor(program.string());
  // Strictly less, because the terminating zero needs a place in the buffer as well.
  ASSERT_LT(command.size(), sizeof W().mixerCommand);
  std::strcpy(W().mixerCommand, command.c_str());
  EXPECT_TRUE(MessagesDuring([&] { Click(W().mixerButton); }).empty());
  // The mixer is a process of its own and runs in real time, which the test clock cannot move. The
  // loop looks every 10 ms, for 5 seconds at most.
  for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(marker)) << command;
  fs::remove_all(dir);
  // A path without special characters is returned unchanged, with no quotes added.
  EXPECT_EQ(diskorax::MixerCommandFor("/usr/bin/alsamixer"), "/usr/bin/alsamixer");
}

// ---- Errors and the minimized window ----

TEST_F(PlaybackTest, ThreeQuickErrorsBeepOnce) {
  StartOn(kTen);
  int beeps = rt::testing::BeepCount();
  for (int i = 0; i < 3; ++i) {
    Click(W().previousButton);   // stopped: refused (with its own extra beep)
    Tick(100);
  }
  // Prev adds a beep of its own before each error; the error itself beeps once.
  EXPECT_EQ(rt::testing::BeepCount(), beeps + 3 + 1);
  beeps = rt::testing::BeepCount();
  for (int i = 0; i < 3; ++i) Click(W().pauseButton), Key('4'), Key('0');
  // The sequence begun by the refused Prev may still run or end on the way, so either no beep or
  // one is right.
  EXPECT_LE(rt::testing::BeepCount(), beeps + 1);
  Tick(3000);
  EXPECT_EQ(diskorax::Module().errorBlink, 0);
  EXPECT_EQ(CountPixels(H(), RECT{156, Cy() + 38, 187, Cy() + 45}, kBlack), 31 * 7);
}

TEST_F(PlaybackTest, TheMinimizedCaptionFollowsThePlayingTrack) {
  StartOn(kTen);
  TrackKey(4);
  SendMessage(H(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  rt::testing::PumpUntilIdle();
  char text[64];
  GetWindowText(H(), text, sizeof text);
  EXPECT_STREQ(text, "Diskora - Spur 4");
  // Remembered while track 4 plays; the frame must be another one after 21 seconds, when the
  // caption has gone on to track 5.
  WORD frame = diskorax::Module().iconFrame;
  Tick(21000);
  GetWindowText(H(), text, sizeof text);
  EXPECT_STREQ(text, "Diskora - Spur 5");
  EXPECT_NE(diskorax::Module().iconFrame, frame) << "the icon turns";
}

// ---- Keyboard ----

TEST_F(PlaybackTest, TypedNumbersChooseATrackAndRefuseWhatTheDiscHasNot) {
  StartOn(kTwelve);
  int cy = Cy();
  // The sign that stands between the first and the second digit; the checks below use it to see
  // whether a number is still half typed.
  auto indicator = [&] { return ShowsPicture(H(), 154, cy + 74, "BMP_TITEL", 0, 0, 25, 7); };
  Key('1');
  EXPECT_TRUE(indicator());
  Key('2');
  EXPECT_FALSE(indicator());
  EXPECT_EQ(DriveTrack(), 12);
  EXPECT_EQ(W().currentTrack, 12);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));

  struct Case {
    UINT first, second;
  };
  // 40 and 99 lie far beyond the twelve tracks, 13 just one past the end, and 00 would be track
  // zero.
  for (Case c : {Case{'4', '0'}, Case{'1', '3'}, Case{'0', '0'}, Case{'9', '9'}}) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.first)) + static_cast<char>(c.second));
    // Lets the error sequence of the case before run out, so that the next refusal can beep again.
    // Four times three seconds are 12, so the 20-second track 12 is still playing at the end.
    Tick(3000);
    g_sent.clear();
    int beeps = rt::testing::BeepCount();
    Key(c.first);
    Key(c.second);
    EXPECT_EQ(rt::testing::BeepCount(), beeps + 1);
    EXPECT_EQ(DriveTrack(), 12);
    for (const Sent& s : g_sent) EXPECT_NE(s.message, static_cast<UINT>(MCI_SEEK));
  }
  // Esc after one digit cancels it; the next Esc stops.
  Key('0');
  EXPECT_TRUE(indicator());
  Key(VK_ESCAPE);
  EXPECT_FALSE(indicator());
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  Key('5');
  EXPECT_EQ(DriveTrack(), 12) << "one digit does nothing yet";
  // The first Esc merely drops the waiting 5; the second finds no digit and stops the disc.
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_STOP));
  // Digits in shuffle mode are refused.
  Tick(3000);
  Key('S');
  int beeps = rt::testing::BeepCount();
  Key('3');
  EXPECT_EQ(rt::testing::BeepCount(), beeps + 1);
  EXPECT_FALSE(indicator());
}

TEST_F(PlaybackTest, TheKeysPressTheirButtons) {
  StartOn(kTen);
  Key(VK_SPACE);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  // A key works its button as the mouse would, and the focus moves to that button too.
  EXPECT_EQ(GetFocus(), W().playButton->Handle());
  Key(VK_RIGHT);
  EXPECT_EQ(DriveTrack(), 2);
  Tick(3000);
  Key(VK_LEFT);
  EXPECT_EQ(DriveTrack(), 2);
  EXPECT_LT(DriveFrames(), 75);
  Key('P');
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PAUSE));
  Key('P');
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PLAY));
  // N at Normal does nothing; S and N move the switch.
  int position = W().modeSwitch->Position();
  Key('N');
  EXPECT_EQ(W().modeSwitch->Position(), position);
  Key('S');
  EXPECT_EQ(W().modeSwitch->Position(), 2);
  EXPECT_GT(LitPixels(RECT{89, Cy() + 74, 117, Cy() + 81}), 0) << "the shuffle lamp";
  Key('N');
  EXPECT_EQ(W().modeSwitch->Position(), 1);
  // In the small layout Esc, Space and P still work.
  Key('G');
  ASSERT_EQ(W().panelMode, PlayerWindow::kSmallPanel);
  // No digit is waiting, so Esc acts as Stop here.
  Key(VK_ESCAPE);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_STOP));
  Key(VK_SPACE);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  Key('G');
  EXPECT_EQ(W().panelMode, PlayerWindow::kFullPanel);
}

// ---- Enhanced discs: data tracks among the audio tracks ----

// Every pass over the disc plays each audio track once, in the mode's order,
// never a data track, with no error; repeat starts the next pass.
TEST_F(PlaybackTest, EnhancedDiscsPlayEveryAudioTrackOncePerPassWithoutAnError) {
  struct Layout {
    const char* name;
    const char* disc;
    // In rising order, because the check of a shuffled pass sorts what was heard and compares it
    // with this list.
    std::vector<int> audio;
    int data;
  };
  const Layout layouts[] = {
      {"data last", "0:04,0:04,0:04,d0:30", {1, 2, 3}, 4},
      {"data first", "d0:30,0:04,0:04,0:04", {2, 3, 4}, 1},
      {"data in the middle", "0:04,d0:30,0:04,0:04", {1, 3, 4}, 2},
  };
  struct Mode {
    const char* name;
    int position;
    bool repeat;
  };
  const Mode modes[] = {{"normal", 1, false}, {"normal, repeat", 1, true},  {"shuffle", 2, false},
                        {"shuffle, repeat", 2, true}, {"program", 3, false}, {"program, repeat", 3, true}};
  for (const Layout& l : layouts) {
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std::string(l.name) + ", " + mode.name);
      StartOn(l.disc, mode.repeat ? "8" : "0");
      Switch(mode.position);
      std::vector<int> programmed;
      if (mode.position == 3) {
        // The data track is refused and not programmed.
        int beeps = rt::testing::BeepCount();
        TrackKey(l.data);
        EXPECT_EQ(rt::testing::BeepCount(), beeps + 1);
        EXPECT_EQ(W().orderCount, 0);
        Tick(3000);   // the error sequence ends
        // Third, first, second: for "data first" this is 4, 2, 3. It differs from the disc's
        // order, so a player that ignored the program would be noticed.
        programmed = {l.audio[2], l.audio[0], l.audio[1]};
        for (int t : programmed) TrackKey(t);
      }
      int beeps = rt::testing::BeepCount();
      std::vector<int> heard;
      std::vector<std::string> texts = MessagesDuring([&] {
        Click(W().playButton);
        if (mode.position == 2) {
          for (int t : Order()) EXPECT_NE(t, l.data) << "the shuffle order holds no data track";
          EXPECT_EQ(W().orderCount, 3);
        }
        // Two passes and a bit, sampled every half second.
        for (int i = 0; i < 60; ++i) {
          // A track is noted when it differs from the one before. Should a shuffled pass begin
          // with the track that ended the last, the two count as one: of about eight starts, the
          // two pass changes could cost two, which still leaves the six asked for below.
          if (DriveMode() == MCI_MODE_PLAY && (heard.empty() || heard.back() != DriveTrack()))
            heard.push_back(DriveTrack());
          Tick(500);
        }
      });
      EXPECT_TRUE(texts.empty());
      EXPECT_EQ(rt::testing::BeepCount(), beeps) << "no error is shown";
      ASSERT_GE(heard.size(), 3u);
      std::vector<int> pass(heard.begin(), heard.begin() + 3);
      if (mode.position == 1) {
        EXPECT_EQ(pass, l.audio);
      } else if (mode.position == 3) {
        EXPECT_EQ(pass, programmed);
      }
      std::vector<int> sorted = pass;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, l.audio);
      if (mode.repeat) {
        EXPECT_GE(heard.size(), 6u) << "repeat plays the disc again";
        EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
        if (mode.position == 1 && heard.size() >= 6) {
          EXPECT_EQ(std::vector<int>(heard.begin() + 3, heard.begin() + 6), l.audio);
        }
      } else {
        // Exactly three: a fourth entry would mean a data track or a second pass without repeat.
        EXPECT_EQ(heard.size(), 3u);
        EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_STOP));
      }
      Close();
    }
  }
}

TEST_F(PlaybackTest, NextAndPrevPassOverDataTracks) {
  StartOn("0:20,d0:20,0:20,d0:20");
  Click(W().playButton);
  Tick(2000);
  Click(W().nextButton);
  EXPECT_EQ(DriveTrack(), 3);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  Click(W().previousButton);   // in the first second: over the data track to track 1
  Tick(1000);
  EXPECT_EQ(DriveTrack(), 1);
  Click(W().nextButton);
  Tick(500);
  int beeps = rt::testing::BeepCount();
  Click(W().nextButton);       // the last audio track: nothing without repeat
  Tick(1000);
  EXPECT_EQ(DriveTrack(), 3);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(rt::testing::BeepCount(), beeps);
}

TEST_F(PlaybackTest, AStoredProgramLosesItsDataEntriesAndAnEmptyOneIsRefused) {
  StartOn("0:20,d0:20,0:20");
  Switch(3);
  struct Case {
    std::vector<int16_t> stored;
    std::vector<int> kept;
  };
  // On this disc 2 is the data track and 4 does not exist. {2, 3, 1} therefore shrinks to {3, 1}
  // with its order kept, while {2} and {4, 2} leave nothing.
  const Case cases[] = {{{2, 3, 1}, {3, 1}}, {{2}, {}}, {{4, 2}, {}}};
  for (const Case& c : cases) {
    W().order.fill(0);
    // Entries go in from slot 1, as the player counts them; the fill before it clears what the
    // last case left behind.
    for (size_t i = 0; i < c.stored.size(); ++i) W().order[i + 1] = c.stored[i];
    W().orderCount = static_cast<int16_t>(c.stored.size());
    W().orderPosition = 1;
    W().LoadDiscAtStartUp();   // the disc's program as the lookup leaves it
    EXPECT_EQ(Order(), c.kept);
    int beeps = rt::testing::BeepCount();
    Click(W().playButton);
    if (c.kept.empty()) {
      EXPECT_EQ(rt::testing::BeepCount(), beeps + 1) << "an empty program is refused";
      EXPECT_NE(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
    } else {
      EXPECT_EQ(DriveTrack(), c.kept[0]);
      EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
      Click(W().stopButton);
    }
    // Ends the error sequence of a refused program, so that the beep of the next case can be
    // counted.
    Tick(3000);
  }
}

// Next on a disc longer than the grid goes on past track 25, and on its own
// last track starts again with repeat.
TEST_F(PlaybackTest, NextPastTheGridsTwentyFifthTrack) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += i ? ",0:20" : "0:20";
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat" : "no repeat");
    StartOn(thirty.c_str(), repeat ? "8" : "0");
    SendMessage(H(), WM_COMMAND, 220 + 25, 0);   // typed 25: the grid's last
    Tick(1000);
    Click(W().nextButton);
    Tick(1000);
    EXPECT_EQ(DriveTrack(), 26);
    // Moves the drive itself to five seconds into track 30, past the player. The Tick after it
    // gives the poll time to notice, so that Next starts from track 30 and not from 26.
    W().device->Play(static_cast<LONG>(MCI_MAKE_TMSF(30, 0, 5, 0)), 0);
    Tick(1000);
    Click(W().nextButton);
    Tick(1000);
    EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
    EXPECT_EQ(DriveTrack(), repeat ? 1 : 30);
    Close();
  }
}

// The media keys act as the panel's keys: play/pause starts a stopped disc
// and pauses or resumes a running one.
TEST_F(PlaybackTest, TheMediaKeysPressTheTransportKeys) {
  StartOn(kTen);
  struct Step {
    UINT key;
    DWORD mode;
    int track;
  };
  // The steps build on one another, each starting where the last one ended. The same play/pause
  // key therefore has three outcomes: start, pause and resume. After Stop the drive reads track 1.
  const Step steps[] = {
      {VK_MEDIA_PLAY_PAUSE, MCI_MODE_PLAY, 1},
      {VK_MEDIA_NEXT_TRACK, MCI_MODE_PLAY, 2},
      {VK_MEDIA_PLAY_PAUSE, MCI_MODE_PAUSE, 2},
      {VK_MEDIA_PLAY_PAUSE, MCI_MODE_PLAY, 2},
      {VK_MEDIA_NEXT_TRACK, MCI_MODE_PLAY, 3},
      {VK_MEDIA_PREV_TRACK, MCI_MODE_PLAY, 2},   // within the track's first second
      {VK_MEDIA_STOP, MCI_MODE_STOP, 1},
  };
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(W().deviceMode, s.mode) << "key " << s.key;
    EXPECT_EQ(DriveTrack(), s.track) << "key " << s.key;
  }
}

// ---- Fast search ----

class SearchTest : public PlaybackTest {
 protected:
  // Holds a search button with the mouse for `ms`, then lets go over it or
  // off it.
  void Hold(PlayerButton* b, DWORD ms, bool releaseOff = false) {
    POINT p = At(b->Handle(), 5, 5);
    rt::testing::Press(p);
    Tick(ms);
    // 60 pixels higher is off the button, so the release there makes no click. The search must end
    // all the same.
    rt::testing::Release(releaseOff ? POINT{p.x, p.y - 60} : p);
  }
  // The shown search position, in seconds.
  int Shown() const { return Shows(W().minuteDisplay) * 60 + Shows(W().secondDisplay); }
  // The last seek the player sent.
  DWORD LastSeek() const {
    // Searched from the newest entry back. 0 means that no seek with a target was sent, and a real
    // target is never 0 because track numbers begin at 1.
    for (auto it = g_sent.rbegin(); it != g_sent.rend(); ++it)
      if (it->message == MCI_SEEK && (it->flags & MCI_TO)) return it->to;
    return 0;
  }
};

TEST_F(SearchTest, TheReleasePlaysOnOneSecondAndOneFrameAfterTheShownPosition) {
  StartOn("2:00,2:00");
  Click(W().playButton);
  Tick(10000);
  // 250 ms to the first step, then every 80 ms three seconds on.
  Hold(W().forwardButton, 250 + 80 * 5 + 10);
  EXPECT_FALSE(diskorax::Module().seeking);
  DWORD seek = LastSeek();
  EXPECT_EQ(MCI_TMSF_TRACK(seek), 1);
  // Playing began its search at 0:10; five steps of three seconds show 0:25, and the release adds
  // one, so the seek goes to 0:26 and frame 1. The extra 10 ms of holding keep the release clear
  // of the last step.
  EXPECT_EQ(MCI_TMSF_MINUTE(seek) * 60 + MCI_TMSF_SECOND(seek), 10 + 15 + 1);
  EXPECT_EQ(MCI_TMSF_FRAME(seek), 1);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PLAY));
  // At x:59 the target is the next minute's second 0, not second 60.
  W().device->SeekTo(1, 0, 53, 0);
  W().device->Resume();
  // Two steps from 0:53 show 0:59. The second added on release has to carry over, giving 1:00
  // where a plain sum would give 0:60.
  Hold(W().forwardButton, 250 + 80 * 2 + 10);
  seek = LastSeek();
  EXPECT_EQ(MCI_TMSF_MINUTE(seek), 1);
  EXPECT_EQ(MCI_TMSF_SECOND(seek), 0);
}

TEST_F(SearchTest, EveryBoundThePlayerSetsIsTheTracksLastFrame) {
  // Lengths with frames: a bound that dropped them would cut each track short.
  StartOn("0:20.40,0:30.11,0:25.05");
  // The end of the latest bounded play. The log is cleared before the later checks, so an earlier
  // bound cannot be taken for the one under test.
  auto lastBound = [] {
    for (auto it = g_sent.rbegin(); it != g_sent.rend(); ++it)
      if (it->message == MCI_PLAY && (it->flags & MCI_TO)) return it->to;
    return DWORD{0};
  };
  Switch(3);
  TrackKey(2);
  TrackKey(3);
  Click(W().playButton);
  EXPECT_EQ(lastBound(), MCI_MAKE_TMSF(2, 0, 30, 11)) << "the program's first entry";
  Tick(3000);
  g_sent.clear();
  Hold(W().forwardButton, 250 + 80 * 2 + 10);
  EXPECT_EQ(lastBound(), MCI_MAKE_TMSF(2, 0, 30, 11)) << "the release of a search";
  Click(W().stopButton);
  Switch(1);
  Click(W().playButton);
  Tick(2000);
  g_sent.clear();
  // Moving to shuffle while a track plays has to give it an end, or the disc would run on into the
  // next number instead of the next entry. The end is the track's full length, 0:20 and 40 frames.
  Switch(2);
  EXPECT_EQ(lastBound(), MCI_MAKE_TMSF(1, 0, 20, 40)) << "the switch to shuffle while playing";
}

TEST_F(SearchTest, ASearchWhileTheLastMomentsOfTheEntryBeforeSoundStartsFromTheEntryDue) {
  // The drive tells an entry's end 300 ms ahead and the next one is queued
  // behind it: a search begun then belongs to the entry now due.
  StartOn("0:20,0:20");
  Switch(3);
  TrackKey(1);
  TrackKey(2);
  Click(W().playButton);
  // 19710 ms, which is 290 before the end and so just inside the 300 ms in which the next entry is
  // already queued while the old one sounds.
  Tick(20000 - 290);
  ASSERT_EQ(W().currentTrack, 2) << "the next entry is queued";
  ASSERT_EQ(DriveTrack(), 1) << "the first one still sounds";
  g_sent.clear();
  // Long enough for the search to begin at 250 ms, but too short for a step 80 ms later. The
  // position is still 0:00 of track 2, and the release adds its second and frame: 0:01 and 1.
  Hold(W().forwardButton, 260);
  EXPECT_EQ(LastSeek(), MCI_MAKE_TMSF(2, 0, 1, 1)) << "one second and a frame into track 2";
}

TEST_F(SearchTest, ForwardRunsAcrossTrackEndsInNormalAndProgramOrder) {
  for (bool program : {false, true}) {
    SCOPED_TRACE(program ? "program" : "normal");
    StartOn("0:09,0:09,0:09,0:09");
    if (program) {
      Switch(3);
      TrackKey(1);
      TrackKey(3);
    }
    Click(W().playButton);
    Tick(3000);
    // From 0:03 on: three steps reach the end of 0:09, then the next entry.
    Hold(W().forwardButton, 250 + 80 * 4 + 10);
    // The search follows the order in force: after track 1 the program goes on with 3 and leaves
    // out 2.
    int next = program ? 3 : 2;
    EXPECT_EQ(W().currentTrack, next);
    EXPECT_TRUE(CellIs(1, Cell::kDark));
    EXPECT_EQ(DriveTrack(), next);
    EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
    Close();
  }
}

TEST_F(SearchTest, ForwardOnTheLastTrackRunsToTheEndAndTheReleaseStops) {
  StartOn("0:09,0:09");
  TrackKey(2);
  POINT p = At(W().forwardButton->Handle(), 5, 5);
  rt::testing::Press(p);
  // Six steps are 18 seconds, twice the length of the track, so the search is sure to have reached
  // the end. The button is pressed by hand and not with Hold because the state is checked while it
  // is down.
  Tick(250 + 80 * 6 + 10);
  EXPECT_EQ(Shown(), 8);
  EXPECT_TRUE(diskorax::Module().seekAtEnd);
  rt::testing::Release(p);
  // With seekAtEnd set there is nothing left to play and repeat is off, so the release stops the
  // disc instead of seeking.
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_STOP));
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_STOP));
}

TEST_F(SearchTest, RewindAtTheStartOfTrackThreeGoesOnFromTheEndOfTrackTwo) {
  StartOn("0:30,0:30,0:30");
  TrackKey(3);
  POINT p = At(W().rewindButton->Handle(), 5, 5);
  rt::testing::Press(p);
  Tick(250 + 80 + 10);   // the first step and one more
  EXPECT_EQ(W().currentTrack, 2);
  EXPECT_EQ(Shown(), 30);
  // Track 3 is again still to come, so its cell turns bright once the search has gone back into
  // track 2.
  EXPECT_TRUE(CellIs(3, Cell::kBright));
  EXPECT_EQ(Shows(W().trackDisplay), 2);
  rt::testing::Release(p);
  EXPECT_EQ(DriveTrack(), 2);
  EXPECT_GE(DriveFrames(), 28 * 75) << "inside track 2, near its end";
  // At the very start of the disc rewind stays at 0:00.
  TrackKey(1);
  Hold(W().rewindButton, 250 + 80 * 3 + 10);
  EXPECT_EQ(DriveTrack(), 1);
  EXPECT_FALSE(AskedForTrackZero());
}

TEST_F(SearchTest, ASearchAlwaysEndsAndAShortClickSeeksNothing) {
  StartOn(kTen);
  Click(W().playButton);
  Tick(5000);
  // Released off the button: no click, but the search ends and play goes on.
  Hold(W().forwardButton, 250 + 80 * 2 + 10, true);
  EXPECT_FALSE(diskorax::Module().seeking);
  EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PLAY));
  Tick(2000);
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  int shown = Shown();
  Tick(2000);
  EXPECT_EQ(Shown(), shown + 2) << "the poll follows the drive again";
  // A click shorter than the first repeat.
  g_sent.clear();
  // Press and release with no time between them, so the 250 ms never pass. The play goes on and no
  // seek may be in the log.
  Click(W().rewindButton);
  for (const Sent& s : g_sent) EXPECT_NE(s.message, static_cast<UINT>(MCI_SEEK));
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  // Up and Down hold the buttons from the keyboard.
  rt::testing::KeyDown(VK_UP);
  // More key-downs without a key-up are what a held key's auto-repeat sends; after them the search
  // is running and the button is shown pressed.
  rt::testing::KeyDown(VK_UP);
  rt::testing::KeyDown(VK_UP);
  EXPECT_TRUE(diskorax::Module().seeking);
  EXPECT_TRUE(W().forwardButton->Pressed());
  rt::testing::KeyUp(VK_UP);
  EXPECT_FALSE(diskorax::Module().seeking);
  EXPECT_FALSE(W().forwardButton->Pressed());
  EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
  // Stopped, the release is refused and leaves no search behind.
  Click(W().stopButton);
  int beeps = rt::testing::BeepCount();
  Click(W().forwardButton);
  EXPECT_EQ(rt::testing::BeepCount(), beeps + 1);
  EXPECT_FALSE(diskorax::Module().seeking);
}

}  // namespace

// ---- A picture for the README ----

namespace {

// A search held by Up or Down whose key-up goes to another window (the focus
// moved while the key was down) still ends: on the focus loss, or when
// playback starts again; the poll then follows the drive once more.
TEST_F(SearchTest, ASearchWhoseKeyUpNeverComesEndsAndThePollFollowsAgain) {
  // The three ways out of a search that gets no key-up, each tried with a fresh player.
  enum class Then { kFocusMoves, kPause, kPlay };
  for (Then then : {Then::kFocusMoves, Then::kPause, Then::kPlay}) {
    SCOPED_TRACE(static_cast<int>(then));
    StartOn("1:00,1:00");
    Click(W().playButton);
    Tick(5000);
    for (int i = 0; i < 4; ++i) SendMessage(H(), WM_KEYDOWN, VK_UP, 0);   // held, with auto-repeat
    ASSERT_TRUE(diskorax::Module().seeking);
    // Created only in the case where the focus moves; in the others it stays 0 and nothing is
    // destroyed at the end.
    HWND other = 0;
    if (then == Then::kFocusMoves) {
      other = CreateWindow("STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
      SetActiveWindow(other);
      rt::testing::PumpUntilIdle();
      EXPECT_FALSE(W().forwardButton->Pressed());
    } else if (then == Then::kPause) {
      Click(W().pauseButton);   // the search's pause: the disc plays on
    } else {
      Click(W().playButton);
    }
    EXPECT_FALSE(diskorax::Module().seeking);
    EXPECT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PLAY));
    EXPECT_EQ(DriveMode(), static_cast<DWORD>(MCI_MODE_PLAY));
    Tick(4000);
    // Whole seconds of the drive against the display. A search still going on would hold the
    // display at its own position while the drive ran on for four seconds.
    EXPECT_NEAR(Shown(), DriveFrames() / 75, 1) << "the poll shows the time again";
    // The drive is sent to track 2 behind the player's back, so the track display can change only
    // if the poll really follows it again.
    W().device->Play(static_cast<LONG>(MCI_MAKE_TMSF(2, 0, 1, 0)), 0);
    Tick(1500);
    EXPECT_EQ(Shows(W().trackDisplay), 2) << "and follows a track change";
    if (other) DestroyWindow(other);
    Close();
  }
}

// Adds nothing to the fixture, but its own suite name lets a gtest filter pick the picture test or
// leave it out.
class PlaybackPicture : public PlaybackTest {};

TEST_F(PlaybackPicture, TheProgramPlaying) {
  StartOn("4:12,3:47,5:03,2:58,6:21,4:40,3:15,7:02,4:09,3:33,5:48,4:26");
  Switch(3);
  for (int k : {3, 7, 5, 10}) TrackKey(k);
  Click(W().playButton);
  Click(W().nextButton);
  // Next has gone to track 7, which lasts 3:15, so 83 seconds stay well inside it and the picture
  // shows a time with minutes and seconds.
  Tick(83000);   // into the second entry, the blinking cell bright
  EXPECT_EQ(W().currentTrack, 7);
  std::string dir = std::string(PLAYER_TEST_OUTPUT) + "/screenshots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(rt::testing::WriteWindowPng(H(), dir + "/panel-program.png"));
}

}  // namespace
