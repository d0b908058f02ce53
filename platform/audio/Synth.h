// The game's sounds, made at start-up from a few oscillators: no sound files to ship.
// Each clip is interleaved 16-bit stereo at 44.1 kHz.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace xh {

struct SynthClip {
    std::vector<int16_t> samples;  // interleaved left/right
    int sampleRate = 44100;
    double seconds() const { return static_cast<double>(samples.size()) / 2.0 / sampleRate; }
};

namespace synth {

constexpr int kRate = 44100;

SynthClip menuMusic();    // calm pentatonic pluck melody over a drone, loops seamlessly
SynthClip battleMusic();  // drums, bass and a quick melody
SynthClip coin();         // bright two-note chime
SynthClip attack();       // short airy whoosh
// A clip by the name the game uses ("menu", "battle", "coin", "attack"); empty when unknown.
SynthClip byName(const std::string& name);

}  // namespace synth
}  // namespace xh
