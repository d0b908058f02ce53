// Pickups: homing, the collection range, coin worth, magnets and the pull at the win.
#include "Scripts/battle/PointLayer.h"
#include "Scripts/battle/RoleGetWide.h"
#include "Scripts/battle/SpItem.h"
#include "tests/Scripts/combat/CombatFixture.h"

using namespace xh;

namespace {

// Drops pickups around the hero, steps the world and reads the outcome from two places: whether
// the item still exists and what App::game_get_money holds. SetUp adds the pickup range to the
// fixture's battle, and drop() hangs a new item on the battle's pickup layer. The tests hold items
// as Ref, which turns false once the item is destroyed, so a false Ref stands for a collected
// pickup. Steps must run after the hero is moved and after a drop, since homing and collection
// happen inside them.
class PickupTest : public test::CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        buildPickupRange(world, *game);
    }
    // The parent is set with false, which keeps the local placement, so `at` is the world position
    // as long as the layer sits at the origin. Kinds other than a single coin are passed
    // explicitly.
    Ref<SpItem> drop(Vec2 at, ItemType kind = ItemType::Money1) {
        GameObject* go = world.instantiate(game->sp_item, at, 0);
        go->setParent(game->hun_layer.get(), false);
        auto* item = go->getComponent<SpItem>();
        item->init(kind);
        return item;
    }
};

TEST_F(PickupTest, ACoinHomesOnlyWhenNearerThanTwo) {
    hero->transform().setPosition({10, 10, 0});
    steps(1);  // the range follows the hero
    // This one lies exactly 2 from the hero and must stay, as the limit itself is excluded; the
    // next, at 10 - 8.01 = 1.99, must come.
    Ref<SpItem> stays = drop({12, 10});
    Ref<SpItem> comes = drop({10, 8.01f});
    steps(2);
    EXPECT_NEAR(stays->transform().position().x, 12, 1e-5);
    EXPECT_GT(comes->transform().position().y, 8.05f);
    steps(15);
    EXPECT_FALSE(comes);
    EXPECT_TRUE(stays);
    EXPECT_EQ(App::game_get_money, 1);
}

// A drop keeps its own placement at hand between steps: whatever moves it, or what it hangs
// from, must still be seen by the homing. Each comes to lie nearer than two, but out of the
// collection range's reach.
TEST_F(PickupTest, ADropHomesFromWhereItIsNowAfterItOrItsLayerMoves) {
    hero->transform().setPosition({10, 10, 0});
    steps(1);
    // A pickup that was already collected counts as homed too; otherwise it must have left
    // `placed` by more than 0.01 within two steps.
    auto homes = [&](Ref<SpItem>& item, Vec3 placed) {
        steps(2);
        return !item || (item->transform().position() - placed).length() > 0.01f;
    };
    Ref<SpItem> moved = drop({20, 10});
    // Stepping while the item is still far away gives it a chance to store its placement, so a
    // stale copy would keep it from homing after the move.
    steps(2);
    moved->transform().setPosition({10, 8.2f, 0});
    EXPECT_TRUE(homes(moved, {10, 8.2f, 0})) << "moved itself";

    Ref<SpItem> rehung = drop({20, 12});
    steps(2);
    GameObject* holder = world.createObject("holder");
    holder->transform().setPosition({-9.4f, -3.7f, 0});
    // With false the local (20, 12) is kept and the holder's (-9.4, -3.7) is added, which ends
    // about 1.80 from the hero.
    rehung->gameObject().setParent(holder, false);  // now at (10.6, 8.3)
    EXPECT_TRUE(homes(rehung, {10.6f, 8.3f, 0})) << "given another parent";

    Ref<SpItem> carried = drop({19.4f, 7.8f});
    steps(2);
    // It has not stirred so far, so the movement seen below can come only from the layer's shift:
    // 19.4 - 10 = 9.4 and 7.8 + 0.5 = 8.3.
    EXPECT_NEAR(carried->transform().position().x, 19.4f, 1e-5);
    game->hun_layer->transform().setPosition({-10, 0.5f, 0});  // the layer moves, not the drop
    EXPECT_TRUE(homes(carried, {9.4f, 8.3f, 0})) << "its layer moved";
}

TEST_F(PickupTest, CoinWorthByBattle) {
    // 100 and 101 stand on either side of the change in worth: a coin adds 1 up to the first and 3
    // at the second.
    for (int battle : {0, 2, 100, 101}) {
        SCOPED_TRACE(battle);
        App::game_battle_index = battle;
        App::game_get_money = 0;
        Ref<SpItem> coin = drop({0.3f, 0.2f});
        steps(2);
        EXPECT_FALSE(coin);
        EXPECT_EQ(App::game_get_money, battle == 101 ? 3 : 1);
    }
}

TEST_F(PickupTest, KindsWhenCollected) {
    struct Case {
        ItemType kind;
        int money;
    };
    // All three kinds are used up on contact, but the bomb and the book leave the money at zero.
    for (Case c : {Case{ItemType::Money10, 10}, Case{ItemType::Bomb, 0}, Case{ItemType::Book, 0}}) {
        App::game_get_money = 0;
        Ref<SpItem> item = drop({0, 0.5f}, c.kind);
        steps(2);
        EXPECT_FALSE(item);
        EXPECT_EQ(App::game_get_money, c.money);
    }
}

TEST_F(PickupTest, AMagnetPullsEveryPickupToWhereTheHeroWas) {
    // These lie 15, 15 and 20 units out, far beyond homing, so only the magnet can move them.
    std::vector<Ref<SpItem>> far = {drop({15, 0}), drop({-9, 12}), drop({0, -20})};
    Ref<SpItem> magnet = drop({0.2f, 0.3f}, ItemType::Magnet);
    steps(1);
    EXPECT_FALSE(magnet);
    hero->transform().setPosition({30, 30, 0});  // walks off: the pull still ends where it stood
    steps(8);
    for (auto& item : far) {
        // The items must still exist: they arrive at a spot the hero has left, so nothing collects
        // them and the money stays at zero. They gather 0.4 above the hero's old position.
        ASSERT_TRUE(item);
        Vec3 p = item->transform().position();
        EXPECT_NEAR(p.x, 0, 1e-4);
        EXPECT_NEAR(p.y, 0.4f, 1e-4);
    }
    EXPECT_EQ(App::game_get_money, 0);
}

TEST_F(PickupTest, WinPullsDropsToTheHero) {
    // Both are more than 13 units from the hero at (2, 2); unlike with the magnet the hero stays,
    // so each coin is collected and adds 1.
    std::vector<Ref<SpItem>> far = {drop({15, 0}), drop({-9, 12})};
    hero->transform().setPosition({2, 2, 0});
    steps(1);
    game->dealPullItem();
    steps(12);
    for (auto& item : far) EXPECT_FALSE(item);
    EXPECT_EQ(App::game_get_money, 2);
}

TEST_F(PickupTest, UntaggedCollidersEnteringTheRangeChangeNothing) {
    GameObject* stray = world.createObject("stray");
    stray->transform().setPosition({0.2f, 0, 0});
    auto* c = stray->addComponent<CircleCollider2D>(0.3f);
    c->setTrigger(true);
    // Sharing the pickup layer lets the collider meet the range, so the test covers a contact that
    // is ignored and not one that never happens.
    c->setLayer(layers::kPickup, layers::kPickupRange);
    Ref<GameObject> ref(stray);
    steps(2);
    EXPECT_TRUE(ref);
    EXPECT_EQ(App::game_get_money, 0);
}

}  // namespace
