// The "cdaudio" device on the demo disc image, in three forms: its bin (0), a
// WAV (1) and a FLAC (2) of it, each with its cue sheet.
//
// PlayRealTime: plays for a few seconds into a null output that keeps real
// time, and reports the process CPU used per second of play (reading,
// decoding, handing the sound out; no mixing, no sound server) and the
// resident memory while playing.
// ReadUnthrottled: plays the whole disc into an output that takes everything
// at once, so the drive reads as fast as it can; reports times real time.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "runtime/audio.h"
#include "runtime/mmsystem.h"

namespace {

// Plays the demo disc through the MCI command interface and turns clock readings taken around the
// play into counters. Both benchmarks install a sink factory before OpenDemo, which gets its cue
// sheet from Sheet, and later close the device before clearing the factory. PlayRealTime lets the
// disc run for a fixed time and compares process CPU with wall time; ReadUnthrottled polls the
// device until it stops playing and compares the disc's length with wall time.
double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The sheet of form `form`, made once in a temporary folder.
std::string Sheet(int64_t form) {
  // Form 0 uses the original sheet and returns before any conversion. The first call with another
  // form builds both the WAV and the FLAC; later calls reuse the folder.
  if (form == 0) return DEMODISC_CUE;
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / ("diskora-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d);
    // The handler passed to atexit cannot capture d, so the path is kept in a static. It is
    // constructed before the handler is registered, so it is still alive when the handler runs.
    static std::string made = d;
    std::atexit([] { std::filesystem::remove_all(made); });
    std::string bin_path = DEMODISC_CUE;
    // The sheet's three-letter extension is swapped for BIN, so DEMODISC_CUE must end in three
    // letters after the dot.
    bin_path.replace(bin_path.size() - 3, 3, "BIN");
    std::ifstream in(bin_path, std::ios::binary);
    std::string bin((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream c(DEMODISC_CUE, std::ios::binary);
    std::string cue((std::istreambuf_iterator<char>(c)), std::istreambuf_iterator<char>());
    const std::string line = "FILE \"DEMODISC.BIN\" BINARY";
    for (auto [name, format] : {std::pair{"disc.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                std::pair{"disc.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}}) {
      SF_INFO info{};
      info.samplerate = 44100;
      info.channels = 2;
      info.format = format;
      if (SNDFILE* f = sf_open((d + "/" + name).c_str(), SFM_WRITE, &info)) {
        // A frame is two channels of 16 bits, 4 bytes, hence the division: 2352 bytes make 588
        // frames.
        sf_writef_short(f, reinterpret_cast<const short*>(bin.data()), static_cast<sf_count_t>(bin.size() / 4));
        sf_close(f);
      }
      std::string sheet = cue;
      // Only the FILE line changes, so the track times stay as they were. If the line is not
      // found, the sheet is written unchanged.
      if (size_t at = sheet.find(line); at != std::string::npos)
        sheet.replace(at, line.size(), std::string("FILE \"") + name + "\" WAVE");
      std::ofstream(d + "/" + name + ".cue", std::ios::binary) << sheet;
    }
    return d;
  }();
  return dir + (form == 1 ? "/disc.wav.cue" : "/disc.flac.cue");
}

double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // The second number in statm is the resident size in pages: with 4096-byte pages, 5120 of them
    // give 20 MB. A failed read gives 0.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

MCIDEVICEID OpenDemo(int64_t form = 0) {
  // The string must outlive the command, because the parameter block holds only a pointer into it.
  const std::string sheet = Sheet(form);
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  open.lpstrElementName = sheet.c_str();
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
  MCIDEVICEID id = OpenDemo(state.range(0));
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
    // MCI_PLAY without MCI_WAIT returns at once. This thread then sleeps, while the process clock
    // goes on counting the CPU time of all threads.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    cpu += CpuSeconds() - c0;
    // Read before MCI_STOP, so the disc is still open for playing. Each iteration overwrites the
    // counter, so the last one is reported.
    state.counters["rss_mb"] = ResidentMb();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    mciSendCommand(id, MCI_STOP, 0, 0);
    MCI_SEEK_PARMS seek{};
    mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_START, reinterpret_cast<DWORD_PTR>(&seek));
    state.SetIterationTime(seconds);
  }
  // 0.06 s of CPU over 12 s of wall time gives 0.5 percent.
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  mciSendCommand(id, MCI_CLOSE, 0, 0);
  rt::SetAudioSinkFactory(nullptr);
}
// Manual time makes the reported time the fixed 4 s; the results are in the counters. Three
// iterations take about 12 s for each form.
BENCHMARK(PlayRealTime)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

void ReadUnthrottled(benchmark::State& state) {
  rt::SetAudioSinkFactory([] { return std::make_unique<rt::NullAudioSink>(rt::NullAudioSink::Pace::kInstant); });
  MCIDEVICEID id = OpenDemo(state.range(0));
  if (!id) {
    state.SkipWithError("cannot open the demo disc");
    return;
  }
  MCI_SET_PARMS set{};
  // The length must come in milliseconds for the division by 1000; a packed minute, second and
  // frame value would not convert that way.
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
  const double discSeconds = Status(id, MCI_STATUS_LENGTH) / 1000.0;
  double wall = 0;
  for (auto _ : state) {
    MCI_SEEK_PARMS seek{};
    mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_START, reinterpret_cast<DWORD_PTR>(&seek));
    // The clock starts after the seek, so returning to the start is not part of x_real_time.
    auto t0 = std::chrono::steady_clock::now();
    MCI_PLAY_PARMS play{};
    mciSendCommand(id, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play));
    while (Status(id, MCI_STATUS_MODE) == MCI_MODE_PLAY) std::this_thread::sleep_for(std::chrono::microseconds(200));
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  // A 600 s disc read twice in 3 s of wall time gives 400.
  state.counters["x_real_time"] = discSeconds * state.iterations() / wall;
  // 44100 frames of 4 bytes are 176400 bytes a second. The rate therefore counts decoded sound,
  // whatever the size of the file read.
  state.SetBytesProcessed(static_cast<int64_t>(discSeconds * 176400 * state.iterations()));
  mciSendCommand(id, MCI_CLOSE, 0, 0);
  rt::SetAudioSinkFactory(nullptr);
}
BENCHMARK(ReadUnthrottled)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
