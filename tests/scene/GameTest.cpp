// The wiring root: what the whole scene promises once it is built.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioSource.h"
#include "tests/support/GameFixture.h"

using namespace xh;
using namespace xh::test;

namespace {

template <class T>
std::vector<T*> everywhere(World& world) {
    std::vector<T*> out;
    for (GameObject* root : world.roots()) root->getComponentsInChildren(out);
    return out;
}

class GameTest : public GameFixture {};

}  // namespace

TEST_F(GameTest, EverySoundTheSceneNamesIsRegistered) {
    boot();
    const auto sources = everywhere<AudioSource>(world);
    ASSERT_GE(sources.size(), 4u);
    for (const AudioSource* s : sources)
        EXPECT_TRUE(AudioSystem::of(world).hasClip(s->clip))
            << s->gameObject().name() << " plays \"" << s->clip << "\", which the game never registers";
}
