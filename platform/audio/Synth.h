// Sounds made at start-up from a few oscillators: no sound files to ship. The game writes its
// music as scores for the instruments here and registers what it plays by name with the
// AudioSystem. Each clip is interleaved 16-bit stereo at 44.1 kHz.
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

enum class Voice {
    Pluck,  // a plucked string: decaying harmonics with a soft attack
    Pad,    // a slightly detuned sustained tone that swells in and out over its length
    Kick,   // a falling sine thump, 0.25 s whatever the length
    Snare,  // a burst of noise over a short tone, 0.25 s whatever the length
};

struct Note {
    Voice voice = Voice::Pluck;
    double start = 0;   // seconds from the clip's start, not negative
    int pitch = 60;     // MIDI note number (69 is A 440 Hz); drums have their own pitch
    double length = 0;  // seconds
    float volume = 0;
    float pan = 0;  // -1 left .. 1 right
};

// A clip written as notes. A note ringing past the end folds into the start, so a score whose
// length is a whole number of bars loops without a seam.
struct Score {
    double seconds = 0;
    float gain = 0.5f;  // the loudest sample of the clip, as a share of full scale
    std::vector<Note> notes;
};

// Plays the notes in their order (the snares' noise follows it) into a clip of the score's
// length; a score of no length gives an empty clip.
SynthClip render(const Score& score);

SynthClip coin();    // bright two-note chime
SynthClip attack();  // short airy whoosh

}  // namespace synth
}  // namespace xh
