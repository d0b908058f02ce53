// Synthesized clips and the silent backend's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/World.h"

using namespace xh;

TEST(SynthTest, EveryClipTheGameNamesIsAudibleAndBounded) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    for (const Case& c :
         {Case{"menu", 10, 40}, Case{"battle", 8, 30}, Case{"coin", 0.1, 0.5}, Case{"attack", 0.05, 0.3}}) {
        SynthClip clip = synth::byName(c.name);
        EXPECT_GE(clip.seconds(), c.minSeconds) << c.name;
        EXPECT_LE(clip.seconds(), c.maxSeconds) << c.name;
        int peak = 0;
        for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << c.name << " is too quiet";
        EXPECT_LT(peak, 32768) << c.name;
    }
    EXPECT_TRUE(synth::byName("nothing").samples.empty());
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
