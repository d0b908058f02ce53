// What the player sees of the battle's hits: the hero drawn over everything of the crowd,
// enemy bars only once hurt, the hero's hurt (a red wash, the life lost, a shake of the drawn
// view that leaves the camera alone, a red edge at low life) and the enemies' hit wash, each
// following the screen-shake and flashes settings.
#include <gtest/gtest.h>

#include <set>

#include "Scripts/battle/RoleFeedback.h"
#include "Scripts/battle/SpNum.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/camera/Camera.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiDrawList.h"
#include "scene/battle/BattleSceneParts.h"
#include "scene/battle/CombatArt.h"
#include "tests/Scripts/battle/BattleFixture.h"

using namespace xh;
using Style = SkeletonAnimation::TintStyle;

namespace {

class HitFeelTest : public test::BattleFixture {
protected:
    RoleFeedback& feedback() { return *hero().gameObject().findChild("role_feedback")->getComponent<RoleFeedback>(); }
    SkeletonAnimation& figure() { return *hero().sp_efx; }
    Vec2 viewShift() { return SceneRenderer::of(world).viewShift; }
    bool shaken() { return viewShift().length() > 0; }
    bool washedRed() { return figure().tint.g < 255 && figure().tintStyle == Style::Wash; }
    std::vector<Vec3> fixedPlaces() {
        std::vector<Vec3> out;
        out.push_back(battle().main_camera->transform().position());
        for (auto& wall : battle().bullet_move_wide) out.push_back(wall->transform().position());
        return out;
    }
};

TEST_F(HitFeelTest, AHurtWashesTheHeroShowsTheLossAndShakesOnlyTheDrawnView) {
    startBattle(0);
    plainHero();
    step();
    const std::vector<Vec3> before = fixedPlaces();
    EXPECT_FALSE(shaken());
    EXPECT_FALSE(washedRed());

    hero().beAttack(7);
    step();
    EXPECT_TRUE(washedRed());
    EXPECT_TRUE(shaken());
    EXPECT_LE(viewShift().length(), RoleFeedback::kShakeReach);
    EXPECT_EQ(fixedPlaces(), before) << "the camera and the view's walls stay where play put them";
    auto shown = feedback().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].amount, 7);
    EXPECT_GT(shown[0].at.x, 0.5f) << "beside the head, clear of the figure";

    // A blow of the same moment adds to the number; a later one has its own.
    hero().beAttack(3);
    step();
    shown = feedback().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].amount, 10);
    step(stepsFor(RoleFeedback::kMerge));
    hero().beAttack(4);
    step();
    ASSERT_EQ(feedback().shown().size(), 2u);
    EXPECT_EQ(feedback().shown()[1].amount, 4);

    // Then it all dies away: the wash first, the shake, the numbers last.
    step(stepsFor(RoleFeedback::kFlash) + 1);
    EXPECT_FALSE(washedRed());
    step(stepsFor(RoleFeedback::kShake));
    EXPECT_FALSE(shaken());
    step(stepsFor(RoleFeedback::kNumberLife));
    EXPECT_TRUE(feedback().shown().empty());

    // Blows at every step flash the hero now and then, not all the time.
    int red = 0;
    const int steps = stepsFor(2);
    for (int i = 0; i < steps; ++i) {
        hero().beAttack(1);
        step();
        red += washedRed();
    }
    EXPECT_NEAR(red, static_cast<float>(steps) * RoleFeedback::kFlash / RoleFeedback::kFeelEvery,
                static_cast<float>(steps) / 10);
    step(stepsFor(RoleFeedback::kNumberLife));

    // A dodge shows nothing of a hurt; a paused battle holds the view still.
    App::base_shanbi = 100;
    hero().beAttack(50);
    step();
    EXPECT_FALSE(shaken());
    EXPECT_TRUE(feedback().shown().empty());
    App::base_shanbi = 0;
    hero().beAttack(5);
    world.time().setTimeScale(0);
    step();
    EXPECT_FALSE(shaken());
}

TEST_F(HitFeelTest, ShakeAndFlashesFollowTheirSettings) {
    struct Case {
        bool shake, flashes;
    };
    for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "shake " << c.shake << ", flashes " << c.flashes);
        startBattle(0);
        plainHero();
        battle().screen_shake = c.shake;
        battle().flashes = c.flashes;
        hero().beAttack(5);
        EnemyGame* e = place(0, {4, 4});
        ASSERT_NE(e, nullptr);
        e->addHit(1, 0);
        step();
        EXPECT_EQ(shaken(), c.shake);
        EXPECT_EQ(washedRed(), c.flashes);
        EXPECT_EQ(feedback().shown().size(), 1u) << "the number shows either way";
        // The enemy's hit keeps its red tint for its 0.2 s; only its drawing follows the setting.
        EXPECT_TRUE(e->hitTinted());
        EXPECT_EQ(e->sp_efx->tint, (Color::rgba(255, 0, 0)));
        EXPECT_EQ(e->sp_efx->tintStyle, c.flashes ? Style::Wash : Style::None);
    }
}

TEST_F(HitFeelTest, EnemyBarsShowOnceHurtAndTheBossKeepsItsBar) {
    startBattle(0);
    EnemyGame* e = place(1, {4, 4});
    ASSERT_NE(e, nullptr);
    auto* bar = e->en_canvas->getComponent<ShapeArt>();
    ASSERT_NE(bar, nullptr);
    auto drawn = [&] {
        DrawList out;
        bar->draw(out);
        return out.vertices().size();
    };
    EXPECT_EQ(drawn(), 0u) << "at full life";
    e->addHit(1, 0);
    EXPECT_GT(drawn(), 0u) << "hurt";

    place(50, {-4, 4});
    EXPECT_TRUE(battle().img_boss_hp->activeSelf()) << "the boss's bar shows from the start";
}

TEST_F(HitFeelTest, TheHeroIsDrawnOverEverythingOfTheCrowdAndUnderTheLabels) {
    startBattle(0, false);
    plainHero();
    // A field with all there is: both kinds, a boss, the hero's shots, hits, deaths, coins.
    for (int i = 0; i < 4; ++i) place(i % 2, {0.5f * static_cast<float>(i), 1});
    place(50, {-2, 0});
    hero().makeAttack();
    hero().beAttack(1);
    for (EnemyGame* e : enemies()) e->addHit(1, 0);
    enemies().front()->addHit(100000, 0);
    step(3);
    const int heroLayer = figure().sortingLayer;
    std::vector<Graphic*> all;
    battle().game_world->getComponentsInChildren(all);
    std::set<int> below;
    for (Graphic* g : all) {
        if (&g->gameObject() == &hero().gameObject() || g->transform().isChildOf(&hero().transform())) continue;
        if (g->sortingLayer >= sorting::kLabel) continue;  // numbers, notices and the arrows to enemies
        EXPECT_LT(g->sortingLayer, heroLayer) << g->gameObject().name();
        below.insert(g->sortingLayer);
    }
    for (int layer : {battle::kActor, battle::kLifeBar, battle::kBurst, sorting::kShot})
        EXPECT_TRUE(below.count(layer)) << "the field had something on layer " << layer;
    EXPECT_LT(heroLayer, battle().sp_num->sortingLayer);
}

TEST_F(HitFeelTest, TheEdgeTurnsRedBelowAQuarterOfLife) {
    startBattle(0);
    auto* edge = battle().gameObject().findChild("low_life")->getComponent<Image>();
    ASSERT_TRUE(edge && edge->custom);
    const int full = App::base_hp_add;
    struct Case {
        int lost;
        bool red;
    } cases[] = {{0, false}, {full * 3 / 4, false}, {full * 3 / 4 + 1, true}, {full, true}};
    for (Case c : cases) {
        App::game_del_hp = c.lost;
        UiDrawList out;
        edge->custom(out, {0, 0, 1280, 720});
        EXPECT_EQ(!out.vertices().empty(), c.red) << c.lost << " of " << full << " lost";
    }
}

}  // namespace
