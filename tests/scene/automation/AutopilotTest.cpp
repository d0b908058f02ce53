// The autopilot's choices on a small field: where it pushes the stick and when it attacks.
#include <functional>
#include <iterator>

#include "platform/input/VirtualJoystick.h"
#include "scene/automation/Autopilot.h"
#include "tests/Scripts/combat/CombatFixture.h"

using namespace xh;

namespace {

class AutopilotTest : public test::CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        stick = world.createObject("joystick")->addComponent<VirtualJoystick>();
        hero->joysk = stick;
        // The spawn corners bound the field when no map is shown: x and y from -10 to 10.
        const Vec2 corners[3] = {{-10, 10}, {10, 10}, {-10, -10}};
        for (int i = 0; i < 3; ++i) {
            GameObject* c = world.createObject("add_point");
            c->transform().setPosition(corners[i]);
            game->add_point[static_cast<size_t>(i)] = c;
        }
        pilot = world.createObject("autopilot")->addComponent<Autopilot>();
    }
    Vec2 stickAfterAStep() {
        steps(1);
        return stick->hasOverride() ? stick->axes() : Vec2{};
    }
    VirtualJoystick* stick = nullptr;
    Autopilot* pilot = nullptr;
};

TEST_F(AutopilotTest, StepsAwayFromACloseEnemyAndAttacksIt) {
    enemy({2, 0.5f});
    Vec2 a = stickAfterAStep();
    EXPECT_LT(a.x, -0.9f);
    EXPECT_GT(pilot->presses(), 0);
}

TEST_F(AutopilotTest, KeepsInsideTheField) {
    hero->transform().setPosition({9.5f, -9.5f, 0});
    Vec2 a = stickAfterAStep();
    EXPECT_LT(a.x, 0);
    EXPECT_GT(a.y, 0);
    EXPECT_EQ(pilot->presses(), 0);  // nothing in range
}

TEST_F(AutopilotTest, WalksUpToAFarFieldAndStandsWhenItIsComfortable) {
    enemy({0, -9.8f});  // out of range, nothing close
    Vec2 a = stickAfterAStep();
    EXPECT_LT(a.y, -0.9f);
    EXPECT_EQ(pilot->presses(), 0);

    world.destroy(&game->sp_layer->transform().child(0)->gameObject());
    enemy({5.5f, 0});  // in range, not close
    EXPECT_FALSE(stickAfterAStep().sqrLength() > 0);
    EXPECT_GT(pilot->presses(), 0);
}

TEST_F(AutopilotTest, SidestepsAnIncomingShot) {
    // A shot coming straight down at the hero, a little to its left.
    GameObject* go = world.instantiate(enemyBulletPrefab(-1), {-0.3f, 3, 0}, 180);
    go->setParent(game->bullet_layer.get(), false);
    go->getComponent<BulletGame>()->init(false);
    go->getComponent<Rigidbody2D>()->setVelocity({0, -4});
    steps(1);
    Vec2 a = stick->axes();
    EXPECT_GT(a.x, 0.5f);
}

// A casual player heeds a threat a quarter second (12 steps) after it shows, and from then on
// moves on where it is: put on the hero's other side, it is left the other way at once.
TEST_F(AutopilotTest, ACasualPlayerHeedsAThreatLateAndThenMovesOnWhereItIs) {
    pilot->setBand(PlayerBand::Casual);
    const std::function<GameObject*()> threats[] = {
        [&] {
            return &enemy({1.5f, 0})->gameObject();
        },
        [&] {
            GameObject* go = world.instantiate(enemyBulletPrefab(-1), {1.5f, 0, 0}, 0);
            go->setParent(game->bullet_layer.get(), false);
            go->getComponent<BulletGame>()->init(false);
            return go;  // resting where it landed
        },
    };
    for (size_t i = 0; i < std::size(threats); ++i) {
        SCOPED_TRACE(i == 0 ? "an enemy" : "a shot");
        GameObject* threat = threats[i]();
        const long long pressed = pilot->presses();
        steps(12);
        EXPECT_FALSE(stick->hasOverride());
        EXPECT_EQ(pilot->presses(), pressed);
        EXPECT_LT(stickAfterAStep().x, -0.9f);
        threat->transform().setPosition({-1.5f, 0});
        EXPECT_GT(stickAfterAStep().x, 0.9f);
        world.destroy(threat);
        steps(1);
    }
}

TEST_F(AutopilotTest, LetsGoOfTheStickOnceTheBattleIsDecided) {
    enemy({2, 0});
    steps(1);
    ASSERT_TRUE(stick->hasOverride());
    game->game_is_win = UI_Game::WinType::Lose;
    long long pressed = pilot->presses();
    steps(3);
    EXPECT_FALSE(stick->hasOverride());
    EXPECT_EQ(pilot->presses(), pressed);
}

}  // namespace
