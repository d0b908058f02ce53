// Drops and hidden ambushers far from the hero rest out of the step; whatever changes one, or
// brings the hero near, must find it awake and acting as if it had never rested.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/battle/SpItem.h"
#include "tests/Scripts/battle/BattleFixture.h"

using namespace xh;

namespace {

// Lets an ambusher or a coin fall asleep at a distance from the hero, applies one change, and
// checks by its behaviour that it is running again. The battle tests go through tables of changes
// with a fresh battle for each, and assert that the object is dormant first, since a change to one
// still awake would prove nothing. The last test needs no battle: it lays and lifts plain
// components in a RestingField at random and compares the field's own record with what the
// components report.
class RestingTest : public test::BattleFixture {
protected:
    // Finds the new item as the last child of the layer, so nothing may be added to hun_layer
    // between addItem and that lookup.
    SpItem* drop(Vec2 at) {
        battle().addItem({at.x, at.y, 0}, static_cast<int32_t>(ItemType::Money1));
        SpItem* item = battle().hun_layer->transform().children().back()->gameObject().getComponent<SpItem>();
        item->transform().setLocalPosition({at.x, at.y, 0});  // not where the scatter put it
        return item;
    }
    void heroTo(Vec2 at) { hero().getComponent<Rigidbody2D>()->teleport(at); }
};

TEST_F(RestingTest, AHiddenAmbusherWakesForWhateverChangesIt) {
    struct Case {
        const char* what;
        std::function<void(EnemyGame&)> change;
        // Checked after the change and `steps` steps: the step ran again.
        int steps;
        std::function<bool(EnemyGame&)> woke;
    };
    // An ambusher cannot be attacked while it hides, so this flag turning true means its step ran
    // and brought it out.
    const auto shown = [](EnemyGame& e) { return e.can_be_attack; };
    const Case cases[] = {
        {"the hero comes within 3",
         [this](EnemyGame&) {
             // The ambusher lies at x = 6, so the hero at 3.1 is 2.9 away, just inside the
             // distance of 3.
             heroTo({3.1f, 0});
         },
         1, shown},
        {"it is moved near the hero",
         [](EnemyGame& e) {
             e.transform().setLocalPosition({2.5f, 0, 0});
         },
         1, shown},
        {"it is moved beyond the fence",
         [](EnemyGame& e) {
             // Nothing but its own step brings the ambusher back inside, so an x below 400 shows
             // that the step ran.
             e.transform().setLocalPosition({500, 0, 0});
         },
         1, [](EnemyGame& e) { return e.transform().localPosition().x < 400; }},
        {"a hit tints it", [](EnemyGame& e) { e.addHit(1, 0); }, stepsFor(0.2f),
         [](EnemyGame& e) { return !e.hitTinted(); }},
        {"a burn", [](EnemyGame& e) { e.addHit_fire(1); }, stepsFor(0.5f), [](EnemyGame& e) { return !e.burning(); }},
        {"a slowing area", [](EnemyGame& e) { e.addHit_area(0); }, stepsFor(1.0f),
         [](EnemyGame& e) { return !e.slowed(); }},
        {"a push", [](EnemyGame& e) { e.bePush(0.1f); }, stepsFor(0.1f), [](EnemyGame& e) { return !e.pushed(); }},
        {"the battle's step stops, then the hero comes near",
         [this](EnemyGame&) {
             // With the battle's step off, the ambusher must still notice the hero at 2.9.
             battle().setEnabled(false);
             heroTo({3.1f, 0});
         },
         1, shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startBattle(2);
        // One case switches the battle's step off; this keeps the cases independent of their
        // order.
        battle().setEnabled(true);
        // Without critical hits the hit of 1 stays small.
        App::base_baoji = 0;
        EnemyGame* e = place(0, {6, 0});
        step(3);
        ASSERT_TRUE(e->dormant()) << "rests while the hero is far";
        ASSERT_FALSE(e->can_be_attack);
        c.change(*e);
        step(c.steps);
        EXPECT_TRUE(c.woke(*e));
    }
    // Removed while resting.
    startBattle(2);
    // The last case above left the battle's step off.
    battle().setEnabled(true);
    // The reference turns false once the enemy is gone, where a plain pointer would be left
    // dangling.
    Ref<EnemyGame> e = place(0, {6, 0});
    step(3);
    ASSERT_TRUE(e->dormant());
    world.destroy(&e->gameObject());
    step(3);
    EXPECT_FALSE(e);
}

TEST_F(RestingTest, ADropWakesWhenTheHeroOrItMoves) {
    struct Case {
        const char* what;
        std::function<void(SpItem&)> change;
    };
    const Case cases[] = {
        {"the hero comes within 2",
         [this](SpItem&) {
             // 6 - 4.1 leaves 1.9, just inside the distance of 2.
             heroTo({4.1f, 0});
         }},
        {"it is moved",
         [](SpItem& d) {
             d.transform().setLocalPosition({1.9f, 0, 0});
         }},
        {"its layer is moved",
         [this](SpItem&) {
             // The drop's local position stays at 6 while its world position becomes 1.9, so a
             // move of the parent has to wake it too.
             battle().hun_layer->transform().setLocalPosition({-4.1f, 0, 0});
         }},
        {"a magnet pulls it", [this](SpItem&) { battle().dealPullItem(); }},
        {"the battle's step stops, then the hero comes near",
         [this](SpItem&) {
             battle().setEnabled(false);
             heroTo({4.1f, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startBattle(2);
        battle().setEnabled(true);
        // Undoes the case that moves the layer; drop sets a local position, which is the world
        // position only while the layer is at the origin.
        battle().hun_layer->transform().setLocalPosition({0, 0, 0});
        SpItem* d = drop({6, 0});
        step(3);
        ASSERT_TRUE(d->dormant()) << "rests while the hero is far";
        c.change(*d);
        // Taken after the change, so a jump made by the change itself does not count as movement
        // towards the hero.
        const Vec3 was = d->transform().position();
        step(2);
        EXPECT_GT((d->transform().position() - was).length(), 0.05f) << "on its way to the hero";
    }
}

}  // namespace

TEST(RestingFieldTest, KnowsWhatLiesInItThroughManyComingsAndGoingsAndWakesWhatIsNear) {
    struct Still : Component {
        RestingField::Spot spot;
        Vec2 at;
    };
    World w;
    RestingField field(2);
    std::vector<Still*> all;
    for (int i = 0; i < 600; ++i) all.push_back(w.createObject("o")->addComponent<Still>());
    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    Random rnd(7);
    // Compares both ways: every component's flag must match the field's answer, and the totals
    // must match, which would catch an entry left behind or held twice.
    auto agrees = [&] {
        size_t n = 0;
        for (Still* s : all) {
            if (field.holds(&s->gameObject()) != s->dormant()) return false;
            n += s->dormant();
        }
        return n == field.size();
    };
    // Each round flips one component between resting and awake; 4000 rounds over 600 components
    // touch each one between six and seven times on average, so places are given up and taken
    // again.
    for (int round = 0; round < 4000; ++round) {
        Still* s = all[static_cast<size_t>(rnd.range(0, static_cast<int>(all.size())))];
        if (s->dormant()) {
            RestingField::lift(*s, s->spot);
        } else {
            s->at = {rnd.range(-20.0f, 20.0f), rnd.range(-20.0f, 20.0f)};
            field.lay(*s, s->spot, s->at);
        }
        if (round % 100 == 0) {
            ASSERT_TRUE(agrees()) << round;
        }
    }
    // Guards the checks below, which would pass without testing anything on a nearly empty field.
    ASSERT_GT(field.size(), 100u);
    const Vec2 hero{3, -4};
    std::vector<bool> was;
    // Recorded before wakeNear, because one that was already awake must stay awake at any
    // distance.
    for (Still* s : all) was.push_back(s->dormant());
    field.wakeNear(hero);
    EXPECT_TRUE(agrees());
    for (size_t i = 0; i < all.size(); ++i) {
        const float d = Vec2::distance(all[i]->at, hero);
        // The reach is the field's 2 plus kMargin: what rests beyond it must sleep on, and what
        // rests within it must wake.
        const bool far = d > 2 + RestingField::kMargin + 0.01f;
        EXPECT_EQ(all[i]->dormant(), was[i] && far) << d;
    }
    field.wakeAll();
    EXPECT_EQ(field.size(), 0u);
    for (Still* s : all) EXPECT_FALSE(s->dormant() || field.holds(&s->gameObject()));
}
