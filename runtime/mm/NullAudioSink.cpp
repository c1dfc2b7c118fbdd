/*
 * Counts audio frames as played without sounding them. Queue raises received_, and the frames then
 * pass to played_ with the clock, at once, or through Consume, while Clear gives up the rest as
 * dropped_; received_ - played_ - dropped_ is what still waits. Advance settles the time gone by
 * and needs mutex_ held.
 */
#include "runtime/audio.h"
#include "runtime/clock.h"

namespace rt {

NullAudioSink::NullAudioSink(Pace pace) : pace_(pace), last_(Now()) {}

void NullAudioSink::Advance() {
  DWORD now = Now();
  DWORD elapsed = now - last_;
  last_ = now;
  // last_ has moved already, so paused time is not credited later.
  if (pace_ != Pace::kClock || paused_) return;
  // Time that passes with nothing queued is lost, as on a real device.
  uint64_t due = static_cast<uint64_t>(elapsed) * kAudioRate + remainder_;
  // due counts thousandths of a frame: at 44100 frames a second, 1 ms plays 44 and carries 100.
  uint64_t frames = due / 1000;
  uint64_t waiting = received_ - played_ - dropped_;
  if (frames >= waiting) {
    played_ += waiting;
    remainder_ = 0;
  } else {
    played_ += frames;
    remainder_ = due % 1000;
  }
}

void NullAudioSink::Queue(const int16_t*, size_t frames) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Advance();
  received_ += frames;
  if (pace_ == Pace::kInstant) played_ += frames;
  queuedChanged_.notify_all();
}

uint64_t NullAudioSink::Played() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Advance();
  return played_;
}

size_t NullAudioSink::Queued() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Advance();
  return static_cast<size_t>(received_ - played_ - dropped_);
}

void NullAudioSink::Pause(bool paused) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Settles the time up to now under the old pause state.
  Advance();
  paused_ = paused;
}

void NullAudioSink::Clear() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Advance();
  // Earlier drops are still in this difference, so the assignment keeps dropped_ cumulative.
  dropped_ = received_ - played_;
  remainder_ = 0;
  queuedChanged_.notify_all();
}

void NullAudioSink::Consume(size_t frames) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (paused_) return;
  uint64_t waiting = received_ - played_ - dropped_;
  played_ += frames < waiting ? frames : waiting;
  queuedChanged_.notify_all();
}

bool NullAudioSink::WaitQueued(size_t frames, DWORD timeoutMs) {
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  // Not to be called inside Atomically: the wait gives up one level of the recursive mutex, so
  // Queue on another thread could not get in.
  return queuedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return received_ - played_ - dropped_ >= frames; });
}

uint64_t NullAudioSink::Total() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Advance();
  return received_ - dropped_;
}

void NullAudioSink::Atomically(const std::function<void()>& step) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Advance();
  step();
}

uint64_t NullAudioSink::Received() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return received_;
}

}  // namespace rt
