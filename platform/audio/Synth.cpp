// Simple additive and noise synthesis: the instruments a score is played on, and two effects.
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace xh::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Mix {
    std::vector<float> l, r;
    uint32_t noiseState = 22222;  // per clip, so a clip sounds the same whatever was made before it
    // r takes its size from l, which works because l is declared, and so built, first. A length of
    // 0.25 s gives 11025 samples a side.
    explicit Mix(double seconds) : l(static_cast<size_t>(seconds * kRate)), r(l.size()) {}
    float noise() {
        // The unsigned multiply wraps modulo 2^32, which is well defined; read as signed and
        // divided by 2^31, the state lands in -1 to 1.
        noiseState = noiseState * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(noiseState)) / 2147483648.0f;
    }
    void add(size_t i, float v, float pan) {  // pan -1 left .. 1 right
        if (i >= l.size()) i %= l.size();     // wrap so tails fold into the loop start
        // A linear pan: at 0 each side gets half of v, at 0.5 the left gets a quarter and the
        // right three quarters.
        l[i] += v * (1 - pan) * 0.5f;
        r[i] += v * (1 + pan) * 0.5f;
    }
    // Scales by the loudest sample of either side, so notes may sum past 1 while mixing. With a
    // peak of 2 and a gain of 0.5, k is 0.25 and the loudest sample becomes 16000. The tiny
    // starting peak keeps a silent mix from dividing by zero.
    SynthClip finish(float gain) const {
        SynthClip c;
        float peak = 1e-6f;
        for (size_t i = 0; i < l.size(); ++i) peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
        float k = gain / peak;
        c.samples.resize(l.size() * 2);
        for (size_t i = 0; i < l.size(); ++i) {
            c.samples[2 * i] = static_cast<int16_t>(std::clamp(l[i] * k, -1.0f, 1.0f) * 32000);
            c.samples[2 * i + 1] = static_cast<int16_t>(std::clamp(r[i] * k, -1.0f, 1.0f) * 32000);
        }
        return c;
    }
};

double midiHz(int note) {
    // Twelve semitones double the frequency: note 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A plucked string: a few decaying harmonics with a soft attack.
void pluck(Mix& m, double start, int note, double length, float vol, float pan) {
    double f = midiHz(note);
    size_t s0 = static_cast<size_t>(start * kRate);
    size_t n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The attack reaches full level after 5 ms; starting at once would click.
        double env = std::min(1.0, t * 200.0) * std::exp(-t * 3.2);
        // The higher harmonics die away faster, so the tone mellows as it rings.
        double v = std::sin(2 * kPi * f * t) + 0.45 * std::sin(4 * kPi * f * t) * std::exp(-t * 6) +
                   0.2 * std::sin(6 * kPi * f * t) * std::exp(-t * 9);
        m.add(s0 + i, static_cast<float>(v * env * vol), pan);
    }
}

void pad(Mix& m, double start, int note, double length, float vol, float pan) {
    double f = midiHz(note);
    size_t s0 = static_cast<size_t>(start * kRate);
    size_t n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // Half a second of fade at each end. A note shorter than 1 s never reaches full level: at
        // 0.6 s it peaks at 0.6, halfway through.
        double env = std::min({1.0, t * 2.0, (length - t) * 2.0});
        // The second sine is 0.5% sharp, so the two beat slowly, 2.2 times a second at 440 Hz.
        double v = std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * f * 1.005 * t);
        m.add(s0 + i, static_cast<float>(v * env * vol), pan);
    }
}

void drum(Mix& m, double start, bool snare, float vol, float pan) {
    size_t s0 = static_cast<size_t>(start * kRate);
    size_t n = static_cast<size_t>(0.25 * kRate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double v;
        if (snare) {
            v = m.noise() * std::exp(-t * 25) * 0.7 + std::sin(2 * kPi * 180 * t) * std::exp(-t * 30) * 0.5;
        } else {
            double f = 55 + 90 * std::exp(-t * 30);
            // The pitch falls from 145 Hz towards 55 Hz, so phase is summed step by step; sin(2 *
            // kPi * f * t) with a changing f would bend the pitch wrongly.
            phase += 2 * kPi * f / kRate;
            v = std::sin(phase) * std::exp(-t * 9);
        }
        m.add(s0 + i, static_cast<float>(v * vol), pan);
    }
}

}  // namespace

SynthClip render(const Score& score) {
    Mix m(score.seconds);
    if (m.l.empty()) return {};  // nothing to fold a note into
    for (const Note& n : score.notes) {
        switch (n.voice) {
            case Voice::Pluck:
                pluck(m, n.start, n.pitch, n.length, n.volume, n.pan);
                break;
            case Voice::Pad:
                pad(m, n.start, n.pitch, n.length, n.volume, n.pan);
                break;
            case Voice::Kick:
                drum(m, n.start, false, n.volume, n.pan);
                break;
            case Voice::Snare:
                drum(m, n.start, true, n.volume, n.pan);
                break;
        }
    }
    return m.finish(score.gain);
}

SynthClip coin() {
    Mix m(0.25);
    pluck(m, 0.0, 88, 0.1, 0.6f, 0);
    // Starts while the first note still rings and ends with the clip at 0.25 s, so no tail wraps
    // onto the opening.
    pluck(m, 0.06, 95, 0.19, 0.6f, 0);
    return m.finish(0.5f);
}

SynthClip attack() {
    Mix m(0.14);
    float low = 0;
    for (size_t i = 0; i < m.l.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Half a sine wave: silent at both ends, loudest in the middle.
        double env = std::sin(kPi * t / 0.14);
        // low moves towards each new noise value by a share that grows from 0.05 to 0.55, so ever
        // higher frequencies get through.
        low += (m.noise() - low) * static_cast<float>(0.05 + 0.5 * t / 0.14);  // a sweep from dull to bright
        m.add(i, static_cast<float>(low * env), 0);
    }
    return m.finish(0.35f);
}

}  // namespace xh::synth
