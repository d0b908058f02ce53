// The two scores, composed on a beat grid so each loop is a whole number of bars.
#include "scene/Music.h"

namespace xh::music {

namespace {

using synth::Note;
using synth::Voice;

// Gong-shang-jue-zhi-yu on D: the five notes of the pentatonic scale over two octaves.
const int kScale[] = {62, 64, 66, 69, 71, 74, 76, 78, 81, 83};

}  // namespace

// Eight bars of four half-second beats make the loop 16 seconds long.
synth::Score menuScore() {
    const double beat = 0.5;  // 120 per minute, slow pluck on each beat
    const int bars = 8;
    synth::Score s{.seconds = bars * 4 * beat, .gain = 0.45f, .notes = {}};
    // Positions in kScale, one for each of the 32 beats; -1 is a rest and must be tested before
    // indexing.
    const int melody[] = {5, 4, 3, 4, 5, 7, 6, 5, 3, 2, 1, 2, 3, 5, 4, 3,
                          5, 6, 7, 6, 5, 4, 3, 1, 2, 3, 5, 3, 2, 1, 0, -1};
    for (int i = 0; i < 32; ++i) {
        if (melody[i] >= 0)
            s.notes.push_back({Voice::Pluck, i * beat, kScale[melody[i]], 1.6, 0.5f, (i % 2) ? 0.3f : -0.3f});
        // Each bar's first melody note is answered half a beat later, two scale steps down and an
        // octave lower: position 5 gives kScale[3] = 69, less 12 = 57. Positions below 2 fall back
        // to 0.
        if (i % 4 == 0)
            s.notes.push_back(
                {Voice::Pluck, i * beat + beat * 0.5, kScale[melody[i] >= 2 ? melody[i] - 2 : 0] - 12, 1.2, 0.25f, 0});
    }
    // One pad note fills each bar; the fourth and eighth bars drop from 50 to 45.
    for (int b = 0; b < bars; ++b)
        s.notes.push_back({Voice::Pad, b * 4 * beat, b % 4 == 3 ? 45 : 50, 4 * beat, 0.12f, 0});
    return s;
}

synth::Score battleScore() {
    // 0.4 seconds a beat, so 32 beats last 12.8 seconds.
    const double beat = 60.0 / 150.0;
    const int bars = 8;
    synth::Score s{.seconds = bars * 4 * beat, .gain = 0.5f, .notes = {}};
    const int bass[] = {38, 38, 45, 43, 41, 41, 43, 45};
    const int riff[] = {5, 7, 8, 7, 5, 4, 5, 3, 5, 7, 9, 8, 7, 5, 4, 5};
    const float snarePan = 0.15f;
    for (int b = 0; b < bars; ++b) {
        for (int k = 0; k < 4; ++k) {
            double t = (b * 4 + k) * beat;
            bool backbeat = k % 2 == 1;
            s.notes.push_back({backbeat ? Voice::Snare : Voice::Kick, t, 0, 0.25, 0.6f, backbeat ? snarePan : 0});
            // An extra, softer kick half a beat after the fourth beat leads into the next bar.
            if (k == 3) s.notes.push_back({Voice::Kick, t + beat * 0.5, 0, 0.25, 0.4f, 0});
            s.notes.push_back({Voice::Pluck, t, bass[b], beat * 0.9, 0.45f, 0});
            s.notes.push_back({Voice::Pluck, t + beat * 0.5, bass[b] + 12, beat * 0.4, 0.2f, 0});
        }
        for (int k = 0; k < 8; ++k) {
            // The riff spans two bars: even bars play entries 0 to 7, odd bars 8 to 15. From the
            // fifth bar on it is louder.
            int note = riff[(b % 2) * 8 + k];
            s.notes.push_back(
                {Voice::Pluck, (b * 4 + k * 0.5) * beat, kScale[note % 10], beat * 0.8, b >= 4 ? 0.32f : 0.22f, 0.2f});
        }
    }
    return s;
}

}  // namespace xh::music
