// The SDL audio output: a queued SDL audio device at CD format.
#pragma once

#include <memory>

#include "runtime/audio.h"

namespace rt {

// Opens the default output device; nullptr when SDL has none to give.
std::unique_ptr<AudioSink> OpenSdlAudioSink();

// The beep's output. SDL's disk driver writes every device into the one file
// SDL_DISKAUDIOFILE names, and empties it on opening: the beep would cut a
// capture of the CD's sound and mix into it. Under that driver the beep
// writes into a file of its own, that name with ".beep" added.
std::unique_ptr<AudioSink> OpenSdlBeepSink();

}  // namespace rt
