// CdAudioDevice command by command, against a recording stand-in for
// mciSendCommand: which command, which flags, which fields, and what the
// results make of the answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cdaudio/CdAudioDevice.h"
#include "runtime/testing.h"

namespace {

// An arbitrary handle with no window behind it. The tests compare it with the callback field of
// the recorded blocks, so no message is expected to arrive there.
constexpr HWND kWindow = 0x1234;
// Recording hands this out on a successful MCI_OPEN. Finding it in a later call shows that the
// device kept the identifier instead of sending 0 or one of its own.
constexpr MCIDEVICEID kId = 7;

// A flat copy of one command, taken while the sender's parameter block is still alive. Fields that
// the message does not fill keep their zero defaults, so a 0 in `from` after an MCI_PAUSE says
// nothing about the block.
struct Call {
  MCIDEVICEID id;
  UINT message;
  DWORD flags;
  // Whether param was non-zero. MCI_CLOSE is expected to come without a block, and this is how the
  // test sees it.
  bool hasBlock;
  DWORD callback = 0;
  std::string deviceType;   // MCI_OPEN
  DWORD timeFormat = 0;     // MCI_SET
  DWORD from = 0, to = 0;   // MCI_PLAY, MCI_SEEK (to)
  DWORD item = 0, track = 0;
};

// Answers: the error to return and, for status queries, the value.
struct Answer {
  // Error comes first, so Answer{MCIERR_HARDWARE} is a failure with value 0, and a status value
  // needs both members, as in {0, 1}.
  MCIERROR error = 0;
  DWORD value = 0;
};

struct FakeMci {
  std::vector<Call> calls;
  // Until a test replaces it, each command succeeds and status queries answer 0.
  std::function<Answer(const Call&)> answer = [](const Call&) { return Answer{}; };
};
// The hook is a plain function without a context argument, so Recording reaches the running test's
// FakeMci through this pointer. It is valid between SetUp and TearDown.
FakeMci* g_fake = nullptr;

// Takes the place of mciSendCommand. It copies the block, logs the call, asks the test's answer
// function, and writes results back into the block if the answer is a success.
MCIERROR Recording(MCIDEVICEID id, UINT message, DWORD flags, DWORD_PTR param) {
  Call c{id, message, flags, param != 0};
  // param is cast by message and read without a null check, so the listed messages must come with
  // a block. A command without one, such as MCI_CLOSE, goes through default.
  switch (message) {
    case MCI_OPEN: {
      auto* p = reinterpret_cast<MCI_OPEN_PARMS*>(param);
      c.callback = p->dwCallback;
      c.deviceType = p->lpstrDeviceType ? p->lpstrDeviceType : "";
      break;
    }
    case MCI_SET: {
      auto* p = reinterpret_cast<MCI_SET_PARMS*>(param);
      c.callback = p->dwCallback;
      c.timeFormat = p->dwTimeFormat;
      break;
    }
    case MCI_PLAY: {
      auto* p = reinterpret_cast<MCI_PLAY_PARMS*>(param);
      c.callback = p->dwCallback;
      c.from = p->dwFrom;
      c.to = p->dwTo;
      break;
    }
    case MCI_SEEK: {
      auto* p = reinterpret_cast<MCI_SEEK_PARMS*>(param);
      c.callback = p->dwCallback;
      c.to = p->dwTo;
      break;
    }
    case MCI_STATUS: {
      auto* p = reinterpret_cast<MCI_STATUS_PARMS*>(param);
      c.callback = p->dwCallback;
      c.item = p->dwItem;
      c.track = p->dwTrack;
      break;
    }
    case MCI_PAUSE:
    case MCI_STOP:
      c.callback = reinterpret_cast<MCI_GENERIC_PARMS*>(param)->dwCallback;
      break;
    default:
      break;
  }
  // Logged before the answer is asked for, so refused commands count in calls.size() as well.
  g_fake->calls.push_back(c);
  Answer a = g_fake->answer(c);
  // As the error is checked first, a refused open leaves wDeviceID as the caller set it, and a
  // refused status query leaves dwReturn alone.
  if (a.error == 0 && message == MCI_OPEN) reinterpret_cast<MCI_OPEN_PARMS*>(param)->wDeviceID = kId;
  if (a.error == 0 && message == MCI_STATUS) reinterpret_cast<MCI_STATUS_PARMS*>(param)->dwReturn = a.value;
  return a.error;
}

class CdAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::testing::Init();
    g_fake = &fake;
    // The earlier hook is kept so that TearDown can put it back. The fake must be in place first,
    // because Recording dereferences g_fake.
    previous = rt::SetMciSendCommandHook(Recording);
  }
  void TearDown() override {
    // Unhooked before the pointer is cleared, so Recording cannot run with a null g_fake. Devices
    // local to a test body are destroyed before this, and their closing command still reaches the
    // fake.
    rt::SetMciSendCommandHook(previous);
    g_fake = nullptr;
  }
  // An opened device with the log cleared.
  void OpenDevice(CdAudioDevice& d) {
    ASSERT_EQ(d.Open(), 0);
    fake.calls.clear();
  }
  // Status answers by item (and track for lengths).
  void AnswerStatus(std::function<Answer(const Call&)> status) {
    // Limits the given function to MCI_STATUS and lets all other commands succeed. It replaces the
    // whole answer function, so an error set up earlier is gone after this call.
    fake.answer = [status](const Call& c) { return c.message == MCI_STATUS ? status(c) : Answer{}; };
  }

  FakeMci fake;
  rt::MciSendCommandFn previous = nullptr;
};

TEST_F(CdAudioDeviceTest, OpenSendsOpenThenTimeFormat) {
  CdAudioDevice d(kWindow);
  EXPECT_FALSE(d.IsOpen());
  ASSERT_EQ(d.Open(), 0);
  EXPECT_TRUE(d.IsOpen());
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0].message, MCI_OPEN);
  // Compared as a plain number, so the check does not depend on the constants in the header under
  // test.
  EXPECT_EQ(fake.calls[0].flags, 0x2001u);
  EXPECT_EQ(fake.calls[0].deviceType, "cdaudio");
  EXPECT_EQ(fake.calls[0].callback, kWindow);
  EXPECT_EQ(fake.calls[1].id, kId);
  EXPECT_EQ(fake.calls[1].message, MCI_SET);
  EXPECT_EQ(fake.calls[1].flags, 0x0400u);
  EXPECT_EQ(fake.calls[1].timeFormat, 10u);
}

TEST_F(CdAudioDeviceTest, FailedOpenReturnsTheLowWordOfTheError) {
  // The last value has bits above the low word: 0x00030113 & 0xFFFF is 0x0113, so Open must return
  // 275.
  for (MCIERROR error : {MCIERR_MUST_USE_SHAREABLE, MCIERR_CANNOT_LOAD_DRIVER, MCIERROR{0x00030113}}) {
    fake.calls.clear();
    // `error` is captured by value and applies to MCI_OPEN alone. Were a time format command sent,
    // it would succeed and show up in the call count below.
    fake.answer = [error](const Call& c) { return Answer{c.message == MCI_OPEN ? error : 0}; };
    CdAudioDevice d(kWindow);
    EXPECT_EQ(d.Open(), static_cast<int16_t>(error & 0xFFFF)) << error;
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(fake.calls.size(), 1u) << "no time format after a failed open";
  }
}

TEST_F(CdAudioDeviceTest, FailedTimeFormatLeavesTheDeviceUnopened) {
  // The open itself succeeds and hands out kId; the command after it fails. In this case Open
  // returns -1, not the low word of the error as for a refused MCI_OPEN.
  fake.answer = [](const Call& c) { return Answer{c.message == MCI_SET ? MCIERR_BAD_TIME_FORMAT : 0}; };
  {
    CdAudioDevice d(kWindow);
    EXPECT_EQ(d.Open(), -1);
    EXPECT_FALSE(d.IsOpen());
    fake.calls.clear();
    EXPECT_EQ(d.Close(), -1);
    EXPECT_EQ(d.Resume(), -1);
    EXPECT_EQ(d.StepTrack(true), -1);
    EXPECT_TRUE(fake.calls.empty()) << "Close, Resume and StepTrack send nothing unopened";
    // The other commands go out with the identifier the open returned.
    d.Pause();
    ASSERT_EQ(fake.calls.size(), 1u);
    // kId here shows that the identifier outlives the failed Open although IsOpen() is false.
    // Pause does not look at the open state, unlike the three commands above.
    EXPECT_EQ(fake.calls[0].id, kId);
    fake.calls.clear();
  }
  EXPECT_TRUE(fake.calls.empty()) << "an unopened device is not closed on destruction";
}

TEST_F(CdAudioDeviceTest, DestructorClosesAnOpenedDeviceOnce) {
  {
    CdAudioDevice d(kWindow);
    OpenDevice(d);
  }
  // OpenDevice cleared the log, so the single call left is the one sent when d went out of scope.
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].message, MCI_CLOSE);
  EXPECT_EQ(fake.calls[0].flags, 0u);
  EXPECT_FALSE(fake.calls[0].hasBlock);
  fake.calls.clear();
  {
    CdAudioDevice d(kWindow);
    OpenDevice(d);
    EXPECT_EQ(d.Close(), 0);
    EXPECT_FALSE(d.IsOpen());
  }
  EXPECT_EQ(fake.calls.size(), 1u) << "closed by hand: not again by the destructor";
}

TEST_F(CdAudioDeviceTest, StatusQueries) {
  CdAudioDevice d(kWindow);
  OpenDevice(d);
  // Answers by item, so a query that asks for the wrong item gets a value that fails its check.
  // Items not listed are refused.
  AnswerStatus([](const Call& c) -> Answer {
    switch (c.item) {
      case MCI_STATUS_READY: return {0, 1};
      case MCI_STATUS_MODE: return {0, MCI_MODE_PAUSE};
      // A non-zero track field selects the track length. The disc length query may still carry the
      // 7 of the query before it and then gets the track's answer, so for that query the test
      // looks at flags and item, not at m and s.
      case MCI_STATUS_LENGTH: return {0, c.track ? MCI_MAKE_MSF(4, 12, 30) : MCI_MAKE_MSF(61, 7, 74)};
      // The upper word holds a 5 that must be dropped: 0x00050003 has to come out as 3 tracks.
      case MCI_STATUS_NUMBER_OF_TRACKS: return {0, 0x00050003};
      // 200 is no real second, but it is above 127, so a signed byte on the way would turn it into
      // -56.
      case MCI_STATUS_POSITION: return {0, MCI_MAKE_TMSF(5, 3, 200, 74)};
    }
    return {MCIERR_UNSUPPORTED_FUNCTION, 0};
  });

  EXPECT_TRUE(d.IsReady());
  EXPECT_EQ(fake.calls.back().flags, 0x0100u);
  EXPECT_EQ(fake.calls.back().item, 7u);
  EXPECT_EQ(fake.calls.back().track, 0u);

  EXPECT_EQ(d.GetMode(), MCI_MODE_PAUSE);
  EXPECT_EQ(fake.calls.back().item, 4u);

  BYTE m = 0, s = 0, t = 0, f = 0;
  EXPECT_EQ(d.GetTrackLength(7, m, s), 0);
  EXPECT_EQ(fake.calls.back().flags, 0x0110u);
  EXPECT_EQ(fake.calls.back().item, 1u);
  EXPECT_EQ(fake.calls.back().track, 7u);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(s, 12);

  // The disc length goes without MCI_TRACK (the track field is whatever it was).
  EXPECT_EQ(d.GetDiscLength(m, s), 0);
  EXPECT_EQ(fake.calls.back().flags, 0x0100u);
  EXPECT_EQ(fake.calls.back().item, 1u);

  WORD count = 0;
  EXPECT_EQ(d.GetTrackCount(count), 0);
  EXPECT_EQ(fake.calls.back().item, 3u);
  EXPECT_EQ(count, 3) << "the low 16 bits";

  EXPECT_EQ(d.GetPosition(t, m, s, f), 0);
  EXPECT_EQ(fake.calls.back().item, 2u);
  EXPECT_EQ(fake.calls.back().callback, kWindow);
  EXPECT_EQ(t, 5);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(s, 200) << "bytes are unsigned";
  EXPECT_EQ(f, 74);
}

TEST_F(CdAudioDeviceTest, FailedStatusQueries) {
  CdAudioDevice d(kWindow);
  OpenDevice(d);
  AnswerStatus([](const Call&) { return Answer{MCIERR_DEVICE_NOT_READY, 1}; });
  EXPECT_FALSE(d.IsReady());
  EXPECT_EQ(d.GetMode(), 0u) << "0 matches no mode, so a failing poll reads as a change";

  BYTE m = 9, s = 9, t = 9, f = 9;
  EXPECT_EQ(d.GetDiscLength(m, s), -1);
  // A failed disc length overwrites both outputs with 255, while the three queries below leave
  // theirs as they were.
  EXPECT_EQ(m, 255);
  EXPECT_EQ(s, 255);

  // Set back to 9 because the failed GetDiscLength has just put 255 in both.
  m = s = 9;
  WORD count = 9;
  EXPECT_EQ(d.GetTrackLength(2, m, s), -1);
  EXPECT_EQ(d.GetTrackCount(count), -1);
  EXPECT_EQ(d.GetPosition(t, m, s, f), -1);
  EXPECT_EQ(count, 9);
  // Four outputs still at 9 add up to 36. t and f have kept their 9 since the declaration.
  EXPECT_EQ(m + s + t + f, 36) << "outputs untouched";

  // Ready only when the query succeeds and answers non-zero.
  AnswerStatus([](const Call&) { return Answer{0, 0}; });
  EXPECT_FALSE(d.IsReady());
}

TEST_F(CdAudioDeviceTest, PlayFlagsFollowTheSignOfEachEnd) {
  CdAudioDevice d(kWindow);
  OpenDevice(d);
  // An end gets its flag when it is greater than 0 as a signed LONG. The track is in the low byte
  // and the frame in the top one: 0x0C040105 is track 5, 1:04, frame 12. A top byte of 0x80 or
  // more makes the value negative, and the flag is left out.
  struct Case {
    LONG from, to;
    DWORD flags;
  } cases[] = {
      {0x00000105, 0x0C040105, MCI_NOTIFY | MCI_FROM | MCI_TO},
      {0, 0x0C040105, MCI_NOTIFY | MCI_TO},
      {0x00000105, 0, MCI_NOTIFY | MCI_FROM},
      {0, 0, MCI_NOTIFY},
      {-5, static_cast<LONG>(0x80000001u), MCI_NOTIFY},   // compared as signed values
  };
  for (const Case& c : cases) {
    fake.calls.clear();
    EXPECT_EQ(d.Play(c.from, c.to), 0);
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].message, MCI_PLAY);
    EXPECT_EQ(fake.calls[0].flags, c.flags) << c.from << " " << c.to;
    EXPECT_EQ(fake.calls[0].from, static_cast<DWORD>(c.from)) << "stored even without its flag";
    EXPECT_EQ(fake.calls[0].to, static_cast<DWORD>(c.to));
    EXPECT_EQ(fake.calls[0].callback, kWindow);
  }
  fake.answer = [](const Call&) { return Answer{MCIERR_OUTOFRANGE}; };
  EXPECT_EQ(d.Play(1, 2), -1);
}

TEST_F(CdAudioDeviceTest, PlayTrackEndsAtTheLastFrameOfItsLength) {
  CdAudioDevice d(kWindow);
  OpenDevice(d);
  // Only track 7 has a length here. A query for another track would get 0 and spoil the end point
  // checked below.
  AnswerStatus([](const Call& c) { return Answer{0, c.track == 7 ? MCI_MAKE_MSF(4, 12, 30) : 0}; });
  EXPECT_EQ(d.PlayTrack(7), 0);
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0].message, MCI_STATUS);
  EXPECT_EQ(fake.calls[0].flags, MCI_STATUS_ITEM | MCI_TRACK);
  EXPECT_EQ(fake.calls[0].track, 7u);
  EXPECT_EQ(fake.calls[1].message, MCI_PLAY);
  EXPECT_EQ(fake.calls[1].flags, MCI_NOTIFY | MCI_FROM | MCI_TO);
  EXPECT_EQ(fake.calls[1].from, MCI_MAKE_TMSF(7, 0, 0, 0));
  // The MSF length is moved up behind the track number: 4:12:30 becomes track 7, 4:12:30, an end
  // relative to the start of the same track.
  EXPECT_EQ(fake.calls[1].to, MCI_MAKE_TMSF(7, 4, 12, 30)) << "the frames of the length kept";

  // A failing length query goes unnoticed: the play is sent all the same.
  fake.calls.clear();
  fake.answer = [](const Call& c) { return Answer{c.message == MCI_STATUS ? MCIERR_HARDWARE : 0}; };
  EXPECT_EQ(d.PlayTrack(3), 0);
  ASSERT_EQ(fake.calls.size(), 2u);
  // Just the start is checked, since the end would rest on a length that was never obtained.
  EXPECT_EQ(fake.calls[1].from, MCI_MAKE_TMSF(3, 0, 0, 0));
}

TEST_F(CdAudioDeviceTest, PlayRangeAndSimpleCommands) {
  CdAudioDevice d(kWindow);
  OpenDevice(d);
  // The order of the rows matters. Resume sends no flags, but its block must still hold the start
  // and end of the last play, so it has to follow PlayRange directly.
  struct Case {
    const char* name;
    std::function<int16_t()> run;
    UINT message;
    DWORD flags;
    DWORD to;
  } cases[] = {
      {"PlayRange", [&] { return d.PlayRange(2, 1, 30, 5, 3, 4, 0, 0); }, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO,
       MCI_MAKE_TMSF(3, 4, 0, 0)},
      {"Resume", [&] { return d.Resume(); }, MCI_PLAY, 0, MCI_MAKE_TMSF(3, 4, 0, 0)},
      {"Pause", [&] { return d.Pause(); }, MCI_PAUSE, 0, 0},
      {"Stop", [&] { return d.Stop(); }, MCI_STOP, MCI_NOTIFY, 0},
      {"SeekToStart", [&] { return d.SeekToStart(); }, MCI_SEEK, 0x0101, 0},
      {"SeekToEnd", [&] { return d.SeekToEnd(); }, MCI_SEEK, 0x0201, 0},
      {"SeekTo", [&] { return d.SeekTo(4, 0, 0, 1); }, MCI_SEEK, MCI_TO, MCI_MAKE_TMSF(4, 0, 0, 1)},
  };
  for (const Case& c : cases) {
    fake.calls.clear();
    // Needed in each round, because the previous one ended with an answer that refuses all
    // commands.
    fake.answer = [](const Call&) { return Answer{}; };
    EXPECT_EQ(c.run(), 0) << c.name;
    ASSERT_EQ(fake.calls.size(), 1u) << c.name;
    EXPECT_EQ(fake.calls[0].id, kId) << c.name;
    EXPECT_EQ(fake.calls[0].message, c.message) << c.name;
    EXPECT_EQ(fake.calls[0].flags, c.flags) << c.name;
    EXPECT_TRUE(fake.calls[0].hasBlock) << c.name;
    EXPECT_EQ(fake.calls[0].callback, kWindow) << c.name;
    // `to` is compared for plays and for SeekTo, whose flags are exactly MCI_TO. The seeks to
    // start and end carry other flags, and their target field is not looked at.
    if (c.message == MCI_PLAY || c.flags == MCI_TO) {
      EXPECT_EQ(fake.calls[0].to, c.to) << c.name;
    }
    if (c.message == MCI_PLAY) {
      EXPECT_EQ(fake.calls[0].from, MCI_MAKE_TMSF(2, 1, 30, 5)) << c.name;
    }
    // Each command runs a second time against a failing device and must turn the error into -1.
    fake.answer = [](const Call&) { return Answer{MCIERR_HARDWARE}; };
    EXPECT_EQ(c.run(), -1) << c.name;
  }
}

TEST_F(CdAudioDeviceTest, StepTrack) {
  CdAudioDevice d(kWindow);
  OpenDevice(d);
  // `position` is what the status query answers and `from` the expected start of the play.
  // Backward from 5, 0:00:40 goes to track 4, as frames alone do not count; from 5, 0:01:00 it
  // restarts track 5. Forward adds one to the track without asking for the number of tracks, so 10
  // gives 11.
  struct Case {
    DWORD position;
    bool forward;
    DWORD from;
    bool deviceRefuses;
  } cases[] = {
      {MCI_MAKE_TMSF(5, 3, 0, 0), false, MCI_MAKE_TMSF(5, 0, 0, 0), false},    // restarts the track
      {MCI_MAKE_TMSF(5, 0, 0, 40), false, MCI_MAKE_TMSF(4, 0, 0, 0), false},   // first second: the one before
      {MCI_MAKE_TMSF(5, 0, 1, 0), false, MCI_MAKE_TMSF(5, 0, 0, 0), false},
      {MCI_MAKE_TMSF(5, 3, 0, 0), true, MCI_MAKE_TMSF(6, 0, 0, 0), false},
      {MCI_MAKE_TMSF(10, 2, 0, 0), true, MCI_MAKE_TMSF(11, 0, 0, 0), true},  // past the last track
  };
  for (const Case& c : cases) {
    fake.calls.clear();
    // The position query succeeds even in the refusing case. Only the play after it fails, which
    // is what shows that StepTrack still returns 0.
    fake.answer = [&c](const Call& call) -> Answer {
      if (call.message == MCI_STATUS) return {0, c.position};
      return {c.deviceRefuses ? MCIERR_OUTOFRANGE : 0, 0};
    };
    EXPECT_EQ(d.StepTrack(c.forward), 0) << "the play's own result is not passed on";
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0].item, MCI_STATUS_POSITION);
    EXPECT_EQ(fake.calls[1].message, MCI_PLAY);
    EXPECT_EQ(fake.calls[1].flags, MCI_NOTIFY | MCI_FROM) << "no end point: on to the end of the disc";
    EXPECT_EQ(fake.calls[1].from, c.from);
  }
}

TEST_F(CdAudioDeviceTest, ToggleDoorByReadiness) {
  CdAudioDevice d(kWindow);
  OpenDevice(d);
  for (bool ready : {true, false}) {
    fake.calls.clear();
    // Both rounds use the same open device, so the choice between the two door flags must come
    // from a fresh query, not from a state remembered by the device.
    AnswerStatus([ready](const Call&) { return Answer{0, ready ? 1u : 0u}; });
    d.ToggleDoor();
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0].item, MCI_STATUS_READY);
    EXPECT_EQ(fake.calls[1].message, MCI_SET);
    EXPECT_EQ(fake.calls[1].flags, ready ? 0x0101u : 0x0201u);
    EXPECT_EQ(fake.calls[1].timeFormat, 10u) << "the set block still carries the time format";
  }
}

}  // namespace
