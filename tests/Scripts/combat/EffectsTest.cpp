// The skill effects: bomb, blade ring, thunder and lock.
#include "Scripts/battle/EfxBomb.h"
#include "Scripts/battle/EfxDaoZhen.h"
#include "Scripts/battle/EfxLuoLei.h"
#include "Scripts/battle/EfxSuo.h"
#include "platform/anim/SkeletonAnimation.h"
#include "tests/Scripts/combat/CombatFixture.h"

using namespace xh;

namespace {

// Puts skill effects on standing enemies, then advances fixed steps of 0.02 s to check damage,
// contact and lifetime. Most effects are started through the controller with a learnt skill; the
// thunder bolt is instantiated and initialised by hand. Effects whose end is checked are held in a
// Ref, which tests false once the object is gone, where a raw pointer would dangle.
class EffectsTest : public test::CombatFixture {
protected:
    template <class T>
    T* only(const Ref<GameObject>& layer) {
        auto all = under<T>(layer);
        // Null stands for several effects as well as none, so a caller's single assertion rules
        // out both.
        return all.size() == 1 ? all[0] : nullptr;
    }
};

TEST_F(EffectsTest, BombHitsEachEnemyOncePerContactWhileItPlays) {
    learn(2, 100);
    EnemyGame* struck = enemy({0, 0});
    EnemyGame* beside = enemy({1, 0});
    EnemyGame* late = enemy({6, 0});
    game->addSkill2_efx(*skill(2), struck->en_body.get());
    Ref<EfxBomb> bomb = only<EfxBomb>(game->bullet_layer);
    ASSERT_TRUE(bomb);
    steps(5);
    EXPECT_EQ(struck->enemy_hp, 990);
    EXPECT_EQ(beside->enemy_hp, 990);
    EXPECT_EQ(late->enemy_hp, 1000);

    late->transform().setPosition({0.5f, 0.5f, 0});  // walks into the blast
    steps(5);
    EXPECT_EQ(late->enemy_hp, 990);
    EXPECT_EQ(struck->enemy_hp, 990);  // staying inside is no new contact

    // That makes 30 steps, or 0.6 s.
    steps(20);  // the clip (0.5 s) has ended
    EXPECT_FALSE(bomb);
}

TEST_F(EffectsTest, BladeRingTurnsTenDegreesAStepForAboutASecond) {
    learn(1, 100);
    // Set before the skill is used, and different from the fixture's 10, so the blades must have
    // taken the hero's current attack.
    App::base_atk_add = 23;
    EnemyGame* e = enemy({0, 0});
    game->addSkill1_efx(*skill(1), e->en_body.get());
    Ref<EfxDaoZhen> ring = only<EfxDaoZhen>(game->bullet_layer);
    ASSERT_TRUE(ring);
    ASSERT_FALSE(ring->sp_bullet.empty());
    for (auto& blade : ring->sp_bullet) {
        EXPECT_TRUE(blade->bullet_us);
        EXPECT_EQ(blade->bullet_atk, 23);
    }
    steps(7);
    EXPECT_NEAR(ring->dao_layer->transform().localRotation(), 70, 1e-3);
    steps(42);  // 49 steps: 0.98 s
    EXPECT_TRUE(ring);
    steps(2);
    EXPECT_FALSE(ring);
    EXPECT_LT(e->enemy_hp, 1000);  // its blades cut what they touch
}

TEST_F(EffectsTest, BladeRingBladesOutliveTheWallsAndCutPassingEnemies) {
    learn(1, 100);
    // Enough health to outlast 40 steps of cuts.
    EnemyGame* e = enemy({0, 0}, 100000);
    wall({0, 1.4f}, {30, 0.3f});  // the top edge of the view runs through the ring
    game->addSkill1_efx(*skill(1), e->en_body.get());
    EfxDaoZhen* ring = only<EfxDaoZhen>(game->bullet_layer);
    ASSERT_NE(ring, nullptr);
    steps(40);
    int blades = 0, left = 0;
    for (auto& b : ring->sp_bullet) {
        if (b && b->bullet_index == 1) ++blades;
        // A blade stopped by the wall leaves an empty entry and the list keeps its length, so
        // survivors have to be counted.
        if (b) ++left;
    }
    EXPECT_EQ(blades, 4);  // the long blades never meet the wall
    EXPECT_LT(left, static_cast<int>(ring->sp_bullet.size()));
}

TEST_F(EffectsTest, ThunderStrikesAtOnceAndPlaysOutEvenAfterAKill) {
    EnemyGame* e = enemy({2, 2}, 5);
    GameObject* go = world.instantiate(game->efx_luolei, {2, 1.7f}, 0);
    // Passing false keeps the local position as given instead of preserving the world position.
    go->setParent(game->sp_layer.get(), false);
    Ref<EfxLuoLei> bolt = go->getComponent<EfxLuoLei>();
    bolt->init(e->en_body.get(), 10);
    EXPECT_TRUE(e->gameObject().isDestroying());  // no waiting for the picture
    steps(5);
    EXPECT_TRUE(bolt);
    EXPECT_EQ(go->getComponent<SkeletonAnimation>()->currentClip(), "fz_efx1");
    steps(30);
    EXPECT_FALSE(bolt);
}

TEST_F(EffectsTest, LockLastsALittleOverTwoSeconds) {
    learn(6, 100);
    EnemyGame* e = enemy({0, 0});
    game->addSkill6_efx(*skill(6), e->en_body.get());
    Ref<EfxSuo> lock = only<EfxSuo>(game->bullet_layer);
    ASSERT_TRUE(lock);
    // 1.98 s here; the three further steps reach 2.04 s.
    steps(99);
    EXPECT_TRUE(lock);
    steps(3);
    EXPECT_FALSE(lock);
    EXPECT_EQ(e->enemy_hp, 1000);
    // The slow is still in force after the lock itself has gone.
    EXPECT_TRUE(e->slowed());  // its zone is what it does in play
}

}  // namespace
