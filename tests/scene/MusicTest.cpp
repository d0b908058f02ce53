// The game's two pieces: audible, bounded, whole loops, and the same each time they are made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/Music.h"

using namespace xh;

TEST(MusicTest, EachPieceIsAudibleBoundedAWholeLoopAndTheSameEachTime) {
    struct Case {
        const char* name;
        // A function pointer, so that the loop can make the piece a second time and compare.
        SynthClip (*make)();
        double beat;
        double minSeconds, maxSeconds;
    };
    for (const Case& c : {Case{"menu", music::menu, 0.5, 10, 40}, Case{"battle", music::battle, 0.4, 8, 30}}) {
        SynthClip clip = c.make();
        EXPECT_GE(clip.seconds(), c.minSeconds) << c.name;
        EXPECT_LE(clip.seconds(), c.maxSeconds) << c.name;
        // Four beats to a bar: 2 s for the menu piece, 1.6 s for the battle piece.
        double bars = clip.seconds() / (4 * c.beat);
        EXPECT_NEAR(bars, std::round(bars), 1e-4) << c.name << " does not loop on a bar line";
        int peak = 0;
        // Widened to int first, so that a sample of -32768 counts as 32768 and fails the upper
        // bound below.
        for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << c.name << " is too quiet";
        EXPECT_LT(peak, 32768) << c.name;
        EXPECT_EQ(c.make().samples, clip.samples) << c.name;
    }
}
