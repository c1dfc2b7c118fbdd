#include "backend/sdl/sdl_audio_sink.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace rt {
namespace {

// SDL's queue knows only what still waits, so the frames played are what went
// in less what waits. A small device buffer keeps that close to what is heard.
//
// The device's own lock is the sink's lock: SDL's audio thread takes it while
// it drains the queue, so under it nothing plays (Atomically), and it nests.
class SdlAudioSink : public AudioSink {
 public:
  // SDL opens a device paused; without this call queued samples would never start to play.
  explicit SdlAudioSink(SDL_AudioDeviceID device) : device_(device) { SDL_PauseAudioDevice(device_, 0); }
  ~SdlAudioSink() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Queue(const int16_t* samples, size_t frames) override {
    Held held(device_);
    if (SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames * kAudioFrameBytes)) == 0) queued_ += frames;
  }
  uint64_t Played() override {
    Held held(device_);
    return queued_ - Waiting();
  }
  size_t Queued() override {
    Held held(device_);
    return static_cast<size_t>(Waiting());
  }
  void Pause(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
  void Clear() override {
    Held held(device_);
    queued_ -= Waiting();
    SDL_ClearQueuedAudio(device_);
  }
  uint64_t Total() override {
    Held held(device_);
    return queued_;
  }
  void Atomically(const std::function<void()>& step) override {
    Held held(device_);
    step();
  }

 private:
  struct Held {
    explicit Held(SDL_AudioDeviceID d) : device(d) { SDL_LockAudioDevice(device); }
    ~Held() { SDL_UnlockAudioDevice(device); }
    SDL_AudioDeviceID device;
  };
  uint64_t Waiting() { return SDL_GetQueuedAudioSize(device_) / kAudioFrameBytes; }

  SDL_AudioDeviceID device_;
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

std::unique_ptr<AudioSink> OpenSdlBeepSink() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  const char* driver = SDL_GetCurrentAudioDriver();
  std::unique_ptr<AudioSink> sink;
  if (driver && std::strcmp(driver, "disk") == 0) {
    // The driver reads the name when the device opens, and only from the
    // environment; the loop thread opens every output, so nothing reads it meanwhile.
    const char* named = std::getenv("SDL_DISKAUDIOFILE");
    const std::string capture = named ? named : "sdlaudio.raw";
    setenv("SDL_DISKAUDIOFILE", (capture + ".beep").c_str(), 1);
    sink = OpenSdlAudioSink();
    if (named) setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    else unsetenv("SDL_DISKAUDIOFILE");
  } else {
    sink = OpenSdlAudioSink();
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return sink;
}

}  // namespace rt
