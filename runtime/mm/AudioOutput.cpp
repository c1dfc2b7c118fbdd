// Which sink the runtime plays into, and the beep.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backend/sdl/sdl_audio_sink.h"
#include "runtime/audio.h"
#include "runtime/clock.h"

namespace rt {
namespace {

std::mutex g_factoryMutex;
// Callers hold g_factoryMutex while they touch the returned reference.
std::function<std::unique_ptr<AudioSink>()>& Factory() {
  static std::function<std::unique_ptr<AudioSink>()> factory;
  return factory;
}

// A virtual clock silences output whatever the environment says.
bool WantSilence() {
  const char* choice = std::getenv("DISKORA_AUDIO");
  return VirtualClock() || (choice && std::strcmp(choice, "null") == 0);
}

// Falls back to a silent sink, so callers get a sink even when no device opens.
std::unique_ptr<AudioSink> OpenDefaultSink() {
  if (!WantSilence()) {
    if (auto sink = OpenSdlAudioSink()) return sink;
  }
  return std::make_unique<NullAudioSink>(NullAudioSink::Pace::kClock);
}

}  // namespace

std::unique_ptr<AudioSink> OpenAudioSink() {
  std::function<std::unique_ptr<AudioSink>()> factory;
  {
    // Copied under the lock but called after it is released, so a factory may itself call
    // SetAudioSinkFactory without deadlock.
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    factory = Factory();
  }
  if (factory) {
    // A factory that answers null falls through to the default sink.
    if (auto sink = factory()) return sink;
  }
  return OpenDefaultSink();
}

void SetAudioSinkFactory(std::function<std::unique_ptr<AudioSink>()> factory) {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  Factory() = std::move(factory);
}

void PlayBeep() {
  if (WantSilence()) return;
  // One output kept for beeps, opened on the first; the CD has its own.
  static std::mutex mutex;
  static std::unique_ptr<AudioSink> sink;
  static bool tried = false;
  std::lock_guard<std::mutex> lock(mutex);
  // A failed open is remembered too: later beeps return silently without another try.
  if (!tried) {
    tried = true;
    sink = OpenSdlBeepSink();
  }
  // Drops the beep while over a quarter second is queued, so a burst cannot pile up.
  if (!sink || sink->Queued() > kAudioRate / 4) return;
  static const std::vector<int16_t> tone = [] {
    const int frames = kAudioRate * 120 / 1000;
    std::vector<int16_t> t(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      double x = double(i) / kAudioRate;
      // Ramps in over 200 frames and out over 400 to avoid clicks: 0.5 at i = 100, 0.25 at 100
      // frames before the end.
      double env = std::min(1.0, std::min(i / 200.0, (frames - i) / 400.0));
      auto v = static_cast<int16_t>(std::lrint(9000 * env * std::sin(2 * 3.14159265358979 * 880 * x)));
      t[2 * i] = t[2 * i + 1] = v;
    }
    return t;
  }();
  // Two interleaved samples make one frame, hence the halved size.
  sink->Queue(tone.data(), tone.size() / 2);
}

}  // namespace rt
