// Synthesized clips, the clip registry and the silent backend's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/World.h"

using namespace xh;

TEST(SynthTest, EachEffectIsAudibleBoundedAndTheSameEachTime) {
    struct Case {
        const char* name;
        SynthClip (*make)();
        double minSeconds, maxSeconds;
    };
    for (const Case& c : {Case{"coin", synth::coin, 0.1, 0.5}, Case{"attack", synth::attack, 0.05, 0.3}}) {
        SynthClip clip = c.make();
        EXPECT_GE(clip.seconds(), c.minSeconds) << c.name;
        EXPECT_LE(clip.seconds(), c.maxSeconds) << c.name;
        int peak = 0;
        for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << c.name << " is too quiet";
        EXPECT_LT(peak, 32768) << c.name;
        // Noise is seeded per clip: what was made before cannot change how a clip sounds.
        EXPECT_EQ(c.make().samples, clip.samples) << c.name;
    }
}

TEST(SynthTest, AScoreIsPlayedToItsLengthAtItsGainWithTailsFoldedIntoTheStart) {
    using synth::Voice;
    // One second; a pluck and a snare start late enough that they ring past the end.
    synth::Score score{.seconds = 1.0, .gain = 0.5f, .notes = {}};
    score.notes = {{Voice::Pad, 0.0, 57, 0.5, 0.2f, -1},
                   {Voice::Kick, 0.5, 0, 0.25, 0.6f, 0},
                   {Voice::Pluck, 0.9, 69, 0.4, 0.5f, 1},
                   {Voice::Snare, 0.95, 0, 0.25, 0.6f, 0}};
    SynthClip clip = synth::render(score);
    ASSERT_EQ(clip.samples.size(), 2u * synth::kRate);
    int peak = 0;
    for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_EQ(peak, 16000);  // gain 0.5 of the 32000 full scale
    // The pad, the only note at the start, is hard left: whatever the right channel holds in the
    // first 0.1 s is the pluck and the snare ringing on past the end.
    auto right = [&](double t) { return std::abs(clip.samples[2 * static_cast<size_t>(t * synth::kRate) + 1]); };
    int folded = 0;
    for (double t = 0.001; t < 0.1; t += 0.001) folded = std::max(folded, right(t));
    EXPECT_GT(folded, 1000);
    // The same score gives the same samples; no length gives no clip.
    EXPECT_EQ(synth::render(score).samples, clip.samples);
    EXPECT_TRUE(synth::render(synth::Score{.seconds = 0, .gain = 0.5f, .notes = score.notes}).samples.empty());
}

namespace {

// Keeps the clips it is handed, as the mixer backend does.
struct SampleBackend : AudioBackend {
    std::map<std::string, size_t> sampleCounts;
    bool wantsSamples() const override { return true; }
    void addClip(const std::string& name, SynthClip clip) override { sampleCounts[name] = clip.samples.size(); }
};

}  // namespace

TEST(AudioSystemTest, RegisteredClipsReachABackendThatWantsThemAndOnlySuchABackend) {
    World world;
    AudioSystem& audio = AudioSystem::of(world);
    int made = 0;
    auto blip = [&made] {
        ++made;
        return synth::coin();
    };
    audio.registerClip("blip", blip);
    EXPECT_EQ(made, 0);  // the silent backend never asks for samples
    EXPECT_TRUE(audio.hasClip("blip"));
    EXPECT_FALSE(audio.hasClip("menu"));

    auto backend = std::make_unique<SampleBackend>();
    SampleBackend* seen = backend.get();
    audio.setBackend(std::move(backend));         // clips registered before the device opened
    audio.registerClip("whoosh", synth::attack);  // and after
    audio.settle();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(seen->sampleCounts.size(), 2u);
    EXPECT_EQ(seen->sampleCounts["blip"], synth::coin().samples.size());
    EXPECT_EQ(seen->sampleCounts["whoosh"], synth::attack().samples.size());
}

TEST(AudioSourceTest, SilentBackendKeepsThePlayState) {
    World world;
    auto* music = world.createObject("music")->addComponent<AudioSource>();
    music->clip = "menu";
    music->loop = true;
    auto* blip = world.createObject("blip")->addComponent<AudioSource>();
    blip->clip = "coin";
    EXPECT_FALSE(music->isPlaying());
    music->play();
    blip->play();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(blip->isPlaying());  // a one-shot without a device is over at once
    EXPECT_EQ(blip->playCount(), 1);
    music->stop();
    EXPECT_FALSE(music->isPlaying());
}

namespace {

// Plays only the clips it holds, and says which it started.
struct PlayingBackend : SampleBackend {
    std::vector<std::string> started;
    int play(const std::string& clip, bool, float) override {
        if (!sampleCounts.count(clip)) return -1;
        started.push_back(clip);
        return static_cast<int>(started.size());
    }
};

}  // namespace

// No frame waits for synthesis: clips are made on another thread, the music starts when its
// clip arrives, and an on-demand clip is made only once it is played.
TEST(AudioSystemTest, ClipsAreMadeAsideAndTheMusicStartsWhenItsClipArrives) {
    World world;
    AudioSystem& audio = AudioSystem::of(world);
    std::vector<std::string> order;
    std::mutex orderLock;
    const std::thread::id game = std::this_thread::get_id();
    std::atomic<bool> madeOnGameThread{false};
    auto maker = [&](const char* name) {
        return [&, name] {
            if (std::this_thread::get_id() == game) madeOnGameThread = true;
            std::lock_guard<std::mutex> g(orderLock);
            order.push_back(name);
            return synth::coin();
        };
    };
    audio.registerClip("menu", maker("menu"));
    audio.registerClip("battle", maker("battle"), true);
    audio.registerClip("coin", maker("coin"));
    auto* music = world.createObject("music")->addComponent<AudioSource>();
    music->clip = "menu";
    music->loop = true;
    music->play();  // before any device: silent, but playing

    auto backend = std::make_unique<PlayingBackend>();
    PlayingBackend* seen = backend.get();
    audio.setBackend(std::move(backend));
    audio.settle();
    EXPECT_FALSE(madeOnGameThread);
    EXPECT_EQ(order, (std::vector<std::string>{"menu", "coin"})) << "in registration order, battle not yet";
    EXPECT_EQ(seen->started, std::vector<std::string>{"menu"}) << "the music started once its clip came";

    auto* fight = world.createObject("fight")->addComponent<AudioSource>();
    fight->clip = "battle";
    fight->loop = true;
    fight->play();
    EXPECT_TRUE(fight->isPlaying());
    audio.settle();
    EXPECT_EQ(order.back(), "battle");
    EXPECT_EQ(seen->started.back(), "battle");
}
