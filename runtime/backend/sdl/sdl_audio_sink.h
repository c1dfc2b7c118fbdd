// The SDL audio output: a queued SDL audio device at CD format.
#pragma once

#include <memory>

#include "runtime/audio.h"

namespace rt {

// Opens the default output device; nullptr when SDL has none to give.
std::unique_ptr<AudioSink> OpenSdlAudioSink();

}  // namespace rt
