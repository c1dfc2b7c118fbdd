// Gapless play of a programmed order on the demo disc image, as the player
// drives it: each entry a PlayTrack, the next one sent when the device tells
// the end of the last. The output is a null one that plays at 16 times real
// time (so the order's two and a half minutes take some ten seconds, and the
// device's lead is a sixteenth as long in real time as it is in sound), and
// keeps what it is given.
//
// Reports, for the order: the frames of silence the output had to play
// between its first and last sample (nothing queued when it wanted sound),
// and the frames that differ from the tracks laid end to end (lost, repeated
// or out of place); both must be 0. Then the latency of Play: from PlayTrack,
// and from a seek and a plain play (a typed track), on a stopped device, to
// the first sample queued at the output; an SDL output adds its one buffer
// (2048 frames, 46 ms) to that.
//
// The last line is the summary, for scripts:
//   gapless_bench: entries=5 gap_frames=0 wrong_frames=0 play_latency_ms_median=M play_latency_ms_max=X result=pass
// (result=fail when a frame is missing, wrong or silence came between entries).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "cdaudio/CdAudioDevice.h"
#include "demo_disc_layout.h"
#include "runtime/audio.h"
#include "runtime/clock.h"
#include "runtime/testing.h"
#include "runtime/windows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSpeed = 16;

// A null output that plays at kSpeed times real time on a thread of its own,
// keeps every frame queued, and counts the frames it wanted and did not have
// before the first `expected` frames since Reset have played.
class PacedCapture : public rt::NullAudioSink {
 public:
  PacedCapture() : NullAudioSink(Pace::kManual), player_([this] { Run(); }) {}
  ~PacedCapture() override {
    quit_ = true;
    player_.join();
  }
  void Queue(const int16_t* samples, size_t frames) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (data_.empty() && frames > 0) firstQueued_ = Clock::now();
      data_.insert(data_.end(), samples, samples + frames * 2);
    }
    NullAudioSink::Queue(samples, frames);
  }
  void Reset(uint64_t expected = 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_.clear();
    starved_ = 0;
    consumed_ = 0;
    expected_ = expected;
  }
  std::vector<int16_t> Data() {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_;
  }
  bool FirstQueued(Clock::time_point* at) {
    std::lock_guard<std::mutex> lock(mutex_);
    *at = firstQueued_;
    return !data_.empty();
  }
  uint64_t Starved() const { return starved_; }
  uint64_t Consumed() const { return consumed_; }

 private:
  void Run() {
    auto last = Clock::now();
    double owed = 0;
    while (!quit_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      auto now = Clock::now();
      owed += std::chrono::duration<double>(now - last).count() * rt::kAudioRate * kSpeed;
      last = now;
      const auto want = static_cast<size_t>(owed);
      owed -= static_cast<double>(want);
      const size_t have = Queued();
      const size_t take = std::min(want, have);
      // Silence counts from the first frame to the last one expected.
      if (consumed_ > 0 && consumed_ + take < expected_ && take < want)
        starved_ += std::min<uint64_t>(want - take, expected_ - consumed_ - take);
      Consume(take);
      consumed_ += take;
    }
  }

  std::mutex mutex_;
  std::vector<int16_t> data_;
  Clock::time_point firstQueued_{};
  std::atomic<uint64_t> starved_{0};
  std::atomic<uint64_t> consumed_{0};
  std::atomic<uint64_t> expected_{0};
  std::atomic<bool> quit_{false};
  std::thread player_;
};

PacedCapture* g_sink = nullptr;

HWND MakeWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "GaplessBench";
  RegisterClass(&wc);
  return CreateWindow("GaplessBench", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

// The next notification code, or 0 when none came within `ms`.
WPARAM WaitNotification(HWND window, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  MSG msg;
  while (Clock::now() < until) {
    if (PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) return msg.wParam;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return 0;
}

void Drain(HWND window) {
  MSG msg;
  while (PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
  }
}

// Milliseconds from `start` to the output's first frame; -1 if none came.
double LatencyMs(Clock::time_point start) {
  Clock::time_point first;
  auto until = start + std::chrono::seconds(5);
  while (Clock::now() < until) {
    if (g_sink->FirstQueued(&first)) return std::chrono::duration<double, std::milli>(first - start).count();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return -1;
}

}  // namespace

int main() {
  rt::testing::Init();
  rt::UseVirtualClock(false);
  // A copy of the demo disc of our own: the drive is used by one program at a time.
  const fs::path dir = fs::temp_directory_path() / ("diskora-gapless-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path demo = fs::path(DEMODISC_DIR);
  fs::copy_file(demo / "DEMODISC.CUE", dir / "DEMODISC.CUE");
  fs::copy_file(demo / "DEMODISC.BIN", dir / "DEMODISC.BIN");
  setenv("DISKORA_CDAUDIO", (dir / "DEMODISC.CUE").c_str(), 1);
  rt::SetAudioSinkFactory([] {
    auto s = std::make_unique<PacedCapture>();
    g_sink = s.get();
    return std::unique_ptr<rt::AudioSink>(std::move(s));
  });

  HWND window = MakeWindow();
  auto device = std::make_unique<CdAudioDevice>(window);
  if (device->Open() != 0) {
    std::printf("gapless_bench: cannot open the demo disc result=fail\n");
    fs::remove_all(dir);
    return 1;
  }
  Drain(window);

  // The order, and what it must sound like: the tracks whole, end to end.
  const std::vector<int> order = {2, 4, 1, 5, 3};
  std::ifstream bin(dir / "DEMODISC.BIN", std::ios::binary);
  std::vector<int16_t> want;
  for (int t : order) {
    const size_t frames = static_cast<size_t>(demodisc::kTracks[t - 1].frames) * 588;
    std::vector<int16_t> part(frames * 2);
    bin.seekg(static_cast<std::streamoff>(demodisc::TrackStart(t - 1)) * demodisc::kSectorBytes);
    bin.read(reinterpret_cast<char*>(part.data()), static_cast<std::streamsize>(part.size() * 2));
    want.insert(want.end(), part.begin(), part.end());
  }

  // Opened on the first play: make it now, so that the order starts as a later Play would.
  device->PlayTrack(1);
  device->Stop();
  Drain(window);
  g_sink->Reset(want.size() / 2);

  bool ok = true;
  const auto started = Clock::now();
  device->PlayTrack(static_cast<BYTE>(order[0]));
  double firstLatency = LatencyMs(started);
  for (size_t i = 1; i <= order.size() && ok; ++i) {
    WPARAM code = WaitNotification(window, 60000);
    if (code != MCI_NOTIFY_SUCCESSFUL) {
      std::printf("entry %zu: notification %lu instead of its end\n", i, static_cast<unsigned long>(code));
      ok = false;
      break;
    }
    if (i < order.size()) device->PlayTrack(static_cast<BYTE>(order[i]));
  }
  // The last entry's last moments.
  auto until = Clock::now() + std::chrono::seconds(5);
  while (g_sink->Consumed() < want.size() / 2 && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double orderSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  const uint64_t gap = g_sink->Starved();

  std::vector<int16_t> got = g_sink->Data();
  uint64_t wrong = 0;
  const size_t common = std::min(got.size(), want.size()) / 2;
  for (size_t i = 0; i < common; ++i)
    if (got[2 * i] != want[2 * i] || got[2 * i + 1] != want[2 * i + 1]) ++wrong;
  wrong += (std::max(got.size(), want.size()) - std::min(got.size(), want.size())) / 2;
  std::printf("order 2 4 1 5 3: %zu frames (%.1f s of sound) in %.2f s, %llu frames of silence between entries, "
              "%llu frames wrong or missing\n",
              want.size() / 2, static_cast<double>(want.size() / 2) / rt::kAudioRate, orderSeconds,
              static_cast<unsigned long long>(gap), static_cast<unsigned long long>(wrong));

  // Latency of Play on a stopped device: PlayTrack (a click on Play in a
  // program), and a seek with a plain play (a typed track).
  std::vector<double> latencies;
  if (firstLatency >= 0) latencies.push_back(firstLatency);
  for (int i = 0; i < 20; ++i) {
    device->Stop();
    Drain(window);
    g_sink->Reset();
    const BYTE track = static_cast<BYTE>(1 + i % demodisc::kTrackCount);
    const auto t0 = Clock::now();
    if (i % 2 == 0) {
      device->PlayTrack(track);
    } else {
      device->SeekTo(track, 0, 0, 0);
      device->Resume();
    }
    const double ms = LatencyMs(t0);
    if (ms < 0) ok = false;
    else latencies.push_back(ms);
  }
  device->Stop();
  std::sort(latencies.begin(), latencies.end());
  const double median = latencies.empty() ? -1 : latencies[latencies.size() / 2];
  const double worst = latencies.empty() ? -1 : latencies.back();
  std::printf("latency of Play to the output's first frame: median %.3f ms, worst %.3f ms of %zu\n", median, worst,
              latencies.size());

  device.reset();
  DestroyWindow(window);
  rt::SetAudioSinkFactory(nullptr);
  fs::remove_all(dir);
  ok = ok && gap == 0 && wrong == 0;
  std::printf("gapless_bench: entries=%zu gap_frames=%llu wrong_frames=%llu play_latency_ms_median=%.3f "
              "play_latency_ms_max=%.3f result=%s\n",
              order.size(), static_cast<unsigned long long>(gap), static_cast<unsigned long long>(wrong), median,
              worst, ok ? "pass" : "fail");
  return ok ? 0 : 1;
}
