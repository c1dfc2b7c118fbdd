// The "cdaudio" device on a disc image (the demo disc): sound read straight
// from the bin into the audio output, the position following what the output has
// played, the door, exclusive use across processes and damaged images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "cdaudio/CdAudioDevice.h"
#include "demo_disc_layout.h"
#include "runtime/audio.h"
#include "runtime/mmsystem.h"
#include "runtime/testing.h"
#include "runtime/window.h"

namespace fs = std::filesystem;

namespace {

// A private copy of the demo disc, so that a player run or another test
// holding the built one cannot make these opens fail.
std::string g_copy;
// Not constants in spite of the prefix: both stay empty until SetUpTestSuite has made the copy,
// and the tests and BinSamples depend on them after that.
std::string kCue, kBin;
// A frame is one sample for each of two channels, so a second takes 2 * kSecond entries in the
// recorded data.
constexpr size_t kSecond = rt::kAudioRate;   // frames

// A null sink that plays only when told and keeps what it was given.
class RecordingSink : public rt::NullAudioSink {
 public:
  RecordingSink() : NullAudioSink(Pace::kManual) {}
  void Queue(const int16_t* samples, size_t frames) override {
    {
      // Queue can run on the drive's thread while a test reads the data. Recording comes before
      // the base class counts the frames as queued, so a test woken by WaitQueued finds them in
      // Data() already. The lock is released before the base call.
      std::lock_guard<std::mutex> lock(mutex);
      data.insert(data.end(), samples, samples + frames * 2);
    }
    NullAudioSink::Queue(samples, frames);
  }
  // Returns a copy made under the lock, which stays valid while the drive goes on queueing.
  std::vector<int16_t> Data() {
    std::lock_guard<std::mutex> lock(mutex);
    return data;
  }
  std::mutex mutex;
  std::vector<int16_t> data;
};

// The reference for what should be heard. A frame is 4 bytes, two channels of 16 bits, so frame
// 588 starts at byte 2352, one sector in. The vector starts zeroed, so a short read leaves zeros
// at the end.
std::vector<int16_t> BinSamples(size_t firstFrame, size_t frames) {
  std::ifstream bin(kBin, std::ios::binary);
  bin.seekg(static_cast<std::streamoff>(firstFrame * 4));
  std::vector<int16_t> s(frames * 2);
  bin.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
  return s;
}

// Opens the source from another process, which is what the exclusive-use tests need, and returns
// the first line the helper prints without its newline. An empty result means it printed nothing.
// pclose waits for the helper, so it has ended by the time a result is returned.
std::string Probe(const std::string& source, bool shareable, bool crash = false) {
  std::string command = std::string("'") + OPEN_PROBE + "' '" + source + "'" + (shareable ? " shareable" : "") +
                        (crash ? " crash" : "");
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "popen failed";
  char buf[64] = {0};
  if (!fgets(buf, sizeof buf, p)) buf[0] = 0;
  pclose(p);
  std::string out = buf;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class ImageDriveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test programs running at the same time out of each other's copies.
    g_copy = (fs::temp_directory_path() / ("diskora-demo-" + std::to_string(getpid()))).string();
    fs::create_directories(g_copy);
    fs::copy_file(std::string(DEMODISC_DIR) + "/DEMODISC.CUE", g_copy + "/DEMODISC.CUE");
    fs::copy_file(std::string(DEMODISC_DIR) + "/DEMODISC.BIN", g_copy + "/DEMODISC.BIN");
    kCue = g_copy + "/DEMODISC.CUE";
    kBin = g_copy + "/DEMODISC.BIN";
  }
  static void TearDownTestSuite() { fs::remove_all(g_copy); }

  void SetUp() override {
    rt::testing::Init();
    // The runtime owns the sink it asks for; the fixture keeps only a plain pointer to drive it.
    // The lambda captures this fixture, so TearDown must take the factory away before the fixture
    // dies.
    rt::SetAudioSinkFactory([this] {
      auto s = std::make_unique<RecordingSink>();
      sink = s.get();
      return std::unique_ptr<rt::AudioSink>(std::move(s));
    });
    // A window class name can be registered only once in a process, while SetUp runs for each
    // test, so the flag outlives the fixture.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "CdImageSink";
      ASSERT_NE(RegisterClass(&wc), 0);
      registered = true;
    }
    window = CreateWindow("CdImageSink", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // Set anew for every test, because one of them points the variable at its own damaged copy.
    setenv("DISKORA_CDAUDIO", kCue.c_str(), 1);
  }
  void TearDown() override {
    // The device goes first: destroying it joins the drive's thread, so the window it notifies and
    // the scratch image it may be reading are removed only afterwards.
    device.reset();
    rt::SetAudioSinkFactory(nullptr);
    DestroyWindow(window);
    if (!scratch.empty()) fs::remove_all(scratch);
  }

  void OpenDemo() {
    device = std::make_unique<CdAudioDevice>(window);
    ASSERT_EQ(device->Open(), 0);
    Drain();
  }
  std::vector<WPARAM> Drain() {
    std::vector<WPARAM> codes;
    MSG msg;
    while (PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) codes.push_back(msg.wParam);
    return codes;
  }
  // The next notification, waited for in real time (the drive has a thread).
  WPARAM WaitNotification(int ms = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    MSG msg;
    while (std::chrono::steady_clock::now() < until) {
      if (PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) return msg.wParam;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
  }
  // Plays until the device reports the end, then what the output still holds:
  // the end is told while the play's last moments are still to be heard.
  WPARAM PlayOut() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG msg;
    while (std::chrono::steady_clock::now() < until) {
      if (PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
        EXPECT_LE(sink->Queued(), size_t{kSecond * 3 / 10}) << "told no earlier than the lead";
        sink->Consume(sink->Queued());
        return msg.wParam;
      }
      sink->WaitQueued(1, 5);
      sink->Consume(kSecond / 10);
    }
    return 0;
  }
  // Lets the output play `frames`, waiting for the drive to read them.
  void Listen(size_t frames) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (frames > 0 && std::chrono::steady_clock::now() < until) {
      sink->WaitQueued(1, 5);
      size_t take = std::min(frames, sink->Queued());
      sink->Consume(take);
      frames -= take;
    }
    ASSERT_EQ(frames, 0u) << "the drive stopped delivering";
  }
  // Plays out a play that asked for no notification, its last moments too:
  // the drive stops while they are still to be heard.
  void PlayUntilStopped() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (device->GetMode() == MCI_MODE_PLAY && std::chrono::steady_clock::now() < until) {
      sink->WaitQueued(1, 5);
      sink->Consume(kSecond);
    }
    EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
    sink->Consume(sink->Queued());
  }
  int Seconds() {
    BYTE t = 0, m = 0, s = 0, f = 0;
    device->GetPosition(t, m, s, f);
    return t * 10000 + m * 100 + s;
  }
  MCIERROR OpenElement(const std::string& path) {
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = "cdaudio";
    open.lpstrElementName = path.c_str();
    MCIERROR e = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open));
    if (e == 0) opened = open.wDeviceID;
    return e;
  }
  std::string Scratch() {
    scratch = g_copy + "/scratch";
    fs::create_directories(scratch);
    return scratch;
  }

  HWND window = 0;
  // Not owned; filled in when the runtime calls the factory, so it is null until then.
  RecordingSink* sink = nullptr;
  std::unique_ptr<CdAudioDevice> device;
  MCIDEVICEID opened = 0;
  std::string scratch;
};

TEST_F(ImageDriveTest, ReadsTheTableOfContents) {
  OpenDemo();
  EXPECT_TRUE(device->IsReady());
  WORD count = 0;
  ASSERT_EQ(device->GetTrackCount(count), 0);
  EXPECT_EQ(count, demodisc::kTrackCount);
  for (int t = 1; t <= demodisc::kTrackCount; ++t) {
    BYTE m = 0, s = 0;
    ASSERT_EQ(device->GetTrackLength(static_cast<BYTE>(t), m, s), 0);
    // The device counts tracks from 1 and the layout from 0. Integer division drops the part
    // second, so 19.33 s is expected as 19.
    EXPECT_EQ(m * 60 + s, demodisc::kTracks[t - 1].frames / 75) << t;
  }
  BYTE m = 0, s = 0;
  device->GetDiscLength(m, s);
  EXPECT_EQ(m * 60 + s, demodisc::DiscFrames() / 75);
}

TEST_F(ImageDriveTest, PositionFollowsWhatWasPlayedAndTheEndNotifies) {
  OpenDemo();
  ASSERT_EQ(device->PlayRange(2, 0, 0, 0, 2, 0, 3, 0), 0);
  EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
  // Nothing has been consumed yet, so a quarter second in the queue proves reading has begun while
  // the position must still stand at the start.
  ASSERT_TRUE(sink->WaitQueued(kSecond / 4, 5000)) << "the drive reads ahead";
  EXPECT_EQ(Seconds(), 20000) << "nothing played yet";
  Listen(kSecond);
  EXPECT_EQ(Seconds(), 20001);
  // 1.5 s have now been played, and the position still shows the whole second 1.
  Listen(kSecond / 2);
  EXPECT_EQ(Seconds(), 20001);
  EXPECT_TRUE(Drain().empty());

  EXPECT_EQ(PlayOut(), MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
  EXPECT_EQ(Seconds(), 20003);
  // Exactly the three seconds of track 2, sample for sample as in the bin.
  std::vector<int16_t> heard = sink->Data();
  ASSERT_EQ(heard.size(), 3 * kSecond * 2);
  // TrackStart counts sectors and BinSamples counts frames: 44100 / 75 = 588 frames to a sector.
  EXPECT_TRUE(heard == BinSamples(static_cast<size_t>(demodisc::TrackStart(1)) * 588, 3 * kSecond));
}

TEST_F(ImageDriveTest, PauseHoldsThePlayAndResumeFinishesIt) {
  OpenDemo();
  ASSERT_EQ(device->PlayTrack(4), 0);   // 19.33 s: plays to its last frame
  Listen(kSecond);
  ASSERT_EQ(device->Pause(), 0);
  EXPECT_EQ(device->GetMode(), MCI_MODE_PAUSE);
  sink->Consume(5 * kSecond);   // a paused output plays nothing
  EXPECT_EQ(Seconds(), 40001);
  ASSERT_EQ(device->Resume(), 0);
  EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
  EXPECT_EQ(PlayOut(), MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(Seconds(), 50000) << "heard out, the position is the end point: the start of track 5";
  EXPECT_EQ(sink->Received(), static_cast<size_t>(demodisc::kTracks[3].frames) * 588)
      << "no sector read twice or skipped across the pause";

  // Stop keeps the place; a plain play goes on from there to the disc's end.
  ASSERT_EQ(device->SeekTo(5, 0, 25, 0), 0);
  ASSERT_EQ(device->Resume(), 0);
  PlayUntilStopped();
  EXPECT_TRUE(Drain().empty()) << "Resume asks for no notification";
  EXPECT_EQ(Seconds(), 50000 + demodisc::kTracks[4].frames / 75);
}

TEST_F(ImageDriveTest, DoorTakesTheImageOutAndPutsItBack) {
  OpenDemo();
  ASSERT_EQ(device->PlayTrack(1), 0);
  device->ToggleDoor();
  EXPECT_EQ(Drain(), (std::vector<WPARAM>{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(device->GetMode(), MCI_MODE_OPEN);
  EXPECT_FALSE(device->IsReady());
  EXPECT_EQ(device->Resume(), -1);
  device->ToggleDoor();
  // The door's own notification, before the play's can be told apart from it.
  EXPECT_EQ(Drain(), (std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_TRUE(device->IsReady());
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
  EXPECT_EQ(Seconds(), 10000);
  ASSERT_EQ(device->PlayRange(1, 0, 0, 0, 1, 0, 1, 0), 0);
  EXPECT_EQ(PlayOut(), MCI_NOTIFY_SUCCESSFUL);
}

// The image is read again when the door closes on it; a sheet broken in the
// meantime is named with its line, as it is at the first open.
TEST_F(ImageDriveTest, ASheetBrokenWhileTheDoorWasOpenIsNamedWhenItCloses) {
  const std::string dir = Scratch();
  fs::copy_file(kCue, dir + "/DEMODISC.CUE");
  fs::copy_file(kBin, dir + "/DEMODISC.BIN");
  setenv("DISKORA_CDAUDIO", (dir + "/DEMODISC.CUE").c_str(), 1);
  OpenDemo();
  device->ToggleDoor();
  ASSERT_EQ(device->GetMode(), MCI_MODE_OPEN);
  std::ofstream(dir + "/DEMODISC.CUE", std::ios::binary) << "FILE \"DEMODISC.BIN\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:61:00\n";
  ::testing::internal::CaptureStderr();
  device->ToggleDoor();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(device->IsReady());
  EXPECT_NE(err.find("\"" + dir + "/DEMODISC.CUE\", line 3"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(ImageDriveTest, ASecondProcessIsRefusedUnlessBothShare) {
  OpenDemo();   // exclusive, as the player opens it
  // The holder is exclusive, so a second process gets the same refusal whether or not it offers to
  // share.
  EXPECT_EQ(Probe(kCue, false), "291");
  EXPECT_EQ(Probe(kCue, true), "291");
  device.reset();
  EXPECT_EQ(Probe(kCue, false), "0");

  // Now the holder itself opens shareable. No element is named, so the disc is the one in
  // DISKORA_CDAUDIO, the same cue the probes open.
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE, reinterpret_cast<DWORD_PTR>(&open)), 0u);
  EXPECT_EQ(Probe(kCue, true), "0");
  // One side sharing is not enough: an exclusive request is still turned away while a shareable
  // holder has the disc.
  EXPECT_EQ(Probe(kCue, false), "291");
  EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0), 0u);
}

TEST_F(ImageDriveTest, ALockLeftByAHolderThatDiedDoesNotBlockTheNextOpen) {
  // A private runtime directory starts empty, so the files counted in it can come only from this
  // test. The probe inherits the variable and uses the same directory.
  const std::string run = Scratch() + "/run";
  fs::create_directories(run);
  const char* previous = std::getenv("XDG_RUNTIME_DIR");
  // Copied at once, since setenv may invalidate the pointer getenv returned.
  const std::string saved = previous ? previous : "";
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  auto lockFiles = [&run] {
    return static_cast<int>(std::distance(fs::directory_iterator(run), fs::directory_iterator()));
  };

  EXPECT_EQ(Probe(kCue, false, true), "0") << "opened, then killed while holding the drive";
  EXPECT_EQ(lockFiles(), 1) << "the dead holder's lock file is still there";
  // The left-over file is still in place for this open, so its mere existence must not be taken
  // for a holder.
  OpenDemo();
  EXPECT_EQ(Probe(kCue, false), "291") << "and the lock works again for its new holder";
  device.reset();
  // A normal close removes the file, unlike the killed probe.
  EXPECT_EQ(lockFiles(), 0);

  // A variable that was not set is unset again, since an empty one is not the same thing.
  if (previous) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(ImageDriveTest, DamagedImagesAreRefused) {
  const std::string dir = Scratch();
  std::string cue;
  {
    std::ifstream in(kCue);
    // The cue text is reused unchanged below, so in those cases only the bin is missing or short.
    cue.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto write = [](const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
  // Cuts a fresh copy to `size` bytes. Overwriting is needed because the short directory gets its
  // bin twice.
  auto copyBin = [&](const std::string& to, uintmax_t size) {
    fs::copy_file(kBin, to, fs::copy_options::overwrite_existing);
    fs::resize_file(to, size);
  };
  const uintmax_t sector = demodisc::kSectorBytes;

  write(dir + "/notacue.cue", "This is not a cue sheet.\n\x01\x02\x03");
  EXPECT_EQ(OpenElement(dir + "/notacue.cue"), MCIERR_CANNOT_LOAD_DRIVER);

  fs::create_directories(dir + "/nobin");
  write(dir + "/nobin/DEMODISC.CUE", cue);
  EXPECT_EQ(OpenElement(dir + "/nobin/DEMODISC.CUE"), MCIERR_CANNOT_LOAD_DRIVER);

  fs::create_directories(dir + "/short");
  write(dir + "/short/DEMODISC.CUE", cue);
  // TrackStart counts from 0, so index 3 is the first sector of track 4 and the bin stops right
  // before it.
  copyBin(dir + "/short/DEMODISC.BIN", demodisc::TrackStart(3) * sector);   // ends before track 4
  EXPECT_EQ(OpenElement(dir + "/short/DEMODISC.CUE"), MCIERR_CANNOT_LOAD_DRIVER);

  // Cut inside the last track: the disc is there, its last track shorter.
  const int lastFrames = 5 * 75;
  // Keeps 375 sectors of track 5, which must then be reported as 0:05.00 instead of the length in
  // the layout.
  copyBin(dir + "/short/DEMODISC.BIN", (demodisc::TrackStart(4) + lastFrames) * sector);
  ASSERT_EQ(OpenElement(dir + "/short/DEMODISC.CUE"), 0u);
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_LENGTH;
  status.dwTrack = 5;
  ASSERT_EQ(mciSendCommand(opened, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, reinterpret_cast<DWORD_PTR>(&status)), 0u);
  EXPECT_EQ(status.dwReturn, MCI_MAKE_MSF(0, 5, 0));
  EXPECT_EQ(mciSendCommand(opened, MCI_CLOSE, 0, 0), 0u);
}

TEST_F(ImageDriveTest, ABinCutShortDuringPlayFailsThePlay) {
  const std::string dir = Scratch();
  fs::copy_file(kCue, dir + "/DEMODISC.CUE");
  fs::copy_file(kBin, dir + "/DEMODISC.BIN");
  setenv("DISKORA_CDAUDIO", (dir + "/DEMODISC.CUE").c_str(), 1);
  OpenDemo();
  // Cut after the table of contents was read: every sector of track 5 is gone.
  fs::resize_file(dir + "/DEMODISC.BIN", 1000 * demodisc::kSectorBytes);
  // Starting the play succeeds even though its sectors are gone; the failure arrives later as a
  // notification.
  ASSERT_EQ(device->PlayTrack(5), 0);
  EXPECT_EQ(PlayOut(), MCI_NOTIFY_FAILURE);
  EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
  EXPECT_LT(sink->Received(), static_cast<uint64_t>(demodisc::kTracks[4].frames) * 588)
      << "the play stopped where the sectors ran out";

  // Cut while playing: what was read ahead still plays, then the sectors
  // that are gone fail the play before the track's end.
  fs::copy_file(kBin, dir + "/DEMODISC.BIN", fs::copy_options::overwrite_existing);
  device->ToggleDoor();   // out and in again: the image read afresh
  device->ToggleDoor();
  ASSERT_TRUE(device->IsReady());
  // Removes the door's messages, or PlayOut would return one of them instead of the play's result.
  Drain();
  // Received keeps counting over both plays, so the second is measured as a difference.
  const uint64_t before = sink->Received();
  ASSERT_EQ(device->PlayTrack(3), 0);
  // Makes sure the play is under way, with sound read ahead, before the file shrinks under it.
  ASSERT_TRUE(sink->WaitQueued(kSecond / 4, 5000));
  fs::resize_file(dir + "/DEMODISC.BIN", 1000 * demodisc::kSectorBytes);
  EXPECT_EQ(PlayOut(), MCI_NOTIFY_FAILURE);
  EXPECT_LT(sink->Received() - before, static_cast<uint64_t>(demodisc::kTracks[2].frames) * 588);
  device.reset();   // joins the drive's thread
}

TEST_F(ImageDriveTest, ClosingWhilePlayingStopsTheThread) {
  // The rounds mix the states a close can meet: even ones do not wait for sound, odd ones wait for
  // a quarter second of it, and rounds 0, 3, 6 and 9 are paused first. Each of the five tracks is
  // used twice.
  for (int i = 0; i < 10; ++i) {
    OpenDemo();
    ASSERT_EQ(device->PlayTrack(static_cast<BYTE>(1 + i % 5)), 0);
    if (i % 2) sink->WaitQueued(kSecond / 4, 2000);
    if (i % 3 == 0) device->Pause();
    device.reset();
  }
  // Plays cut off by a close may have left messages; they are cleared while the window still
  // exists.
  Drain();
}

}  // namespace
