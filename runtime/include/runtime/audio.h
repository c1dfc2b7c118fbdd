// Audio output of the runtime: 44.1 kHz, 16-bit, stereo, as on a CD.
//
// A sink is a queue of PCM that plays in order. The CD device's reading thread
// queues into it while the loop thread asks how far it has played, so every
// sink is safe to use from two threads.
//
// OpenAudioSink gives the SDL output, or a null sink that keeps time when no
// audio device can be opened (or DISKORA_AUDIO=null, or the virtual clock is
// on), so that playback advances the same way with or without sound.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

namespace rt {

constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
constexpr size_t kAudioFrameBytes = 4;   // one stereo frame of two 16-bit samples

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // `frames` stereo frames, interleaved left/right, host byte order.
  virtual void Queue(const int16_t* samples, size_t frames) = 0;
  virtual uint64_t Played() = 0;   // frames played since the sink was made; never goes back
  virtual size_t Queued() = 0;     // frames queued and not yet played
  virtual void Pause(bool paused) = 0;
  virtual void Clear() = 0;        // drop what is queued and not yet played
  // Frames played and queued: the count Played() reaches when the next frame
  // queued begins to sound. Exact, unlike Played() + Queued() read one by one.
  virtual uint64_t Total() = 0;
  // Runs `step` with the output held: nothing plays while it runs, so that
  // what it reads of Played() and what it clears and queues meet sample for
  // sample (a play replaced without a gap). `step` may call the sink; keep it short.
  virtual void Atomically(const std::function<void()>& step) = 0;
  virtual bool IsNull() const { return false; }
};

// A sink without sound. kClock plays in step with rt::Now() (so the virtual
// clock drives it); kManual plays only what Consume says, for tests that want
// exact positions; kInstant plays everything at once (unthrottled reading).
class NullAudioSink : public AudioSink {
 public:
  enum class Pace { kClock, kManual, kInstant };
  explicit NullAudioSink(Pace pace = Pace::kClock);

  void Queue(const int16_t* samples, size_t frames) override;
  uint64_t Played() override;
  size_t Queued() override;
  void Pause(bool paused) override;
  void Clear() override;
  uint64_t Total() override;
  void Atomically(const std::function<void()>& step) override;
  bool IsNull() const override { return true; }

  void Consume(size_t frames);                               // kManual: play up to this many
  bool WaitQueued(size_t frames, DWORD timeoutMs);           // until at least `frames` wait
  uint64_t Received();                                       // frames ever queued

 private:
  void Advance();   // with mutex_ held

  const Pace pace_;
  std::recursive_mutex mutex_;   // recursive: Atomically's step calls back in
  std::condition_variable_any queuedChanged_;
  uint64_t received_ = 0;
  uint64_t played_ = 0;
  uint64_t dropped_ = 0;
  bool paused_ = false;
  DWORD last_ = 0;
  uint64_t remainder_ = 0;   // kClock: frame fractions carried between updates, in 1/1000
};

std::unique_ptr<AudioSink> OpenAudioSink();
// Tests choose the sinks the runtime opens; an empty function restores the default.
void SetAudioSinkFactory(std::function<std::unique_ptr<AudioSink>()> factory);

// A short tone for MessageBeep. Never blocks; silent without an audio device.
void PlayBeep();

}  // namespace rt

RT_API_END
