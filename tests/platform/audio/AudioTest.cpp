// Synthesized clips, the clip registry and the silent backend's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/World.h"

using namespace xh;

TEST(SynthTest, EveryPieceIsAudibleBoundedAndTheSameEachTime) {
    struct Case {
        const char* name;
        SynthClip (*make)();
        double minSeconds, maxSeconds;
    };
    for (const Case& c : {Case{"menu", synth::menuMusic, 10, 40}, Case{"battle", synth::battleMusic, 8, 30},
                          Case{"coin", synth::coin, 0.1, 0.5}, Case{"attack", synth::attack, 0.05, 0.3}}) {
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
