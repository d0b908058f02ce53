// Sound through SDL_mixer: the synthesized clips on mixer channels. Without an audio device
// (none present, or headless) open() returns null and the game keeps the silent backend.
#pragma once
#include <memory>

#include "platform/audio/AudioSource.h"

namespace xh {

// Tries to open the device; null when there is no sound to be had. The clips come from the
// AudioSystem the backend is given to.
std::unique_ptr<AudioBackend> openSdlAudio();

}  // namespace xh
