// The game's music, written as scores for the engine's synthesizer: a calm piece for the
// menus and a driving one for battle, both on the pentatonic scale and looping seamlessly.
#pragma once
#include "platform/audio/Synth.h"

namespace xh::music {

synth::Score menuScore();    // a slow pluck melody over a drone, eight bars at 120 per minute
synth::Score battleScore();  // drums, bass and a quick riff, eight bars at 150 per minute

inline SynthClip menu() {
    return synth::render(menuScore());
}
inline SynthClip battle() {
    return synth::render(battleScore());
}

}  // namespace xh::music
