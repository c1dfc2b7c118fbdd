// The "cdaudio" device on the simulated drive, under the test clock: through
// CdAudioDevice as the player drives it, and through mciSendCommand for the
// flags and errors CdAudioDevice never sends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "cdaudio/CdAudioDevice.h"
#include "runtime/clock.h"
#include "runtime/mmsystem.h"
#include "runtime/profile.h"
#include "runtime/testing.h"
#include "runtime/window.h"

namespace {

// Tracks 1-3 audio, 4 data, 5 audio: 4:12.30, 3:00.10, 2:30, 10:00, 2:00.
constexpr const char* kDisc = "4:12.30,3:00.10,2:30,d10:00,2:00";

// A place on the disc as track, minute, second and frame, where a second has 75 frames. The
// equality operator is there so that EXPECT_EQ can compare whole positions instead of four
// numbers.
struct Tmsf {
  int t, m, s, f;
  bool operator==(const Tmsf& o) const { return t == o.t && m == o.m && s == o.s && f == o.f; }
};
// Found by gtest when a comparison fails. The fields are int and not BYTE, as a stream would print
// a BYTE as a character. Nothing is padded: {1, 4, 12, 7} comes out as 1:4:12.7.
std::ostream& operator<<(std::ostream& os, const Tmsf& p) {
  return os << p.t << ":" << p.m << ":" << p.s << "." << p.f;
}

// Gives each test the disc above, a window to receive notifications and an opened device. Tests
// move time with Advance, which is why they can expect exact frames: a position is the elapsed
// milliseconds times 75 / 1000, rounded down.
class SimDeviceTest : public ::testing::Test {
 protected:
  // The order matters: the drive is named and loaded before the device opens it, and the window
  // exists before the device is built on it. A failed ASSERT ends the setup and skips the test
  // body, but TearDown still runs.
  void SetUp() override {
    rt::testing::Init();
    setenv("DISKORA_CDAUDIO", "sim:", 1);
    ASSERT_TRUE(rt::SimDriveControl::Reset(kDisc));
    // The class name is registered for the whole process while the fixture is built anew for each
    // test, so the flag has to outlive the fixture. It is set after the success, so that a failed
    // registration is tried again by the next test.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "CdTestSink";
      ASSERT_NE(RegisterClass(&wc), 0);
      registered = true;
    }
    window = CreateWindow("CdTestSink", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    device = std::make_unique<CdAudioDevice>(window);
    ASSERT_EQ(device->Open(), 0);
    // Throws away whatever the open has posted, so that the first Drain in a test shows that
    // test's own notifications.
    Drain();
  }
  // The device goes first because it holds the handle of the window.
  void TearDown() override {
    device.reset();
    DestroyWindow(window);
  }

  // MM_MCINOTIFY codes that have arrived, in order; each checked for the device id.
  std::vector<WPARAM> Drain() {
    std::vector<WPARAM> codes;
    MSG msg;
    // Takes what is queued and does not wait, so an empty result means that nothing has been
    // posted up to this moment of the test clock. The range of a single message leaves other
    // window messages in the queue.
    while (PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
      codes.push_back(msg.wParam);
      // The low word of lParam is the id of the device that notifies. After several messages the
      // last id remains, and a Drain that finds nothing leaves the earlier one.
      lastDeviceId = static_cast<WORD>(msg.lParam);
    }
    return codes;
  }
  void Advance(DWORD ms) { rt::AdvanceClock(ms); }
  Tmsf Position() {
    BYTE t = 0, m = 0, s = 0, f = 0;
    device->GetPosition(t, m, s, f);
    return {t, m, s, f};
  }

  HWND window = 0;
  std::unique_ptr<CdAudioDevice> device;
  WORD lastDeviceId = 0;
  using Codes = std::vector<WPARAM>;
};

TEST_F(SimDeviceTest, DiscFacts) {
  EXPECT_TRUE(device->IsReady());
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
  WORD count = 0;
  EXPECT_EQ(device->GetTrackCount(count), 0);
  EXPECT_EQ(count, 5);
  BYTE m = 0, s = 0;
  EXPECT_EQ(device->GetTrackLength(1, m, s), 0);
  // Minutes and seconds are folded into one number, so 4:12 reads 412. The track's 30 odd frames
  // do not show in this call.
  EXPECT_EQ(m * 100 + s, 412);
  EXPECT_EQ(device->GetTrackLength(4, m, s), 0);
  EXPECT_EQ(m * 100 + s, 1000);
  EXPECT_EQ(device->GetTrackLength(6, m, s), -1);
  EXPECT_EQ(device->GetDiscLength(m, s), 0);
  // The five tracks add up to 18930 + 13510 + 11250 + 45000 + 9000 = 97690 frames, which is 1302
  // seconds and 40 frames.
  EXPECT_EQ(m * 100 + s, 2142);   // 21:42.40
  EXPECT_EQ(Position(), (Tmsf{1, 0, 0, 0}));
}

TEST_F(SimDeviceTest, PlayTrackPlaysToItsLastFrameAndTellsItsEndAhead) {
  // 4:12.30 long (252.4 s): the play ends at 4:12.30, and tells the window so
  // while its last 300 ms are still to be heard, so that a play started on
  // that news follows it without a gap.
  ASSERT_EQ(device->PlayTrack(1), 0);
  EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
  Advance(60000);
  EXPECT_EQ(Position(), (Tmsf{1, 1, 0, 0}));
  // Brings the clock to 252099 ms, one short of the 252100 ms (252400 - 300) at which the end is
  // told.
  Advance(252100 - 60000 - 1);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
  Advance(1);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_NE(lastDeviceId, 0);
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
  // The mode already says stopped, but the position follows the sound: 252100 ms is 18907.5
  // frames, and 18907 is 4:12 and 7 frames.
  EXPECT_EQ(Position(), (Tmsf{1, 4, 12, 7})) << "the sector heard";
  Advance(299);
  EXPECT_EQ(Position(), (Tmsf{1, 4, 12, 29})) << "the last frame";
  Advance(1);
  EXPECT_EQ(Position(), (Tmsf{2, 0, 0, 0})) << "heard out: the end point";
}

TEST_F(SimDeviceTest, APlayStartedOnTheNewsOfAnEndFollowsItToTheTenthOfASample) {
  // Tracks 2 (3:00.10) and 1, as a program plays them; 2 told at 179.8333 s.
  ASSERT_EQ(device->PlayTrack(2), 0);
  // The news is due at 180133.33 - 300 = 179833.33 ms, so 179834 is the first whole millisecond at
  // which it can be seen.
  Advance(179834);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
  // This play is queued behind the 300 ms of track 2 still to be heard. Hence the position goes on
  // through track 2 and changes to track 1 at 180133.33 ms, not at the moment of the call.
  ASSERT_EQ(device->PlayTrack(1), 0);
  EXPECT_TRUE(Drain().empty()) << "nothing to abort: the play had ended";
  EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
  EXPECT_EQ(Position(), (Tmsf{2, 2, 59, 62})) << "still the end of track 2";
  Advance(299);
  EXPECT_EQ(Position(), (Tmsf{2, 3, 0, 9}));
  // Track 2 ends at 180133.33 ms; track 1's first second from there on.
  Advance(1000);
  // The clock is at 181133 ms, 999.67 ms into track 1. That is 74.98 frames, so the next
  // millisecond completes the first second.
  EXPECT_EQ(Position(), (Tmsf{1, 0, 0, 74}));
  Advance(1);
  EXPECT_EQ(Position(), (Tmsf{1, 0, 1, 0}));
  // A Stop late in a frame (1012.67 ms) stops what is heard, and Resume goes
  // on from there, not from the frame's start.
  Advance(12);
  ASSERT_EQ(device->Stop(), 0);
  Advance(5000);
  EXPECT_EQ(Position(), (Tmsf{1, 0, 1, 0}));
  ASSERT_EQ(device->Resume(), 0);
  // Resuming at 1012.67 ms, one more millisecond gives 1013.67 ms or 76.03 frames, hence frame 1.
  // Had the part of the frame been dropped, the play would be at 1001 ms and still show frame 0.
  Advance(1);
  EXPECT_EQ(Position(), (Tmsf{1, 0, 1, 1}));
}

TEST_F(SimDeviceTest, BoundedPlaySurvivesPauseAndResume) {
  ASSERT_EQ(device->PlayTrack(2), 0);   // 3:00.10, told 300 ms ahead of its end
  Advance(30000);
  ASSERT_EQ(device->Pause(), 0);
  EXPECT_EQ(device->GetMode(), MCI_MODE_PAUSE);
  Advance(600000);
  EXPECT_EQ(Position(), (Tmsf{2, 0, 30, 0}));
  EXPECT_TRUE(Drain().empty()) << "a pause neither ends nor aborts the play";
  ASSERT_EQ(device->Resume(), 0);
  EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
  // Played time is now 30000 + 149000 = 179000 ms. The next second passes 179833.33 ms, where the
  // end is told; the ten minutes of pause do not count.
  Advance(149000);
  EXPECT_TRUE(Drain().empty());
  Advance(1000);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(Position(), (Tmsf{2, 3, 0, 0}));
}

TEST_F(SimDeviceTest, PausesBetweenTwoFramesLoseNoTime) {
  // 300 stretches of 10 ms (three quarters of a frame each) between pauses are three
  // seconds of the track, and the bounded play still ends at its 3:00.10,
  // told at 2:59.8333.
  ASSERT_EQ(device->PlayTrack(2), 0);
  // Each stretch is shorter than a frame. If a pause rounded the position down to a whole frame,
  // the play would never leave the start of the track.
  for (int i = 0; i < 300; ++i) {
    Advance(10);
    ASSERT_EQ(device->Pause(), 0);
    Advance(1000);
    ASSERT_EQ(device->Resume(), 0);
  }
  EXPECT_EQ(Position(), (Tmsf{2, 0, 3, 0}));
  ASSERT_EQ(device->Pause(), 0);
  Advance(5000);
  EXPECT_EQ(Position(), (Tmsf{2, 0, 3, 0})) << "nothing moves while paused";
  ASSERT_EQ(device->Resume(), 0);
  // 3000 + 176833 = 179833 ms played, a third of a millisecond before the end is told. An error of
  // one millisecond over the 300 pauses would show here or in the next step.
  Advance(176833);
  EXPECT_TRUE(Drain().empty());
  Advance(1);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(Position(), (Tmsf{2, 2, 59, 62}));
  Advance(300);
  EXPECT_EQ(Position(), (Tmsf{3, 0, 0, 0}));
}

TEST_F(SimDeviceTest, ResumeWhilePlayingLeavesThePlayAlone) {
  ASSERT_EQ(device->PlayTrack(1), 0);
  Advance(10000);
  ASSERT_EQ(device->Resume(), 0);
  EXPECT_TRUE(Drain().empty());
  Advance(5000);
  EXPECT_EQ(Position(), (Tmsf{1, 0, 15, 0})) << "not restarted";
  // 10000 + 5000 + 237099 = 252099 ms, the same last silent millisecond as for a play that was
  // never resumed. The Resume has moved neither the position nor the end.
  Advance(237100 - 1);
  EXPECT_TRUE(Drain().empty());
  Advance(1);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUCCESSFUL})) << "same end point, same notification";
}

TEST_F(SimDeviceTest, ResumeAfterStopOrSeekPlaysOnToTheEnd) {
  ASSERT_EQ(device->PlayTrack(1), 0);
  Advance(10000);
  ASSERT_EQ(device->Stop(), 0);
  // The first code is for the play that was cut off, the second for the Stop itself, which has its
  // own notification.
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(Position(), (Tmsf{1, 0, 10, 0})) << "stop keeps the position";
  ASSERT_EQ(device->Resume(), 0);
  // Played time comes to 257400 ms, five seconds into track 2. Unlike a pause, a Stop discards the
  // end point of PlayTrack, so the resumed play runs over the track boundary.
  Advance(252400 - 10000 + 5000);   // past the end of track 1: unbounded now
  EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
  EXPECT_EQ(Position().t, 2);

  // From a seek: on to where the data track starts, without a notification.
  ASSERT_EQ(device->SeekTo(3, 2, 0, 0), 0);
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
  ASSERT_EQ(device->Resume(), 0);
  // Track 3 is 2:30 long, so 30000 ms remain after 2:00. The stop shows at 29700 ms, 300 ms ahead,
  // even though this play has nobody to notify.
  Advance(29699);
  EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
  Advance(1);
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP) << "ended 300 ms ahead";
  EXPECT_EQ(Position(), (Tmsf{3, 2, 29, 52}));
  Advance(300);
  EXPECT_EQ(Position(), (Tmsf{4, 0, 0, 0}));
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SimDeviceTest, DataTracksAreNotPlayed) {
  ASSERT_EQ(device->SeekTo(4, 0, 0, 0), 0);
  // Resume plays from the current position, which the seek has put in the data track, so it is
  // refused just as PlayTrack(4) is.
  EXPECT_EQ(device->Resume(), -1);
  EXPECT_EQ(device->PlayTrack(4), -1);
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
  EXPECT_TRUE(Drain().empty()) << "a refused command notifies nothing";
}

TEST_F(SimDeviceTest, ANewPlayAbortsTheOld) {
  ASSERT_EQ(device->PlayTrack(1), 0);
  Advance(1000);
  ASSERT_EQ(device->PlayTrack(3), 0);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_ABORTED}));
  // The whole 2:30 of track 3 passes here. The single success afterwards belongs to the new play;
  // the old one has had its abort and sends nothing more.
  Advance(150000);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
}

TEST_F(SimDeviceTest, StepTrackMovesBetweenTracks) {
  ASSERT_EQ(device->PlayTrack(2), 0);
  Advance(500);
  // Where a step back leads depends on how far the track has played: 500 ms is within the first
  // second, so it goes to the previous track instead of the start of this one.
  ASSERT_EQ(device->StepTrack(false), 0);   // first second of track 2: back to track 1
  EXPECT_EQ(Position(), (Tmsf{1, 0, 0, 0}));
  Advance(20000);
  ASSERT_EQ(device->StepTrack(false), 0);   // restarts track 1
  EXPECT_EQ(Position(), (Tmsf{1, 0, 0, 0}));
  ASSERT_EQ(device->StepTrack(true), 0);
  EXPECT_EQ(Position(), (Tmsf{2, 0, 0, 0}));
  EXPECT_EQ(device->SeekTo(5, 1, 0, 0), 0);
  ASSERT_EQ(device->Resume(), 0);
  // Clears the codes left by the steps and the seek above.
  Drain();
  EXPECT_EQ(device->StepTrack(true), 0) << "no track 6: refused, and swallowed";
  EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
  EXPECT_EQ(Position(), (Tmsf{5, 1, 0, 0}));
}

TEST_F(SimDeviceTest, ToggleDoorBothWays) {
  ASSERT_EQ(device->PlayTrack(1), 0);
  device->ToggleDoor();
  // As with Stop, the play's abort comes first and the success of the door command follows.
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_TRUE(rt::SimDriveControl::DoorOpen());
  EXPECT_EQ(device->GetMode(), MCI_MODE_OPEN);
  EXPECT_FALSE(device->IsReady());
  WORD count = 0;
  EXPECT_EQ(device->GetTrackCount(count), -1);
  EXPECT_EQ(device->Resume(), -1);

  // Another disc goes in while the door is open.
  rt::SimDisc other;
  ASSERT_TRUE(rt::ParseSimDisc("1:00,2:00", &other));
  // The new disc is read once the door closes; until then the device goes on reporting an open
  // door.
  rt::SimDriveControl::InsertDisc(other);
  device->ToggleDoor();
  EXPECT_FALSE(rt::SimDriveControl::DoorOpen());
  EXPECT_TRUE(device->IsReady());
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
  EXPECT_EQ(device->GetTrackCount(count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Position(), (Tmsf{1, 0, 0, 0}));

  // Closing on an empty tray: not ready, and the door seen as open.
  device->ToggleDoor();
  rt::SimDriveControl::RemoveDisc();
  device->ToggleDoor();
  EXPECT_FALSE(device->IsReady());
  EXPECT_EQ(device->GetMode(), MCI_MODE_OPEN);
}

TEST_F(SimDeviceTest, DiscLostDuringPlayNotifiesFailure) {
  ASSERT_EQ(device->PlayTrack(1), 0);
  Advance(1000);
  rt::SimDriveControl::OpenDoor();   // the drive's own button
  Advance(10);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_FAILURE}));
  EXPECT_EQ(device->GetMode(), MCI_MODE_OPEN);

  rt::SimDriveControl::CloseDoor();
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
  // A fresh play is needed, since the failure above has ended the first one and a notification is
  // sent once for each play.
  ASSERT_EQ(device->PlayTrack(1), 0);
  rt::SimDriveControl::SetReady(false);
  // The clock does not move here. The query of the mode comes before the Drain, and the failure
  // has arrived without any time passing.
  EXPECT_EQ(device->GetMode(), MCI_MODE_NOT_READY);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_FAILURE}));
  EXPECT_FALSE(device->IsReady());
  rt::SimDriveControl::SetReady(true);
  EXPECT_TRUE(device->IsReady());
}

// ---- mciSendCommand directly ----

class SimMciTest : public SimDeviceTest {
 protected:
  MCIERROR Send(UINT message, DWORD flags, void* block) {
    return mciSendCommand(id, message, flags, reinterpret_cast<DWORD_PTR>(block));
  }
  // Uses the setup of the base for the window and the disc, then gives up its device for a plain
  // shareable open. From here on device is null, so tests of this class must not call Position()
  // and read positions through Status instead.
  void SetUp() override {
    SimDeviceTest::SetUp();
    device.reset();   // free the drive for opens of our own
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = "cdaudio";
    ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE, reinterpret_cast<DWORD_PTR>(&open)), 0u);
    id = open.wDeviceID;
  }
  // A test may have closed id already, so the result is ignored. The close comes before the base
  // destroys the window that pending notifications are addressed to.
  void TearDown() override {
    mciSendCommand(id, MCI_CLOSE, 0, 0);
    SimDeviceTest::TearDown();
  }
  // Returns dwReturn even when the command fails. The failure is recorded against the item number,
  // and the test carries on with the block's initial zero if nothing was written. The track counts
  // when MCI_TRACK is among the flags.
  DWORD Status(DWORD item, DWORD flags = 0, DWORD track = 0) {
    MCI_STATUS_PARMS s{};
    s.dwItem = item;
    s.dwTrack = track;
    EXPECT_EQ(Send(MCI_STATUS, MCI_STATUS_ITEM | flags, &s), 0u) << item;
    return s.dwReturn;
  }
  MCIDEVICEID id = 0;
};

TEST_F(SimMciTest, OpenErrors) {
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  // Another shareable open is fine; an exclusive one is not.
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE, reinterpret_cast<DWORD_PTR>(&open)), 0u);
  MCIDEVICEID second = open.wDeviceID;
  EXPECT_NE(second, id);
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)), MCIERR_MUST_USE_SHAREABLE);
  EXPECT_EQ(mciSendCommand(second, MCI_CLOSE, 0, 0), 0u);
  // The id is dead after its first close, while the fixture's own open under another id is not
  // touched.
  EXPECT_EQ(mciSendCommand(second, MCI_CLOSE, 0, 0), MCIERR_INVALID_DEVICE_ID);

  // Opens that must fail before any disc is held. The last two elements are simulated discs with a
  // bad description: 99 seconds, and tracks with no length.
  struct Case {
    const char* type;
    DWORD flags;
    const char* element;
    MCIERROR error;
  } cases[] = {
      {"waveaudio", MCI_OPEN_TYPE, nullptr, MCIERR_INVALID_DEVICE_NAME},
      {"cdaudio", 0, nullptr, MCIERR_DEVICE_TYPE_REQUIRED},
      {"cdaudio", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, "/nonexistent/disc.cue", MCIERR_CANNOT_LOAD_DRIVER},
      {"cdaudio", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, "/", MCIERR_CANNOT_LOAD_DRIVER},
      {"cdaudio", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, "sim:4:99", MCIERR_CANNOT_LOAD_DRIVER},
      {"cdaudio", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, "sim:,", MCIERR_CANNOT_LOAD_DRIVER},
  };
  for (const Case& c : cases) {
    MCI_OPEN_PARMS p{};
    p.lpstrDeviceType = c.type;
    p.lpstrElementName = c.element;
    // MCI_OPEN_SHAREABLE is added to every case because the fixture holds the drive. Without it, a
    // refusal could come from that open and not from the fault under test.
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, c.flags | MCI_OPEN_SHAREABLE, reinterpret_cast<DWORD_PTR>(&p)), c.error)
        << c.type << " " << (c.element ? c.element : "");
  }
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, 0), MCIERR_NULL_PARAMETER_BLOCK);
  unsetenv("DISKORA_CDAUDIO");
  // With no element given, the open takes the drive from this variable. The bad value may stay
  // behind, as the next SetUp overwrites it.
  setenv("DISKORA_CDAUDIO", "/nonexistent/drive", 1);
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE, reinterpret_cast<DWORD_PTR>(&open)),
            MCIERR_CANNOT_LOAD_DRIVER);
}

TEST_F(SimMciTest, CommandErrors) {
  MCI_STATUS_PARMS status{};
  MCI_SET_PARMS set{};
  MCI_SEEK_PARMS seek{};
  MCI_PLAY_PARMS play{};
  MCI_GENERIC_PARMS generic{};
  // The positions in the table below are packed with a track number, so the device has to read
  // them as TMSF.
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  ASSERT_EQ(Send(MCI_SET, MCI_SET_TIME_FORMAT, &set), 0u);
  // The cases share their parameter blocks, so a value set by one prepare is still there for the
  // next. A message of 0 is sent as MCI_STOP. The seek past the disc aims one frame beyond the
  // end: track 5 is 2:00 long, and 5, 2:00.00 itself is still allowed.
  struct Case {
    const char* name;
    UINT message;
    DWORD flags;
    void* block;
    std::function<void()> prepare;
    MCIERROR error;
  } cases[] = {
      {"bad id", 0, 0, nullptr, nullptr, MCIERR_INVALID_DEVICE_ID},
      {"unknown command", MCI_RECORD, 0, &generic, nullptr, MCIERR_UNRECOGNIZED_COMMAND},
      {"notify without block", MCI_STOP, MCI_NOTIFY, nullptr, nullptr, MCIERR_NULL_PARAMETER_BLOCK},
      {"status without item", MCI_STATUS, 0, &status, nullptr, MCIERR_MISSING_PARAMETER},
      {"status track 0", MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, &status,
       [&] { status.dwItem = MCI_STATUS_LENGTH, status.dwTrack = 0; }, MCIERR_OUTOFRANGE},
      {"status track 6", MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, &status,
       [&] { status.dwItem = MCI_STATUS_LENGTH, status.dwTrack = 6; }, MCIERR_OUTOFRANGE},
      {"status item 99", MCI_STATUS, MCI_STATUS_ITEM, &status, [&] { status.dwItem = 99; },
       MCIERR_UNSUPPORTED_FUNCTION},
      {"door both ways", MCI_SET, MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED, &set, nullptr, MCIERR_FLAGS_NOT_COMPATIBLE},
      {"time format 5", MCI_SET, MCI_SET_TIME_FORMAT, &set, [&] { set.dwTimeFormat = 5; }, MCIERR_BAD_TIME_FORMAT},
      {"set nothing", MCI_SET, 0, &set, nullptr, MCIERR_MISSING_PARAMETER},
      {"seek nowhere", MCI_SEEK, 0, &seek, nullptr, MCIERR_MISSING_PARAMETER},
      {"seek both ends", MCI_SEEK, MCI_SEEK_TO_START | MCI_SEEK_TO_END, &seek, nullptr, MCIERR_FLAGS_NOT_COMPATIBLE},
      {"seek past the disc", MCI_SEEK, MCI_TO, &seek, [&] { seek.dwTo = MCI_MAKE_TMSF(5, 2, 0, 1); }, MCIERR_OUTOFRANGE},
      {"play backwards", MCI_PLAY, MCI_FROM | MCI_TO, &play,
       [&] { play.dwFrom = MCI_MAKE_TMSF(2, 0, 0, 0), play.dwTo = MCI_MAKE_TMSF(1, 0, 0, 0); }, MCIERR_OUTOFRANGE},
      {"play track 0", MCI_PLAY, MCI_FROM, &play, [&] { play.dwFrom = MCI_MAKE_TMSF(0, 0, 0, 0); }, MCIERR_OUTOFRANGE},
      {"play and wait", MCI_PLAY, MCI_WAIT, &play, nullptr, MCIERR_UNSUPPORTED_FUNCTION},
  };
  for (const Case& c : cases) {
    if (c.prepare) c.prepare();
    // The case is recognised by its name. Renaming it would send its stop to the real device,
    // where it succeeds.
    MCIDEVICEID target = std::string(c.name) == "bad id" ? static_cast<MCIDEVICEID>(id + 100) : id;
    EXPECT_EQ(mciSendCommand(target, c.message ? c.message : MCI_STOP, c.flags, reinterpret_cast<DWORD_PTR>(c.block)),
              c.error)
        << c.name;
  }
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP) << "failed commands changed nothing";
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SimMciTest, TimeFormatsAndStatusItems) {
  // MSF after open: positions count from the start of the disc, with its
  // two-second lead-in.
  EXPECT_EQ(Status(MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MSF);
  EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_MSF(0, 2, 0));
  // 0:02.00 of lead-in plus the 4:12.30 of track 1 gives 4:14.30.
  EXPECT_EQ(Status(MCI_STATUS_POSITION, MCI_TRACK, 2), MCI_MAKE_MSF(4, 14, 30));
  EXPECT_EQ(Status(MCI_STATUS_LENGTH, MCI_TRACK, 2), MCI_MAKE_MSF(3, 0, 10));
  MCI_SEEK_PARMS seek{};
  // One second past the start of track 2, which the same position read as TMSF confirms below.
  seek.dwTo = MCI_MAKE_MSF(4, 15, 30);
  ASSERT_EQ(Send(MCI_SEEK, MCI_TO, &seek), 0u);
  EXPECT_EQ(Status(MCI_STATUS_CURRENT_TRACK), 2u);

  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  ASSERT_EQ(Send(MCI_SET, MCI_SET_TIME_FORMAT, &set), 0u);
  EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 1, 0));
  EXPECT_EQ(Status(MCI_STATUS_POSITION, MCI_STATUS_START), MCI_MAKE_TMSF(1, 0, 0, 0));
  EXPECT_EQ(Status(MCI_STATUS_LENGTH), MCI_MAKE_MSF(21, 42, 40)) << "lengths stay MSF in TMSF";
  EXPECT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, MCI_TRACK, 4), MCI_CDA_TRACK_OTHER);
  EXPECT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, MCI_TRACK, 5), MCI_CDA_TRACK_AUDIO);
  EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), 1u);
  ASSERT_EQ(Send(MCI_SEEK, MCI_SEEK_TO_END, &seek), 0u);
  // The end of the disc is the point after its last frame, so it reads as the full length of track
  // 5.
  EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(5, 2, 0, 0));

  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  ASSERT_EQ(Send(MCI_SET, MCI_SET_TIME_FORMAT, &set), 0u);
  // 18930 frames / 75 are 252.4 seconds. The start of the disc below is the lead-in of 150 frames,
  // or 2000 ms.
  EXPECT_EQ(Status(MCI_STATUS_LENGTH, MCI_TRACK, 1), 252400u);
  EXPECT_EQ(Status(MCI_STATUS_POSITION, MCI_STATUS_START), 2000u);
}

TEST_F(SimMciTest, NotificationsSupersededAndPlainPlays) {
  MCI_PLAY_PARMS play{};
  play.dwCallback = window;
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  ASSERT_EQ(Send(MCI_SET, MCI_SET_TIME_FORMAT, &set), 0u);
  play.dwFrom = MCI_MAKE_TMSF(5, 0, 0, 0);
  play.dwTo = MCI_MAKE_TMSF(5, 0, 10, 0);
  ASSERT_EQ(Send(MCI_PLAY, MCI_FROM | MCI_TO | MCI_NOTIFY, &play), 0u);

  // A status query with notification supersedes the play's.
  MCI_STATUS_PARMS status{};
  status.dwCallback = window;
  status.dwItem = MCI_STATUS_MODE;
  // One notification can be pending at a time. The query takes the place of the play's and is
  // answered at once, while the play itself goes on without one.
  ASSERT_EQ(Send(MCI_STATUS, MCI_STATUS_ITEM | MCI_NOTIFY, &status), 0u);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_SUCCESSFUL}));
  // A plain play with notification while playing takes over the play's end.
  ASSERT_EQ(Send(MCI_PLAY, MCI_NOTIFY, &play), 0u);
  EXPECT_TRUE(Drain().empty());
  Advance(10000);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(5, 0, 10, 0));

  // MCI_TO alone: from the current position.
  play.dwTo = MCI_MAKE_TMSF(5, 0, 12, 0);
  ASSERT_EQ(Send(MCI_PLAY, MCI_TO | MCI_NOTIFY, &play), 0u);
  Advance(2000);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
  // A play of nothing is done at once.
  ASSERT_EQ(Send(MCI_PLAY, MCI_TO | MCI_NOTIFY, &play), 0u);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);

  // Closing aborts what is pending and says so.
  ASSERT_EQ(Send(MCI_PLAY, MCI_NOTIFY, &play), 0u);
  MCI_GENERIC_PARMS generic{};
  generic.dwCallback = window;
  ASSERT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&generic)), 0u);
  EXPECT_EQ(Drain(), (Codes{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(lastDeviceId, id);
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  // Opened without MCI_OPEN_SHAREABLE, which succeeds when nobody else has the drive; a leftover
  // open would make it fail.
  ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)), 0u)
      << "the drive is free again after the close";
  id = open.wDeviceID;
  EXPECT_EQ(mciSendCommand(MCI_ALL_DEVICE_ID, MCI_CLOSE, 0, 0), 0u);
  EXPECT_EQ(mciSendCommand(id, MCI_STOP, 0, 0), MCIERR_INVALID_DEVICE_ID);
}

TEST(SimDiscText, Parse) {
  rt::SimDisc disc;
  ASSERT_TRUE(rt::ParseSimDisc("4:12.30, d10:00 ,0:02", &disc));
  ASSERT_EQ(disc.tracks.size(), 3u);
  // The expected count is (4 * 60 + 12) * 75 + 30 = 18930 frames. The text has blanks around its
  // commas to show that they are accepted, and the d marks the data track.
  EXPECT_EQ(disc.tracks[0].frames, (4 * 60 + 12) * 75 + 30u);
  EXPECT_TRUE(disc.tracks[0].audio);
  EXPECT_FALSE(disc.tracks[1].audio);
  EXPECT_EQ(disc.tracks[2].frames, 150u);
  // Seconds end at 59 and frames at 74, a track must have a length, and nothing may follow the
  // last one, be it a comma or stray text.
  for (const char* bad : {"", "4", "4:60", "4:00.75", "0:00", "x1:00", "1:00,", "1:00.5x"})
    EXPECT_FALSE(rt::ParseSimDisc(bad, &disc)) << bad;
}

}  // namespace

namespace {

// Which drive: DISKORA_CDAUDIO, else SYSTEM.INI's [cdaudio] drive=, else the
// system's CD drive.
TEST(CdDriveChoice, EnvironmentThenSystemIniThenTheSystemDrive) {
  // The process id keeps runs that happen at the same time out of each other's folder.
  const std::string home = (std::filesystem::temp_directory_path() / ("diskora-home-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(home);
  const char* oldHome = std::getenv("XDG_DATA_HOME");
  // A copy is taken because the string from getenv may change once the variable is set again.
  // Later oldHome serves just to tell an unset variable from one that had a value.
  std::string saved = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  unsetenv("DISKORA_CDAUDIO");

  std::string fallback = rt::ConfiguredCdDrive();
  // rfind from position 0 looks at the beginning of the string alone, so this says that the name
  // does not start with sim:.
  EXPECT_EQ(fallback.rfind("sim:", 0), std::string::npos) << "the default is a real drive";
  ASSERT_TRUE(WritePrivateProfileString("cdaudio", "drive", "sim:1:00,2:00", "SYSTEM.INI"));
  EXPECT_EQ(rt::ConfiguredCdDrive(), "sim:1:00,2:00");
  // The entry in SYSTEM.INI is still there, so this shows that the environment wins over it.
  setenv("DISKORA_CDAUDIO", "/some/disc.cue", 1);
  EXPECT_EQ(rt::ConfiguredCdDrive(), "/some/disc.cue");

  unsetenv("DISKORA_CDAUDIO");
  if (oldHome) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(home);
}

}  // namespace

namespace {

TEST_F(SimDeviceTest, CdTextOfTheSimulatedDisc) {
  std::string title, performer;
  EXPECT_FALSE(device->GetDiscText(0, title, performer)) << "a described disc has none";
  rt::SimDisc disc;
  ASSERT_TRUE(rt::ParseSimDisc("1:00,2:00", &disc));
  // The literal is split before the e because a hex escape takes in every hex digit that follows,
  // and e is one.
  disc.title = "Gr\xFC\xDF" "e";
  disc.performer = "Chor";
  // Index 1 is track 2: GetDiscText counts tracks from 1 and uses 0 for the disc as a whole.
  disc.tracks[1].title = "Zwei";
  rt::SimDriveControl::InsertDisc(disc);
  EXPECT_TRUE(device->GetDiscText(0, title, performer));
  EXPECT_EQ(title, "Gr\xFC\xDF" "e") << "Windows-1252 in and out";
  EXPECT_EQ(performer, "Chor");
  EXPECT_FALSE(device->GetDiscText(1, title, performer));
  EXPECT_TRUE(device->GetDiscText(2, title, performer));
  EXPECT_EQ(title, "Zwei");
  // One of the two texts is enough for a true result; the other comes back empty and does not keep
  // the disc's performer.
  EXPECT_EQ(performer, "");
  EXPECT_FALSE(device->GetDiscText(3, title, performer));
  device->ToggleDoor();   // open: no disc to read
  EXPECT_FALSE(device->GetDiscText(0, title, performer));
  // The failed read does not leave the title of an earlier call behind.
  EXPECT_EQ(title, "");
}

}  // namespace
