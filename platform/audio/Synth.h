// Sounds made at start-up from a few oscillators: no sound files to ship. The game registers
// the ones it plays by name with the AudioSystem. Each clip is interleaved 16-bit stereo at 44.1 kHz.
#pragma once
#include <cstdint>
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

}  // namespace synth
}  // namespace xh
