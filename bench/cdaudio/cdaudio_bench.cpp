// The "cdaudio" device on the demo disc image.
//
// PlayRealTime: plays for a few seconds into a null output that keeps real
// time, and reports the process CPU used per second of play (reading,
// paranoia, handing the sound out; no mixing, no sound server).
// ReadUnthrottled: plays the whole disc into an output that takes everything
// at once, so the drive reads as fast as it can; reports times real time.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "runtime/audio.h"
#include "runtime/mmsystem.h"

namespace {

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

MCIDEVICEID OpenDemo() {
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  open.lpstrElementName = DEMODISC_CUE;
  if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_SHAREABLE,
                     reinterpret_cast<DWORD_PTR>(&open)) != 0)
    return 0;
  return open.wDeviceID;
}

DWORD Status(MCIDEVICEID id, DWORD item) {
  MCI_STATUS_PARMS s{};
  s.dwItem = item;
  mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&s));
  return s.dwReturn;
}

void PlayRealTime(benchmark::State& state) {
  rt::SetAudioSinkFactory([] { return std::make_unique<rt::NullAudioSink>(rt::NullAudioSink::Pace::kClock); });
  MCIDEVICEID id = OpenDemo();
  if (!id) {
    state.SkipWithError("cannot open the demo disc");
    return;
  }
  const double seconds = 4.0;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    MCI_PLAY_PARMS play{};
    mciSendCommand(id, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play));
    auto t0 = std::chrono::steady_clock::now();
    double c0 = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    cpu += CpuSeconds() - c0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    mciSendCommand(id, MCI_STOP, 0, 0);
    MCI_SEEK_PARMS seek{};
    mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_START, reinterpret_cast<DWORD_PTR>(&seek));
    state.SetIterationTime(seconds);
  }
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  mciSendCommand(id, MCI_CLOSE, 0, 0);
  rt::SetAudioSinkFactory(nullptr);
}
BENCHMARK(PlayRealTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

void ReadUnthrottled(benchmark::State& state) {
  rt::SetAudioSinkFactory([] { return std::make_unique<rt::NullAudioSink>(rt::NullAudioSink::Pace::kInstant); });
  MCIDEVICEID id = OpenDemo();
  if (!id) {
    state.SkipWithError("cannot open the demo disc");
    return;
  }
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
  const double discSeconds = Status(id, MCI_STATUS_LENGTH) / 1000.0;
  double wall = 0;
  for (auto _ : state) {
    MCI_SEEK_PARMS seek{};
    mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_START, reinterpret_cast<DWORD_PTR>(&seek));
    auto t0 = std::chrono::steady_clock::now();
    MCI_PLAY_PARMS play{};
    mciSendCommand(id, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play));
    while (Status(id, MCI_STATUS_MODE) == MCI_MODE_PLAY) std::this_thread::sleep_for(std::chrono::microseconds(200));
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["x_real_time"] = discSeconds * state.iterations() / wall;
  state.SetBytesProcessed(static_cast<int64_t>(discSeconds * 176400 * state.iterations()));
  mciSendCommand(id, MCI_CLOSE, 0, 0);
  rt::SetAudioSinkFactory(nullptr);
}
BENCHMARK(ReadUnthrottled)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
