#include "backend/sdl/sdl_audio_sink.h"

#include <SDL.h>

#include <mutex>

namespace rt {
namespace {

// SDL's queue knows only what still waits, so the frames played are what went
// in less what waits. A small device buffer keeps that close to what is heard.
class SdlAudioSink : public AudioSink {
 public:
  explicit SdlAudioSink(SDL_AudioDeviceID device) : device_(device) { SDL_PauseAudioDevice(device_, 0); }
  ~SdlAudioSink() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Queue(const int16_t* samples, size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames * kAudioFrameBytes)) == 0) queued_ += frames;
  }
  uint64_t Played() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_ - Waiting();
  }
  size_t Queued() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(Waiting());
  }
  void Pause(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
  void Clear() override {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_ -= Waiting();
    SDL_ClearQueuedAudio(device_);
  }

 private:
  uint64_t Waiting() { return SDL_GetQueuedAudioSize(device_) / kAudioFrameBytes; }

  SDL_AudioDeviceID device_;
  std::mutex mutex_;
  uint64_t queued_ = 0;
};

}  // namespace

std::unique_ptr<AudioSink> OpenSdlAudioSink() {
  // The sound server lists the stream under the program's name, as music.
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Diskora");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "music");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = kAudioChannels;
  want.samples = 2048;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlAudioSink>(device);
}

}  // namespace rt
