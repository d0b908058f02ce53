// The wiring root: what the whole scene promises once it is built.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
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

TEST_F(GameTest, EveryButtonOfTheSceneIsBoundToAHandlerTheGameHas) {
    boot();
    // Every screen's buttons exist from the start (screens are shown and hidden, never rebuilt),
    // so a button the player can ever see is among these.
    const auto buttons = everywhere<Button>(world);
    ASSERT_GE(buttons.size(), 50u);
    for (const Button* b : buttons) {
        SCOPED_TRACE(b->gameObject().name());
        EXPECT_TRUE(b->onClick) << "a button that does nothing";
        if (b->handler.empty()) continue;  // bound straight to a callback (the pause's wiring, say)
        EXPECT_TRUE(game->handlers().has(b->handler)) << b->handler << " is not a handler of the game";
        if (b->index >= 0) {
            EXPECT_TRUE(game->handlers().takesIndex(b->handler)) << b->handler << " ignores its index";
        }
    }
}
