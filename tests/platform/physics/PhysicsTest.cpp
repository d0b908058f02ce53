// Physics adapter: contact callbacks, filtering, code moves, forces, activity and shapes.
#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace xh {
namespace {

// Each test builds a World in code, runs fixed steps and compares positions, velocities or logged
// callbacks with values worked out by hand. Recorder components append a Hit for each callback to
// a log owned by the test, and count() picks entries out of it by receiver, kind and partner, so a
// contact heard on both sides gives two entries. Changes made between steps show their effect in
// the next step, which is why most tests step once or more before a change and again after it.
// Later tests also look into Box2D's own body list, and the last one watches the heap.
struct Hit {
    long long step;
    char kind;  // E trigger enter, S trigger stay, C collision stay
    std::string who;
    std::string other;
};

// Logs every contact callback its object receives.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<Hit>* log) : log_(log) {}
    void onTriggerEnter2D(Collider2D& o) override { note('E', o); }
    void onTriggerStay2D(Collider2D& o) override { note('S', o); }
    void onCollisionStay2D(Collider2D& o) override { note('C', o); }
    // Runs inside the callback, right after the hit is logged, so a test can change the world in
    // the middle of the physics' reporting. Left empty, it is skipped.
    std::function<void(const Hit&)> after;

private:
    void note(char kind, Collider2D& o) {
        // The step count is still 0 during the first step, so the tests call the first step 0 and
        // the second 1.
        log_->push_back({world().time().fixedStepCount(), kind, gameObject().name(), o.gameObject().name()});
        // The hit is pushed first, so log.size() read in the hook already counts it. The hook gets
        // a reference into the vector, good only until another push moves the storage.
        if (after) after(log_->back());
    }
    std::vector<Hit>* log_;
};

// The position is in world space even under a parent: a hero spawned at (10, 5) in a container at
// (10, 5) stands at (10, 5), not at (20, 10).
GameObject* spawn(World& w, const std::string& name, Vec2 pos, GameObject* parent = nullptr) {
    GameObject* go = w.createObject(name, parent);
    go->transform().setPosition(pos);
    return go;
}

Rigidbody2D* bodyOn(GameObject* go, BodyType type = BodyType::Dynamic) {
    return go->addComponent<Rigidbody2D>(type);
}

// Adds a further circle at each call, so an object can carry a trigger and a solid one together.
CircleCollider2D* circleOn(GameObject* go, float r, bool trigger = false) {
    auto* c = go->addComponent<CircleCollider2D>(r);
    c->setTrigger(trigger);
    return c;
}

void steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.fixedStepOnce();
}

// Here who is the object that received the callback and other the one owning the collider it met.
// Each match adds 1, as a true condition counts as 1.
int count(const std::vector<Hit>& log, const std::string& who, char kind, const std::string& other) {
    int n = 0;
    for (const Hit& h : log) n += h.who == who && h.kind == kind && h.other == other;
    return n;
}

Vec2 pos(GameObject* go) {
    return go->transform().position().xy();
}

// A contact must reach both the collider's own object and the object holding its body, so the
// hitbox and the shot each hear about an enemy. The enemies hear the hitbox, which owns the
// collider, and not the shot.
TEST(PhysicsTest, TriggerEntersOnceThenStaysOnColliderAndBodyObjects) {
    World w;
    std::vector<Hit> log;
    // A shot: the body on the parent, the trigger on a child.
    GameObject* shot = spawn(w, "shot", {0, 0});
    bodyOn(shot);
    shot->addComponent<Recorder>(&log);
    GameObject* hitbox = spawn(w, "hitbox", {0, 0}, shot);
    circleOn(hitbox, 0.3f, true);
    hitbox->addComponent<Recorder>(&log);
    // Two enemies with body and collider on one object; the second adds its body last.
    GameObject* e1 = spawn(w, "e1", {0.6f, 0});
    bodyOn(e1);
    circleOn(e1, 0.5f);
    e1->addComponent<Recorder>(&log);
    // Here the collider exists before the body, so it has to be attached to the body when that one
    // arrives; on e1 the order is the other way round.
    GameObject* e2 = spawn(w, "e2", {-0.6f, 0});
    auto* e2c = circleOn(e2, 0.5f);
    auto* e2b = bodyOn(e2);
    e2->addComponent<Recorder>(&log);
    EXPECT_EQ(e2c->attachedRigidbody(), e2b);

    steps(w, 3);

    struct Row {
        const char* who;
        const char* other;
        int enters, stays;
    };
    // The hitbox reaches 0.3 and an enemy 0.5, together 0.8, so both enemies at distance 0.6 are
    // met. The enemies are 1.2 apart with radii adding to 1, so their rows expect nothing. Three
    // stays in three steps mean that the step with the enter brings a stay as well.
    const Row rows[] = {
        {"hitbox", "e1", 1, 3}, {"hitbox", "e2", 1, 3}, {"shot", "e1", 1, 3}, {"shot", "e2", 1, 3},
        {"e1", "hitbox", 1, 3}, {"e2", "hitbox", 1, 3}, {"e1", "e2", 0, 0},   {"e2", "e1", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.who) + " <- " + r.other);
        EXPECT_EQ(count(log, r.who, 'E', r.other), r.enters);
        EXPECT_EQ(count(log, r.who, 'S', r.other), r.stays);
    }
    // Enters only in the first step, each step's enters before its stays.
    bool staySeen = false;
    // The log keeps the order of the calls. Since enters may come only in step 0, it is enough to
    // note the stays of that step: an enter logged after one of them breaks the order.
    for (const Hit& h : log) {
        if (h.kind == 'E') {
            EXPECT_EQ(h.step, 0);
            EXPECT_FALSE(staySeen) << "enter after a stay";
        }
        if (h.step == 0 && h.kind == 'S') staySeen = true;
    }
}

TEST(PhysicsTest, SolidBodiesGetCollisionStayEveryStep) {
    World w;
    std::vector<Hit> log;
    GameObject* a = spawn(w, "a", {0, 0});
    GameObject* b = spawn(w, "b", {0.95f, 0});
    for (GameObject* go : {a, b}) {
        bodyOn(go);
        circleOn(go, 0.5f);
        go->addComponent<Recorder>(&log);
    }
    // The solver takes away the approach speed when it holds the bodies apart, so the push is
    // given again before each step to keep the pair pressed together.
    auto push = [&] {
        a->getComponent<Rigidbody2D>()->setVelocity({1, 0});
        b->getComponent<Rigidbody2D>()->setVelocity({-1, 0});
    };
    for (int i = 0; i < 3; ++i) {
        push();
        w.fixedStepOnce();
    }
    EXPECT_EQ(count(log, "a", 'C', "b"), 3);
    EXPECT_EQ(count(log, "b", 'C', "a"), 3);
    // Two recorders times three steps. Any trigger callback or doubled stay would raise the total,
    // even where the two counts above still match.
    EXPECT_EQ(log.size(), 6u);
    EXPECT_LT(Vec2::distance(pos(a), pos(b)), 1.0f + 0.02f) << "they should be resting against each other";
    EXPECT_GT(Vec2::distance(pos(a), pos(b)), 1.0f - 0.05f) << "solid bodies must not pass through";
}

// The victim is cut off from inside a callback, while the step is still reporting, and no hit
// naming it may follow, not even the other side of the same contact. Cases with a restore then
// check that the pair starts over with an enter.
TEST(PhysicsTest, DisabledDeactivatedOrDestroyedGetNoFurtherCallbacks) {
    struct Case {
        const char* name;
        std::function<void(World&, GameObject*)> cut;
        std::function<void(GameObject*)> restore;  // empty: gone for good
        bool victimHasBody;
    };
    auto disable = [](World&, GameObject* v) { v->getComponent<Collider2D>()->setEnabled(false); };
    auto enable = [](GameObject* v) { v->getComponent<Collider2D>()->setEnabled(true); };
    auto deactivate = [](World&, GameObject* v) { v->setActive(false); };
    auto activate = [](GameObject* v) { v->setActive(true); };
    auto destroy = [](World& w, GameObject* v) { w.destroy(v); };
    const Case cases[] = {
        {"disable static collider", disable, enable, false},
        {"disable collider of a body", disable, enable, true},
        {"deactivate static collider", deactivate, activate, false},
        {"deactivate body", deactivate, activate, true},
        {"destroy static collider", destroy, {}, false},
        {"destroy body", destroy, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<Hit> log;
        GameObject* probe = spawn(w, "probe", {0, 0});
        bodyOn(probe);
        circleOn(probe, 0.5f, true);
        auto* probeRec = probe->addComponent<Recorder>(&log);
        // The probe reaches from -0.5 to 0.5 and the victim's box from 0.1 to 1.1, so they
        // overlap. The bystander mirrors it on the left, from -1.1 to -0.1, and shows that cutting
        // one pair leaves another alone.
        GameObject* victim = spawn(w, "victim", {0.6f, 0});
        if (c.victimHasBody) bodyOn(victim);
        victim->addComponent<BoxCollider2D>(Vec2{1, 1});
        auto* victimRec = victim->addComponent<Recorder>(&log);
        GameObject* bystander = spawn(w, "bystander", {-0.6f, 0});
        bystander->addComponent<BoxCollider2D>(Vec2{1, 1});

        // Cut from inside the first stay of the second step that involves the victim.
        size_t cutAt = 0;
        // A value of 0 in cutAt means not cut yet; it can't stay 0 after the cut, because the hit
        // that calls the hook is already in the log. Step 1 is the second step, when the pair has
        // already entered and is staying.
        auto hook = [&](const Hit& h) {
            if (cutAt == 0 && h.step == 1 && (h.who == "victim" || h.other == "victim")) {
                c.cut(w, victim);
                cutAt = log.size();
            }
        };
        probeRec->after = hook;
        victimRec->after = hook;
        steps(w, 4);
        ASSERT_GT(cutAt, 0u);
        // Starts at the first entry after the one that made the cut, so the rest of the same step
        // is checked along with the later steps.
        for (size_t i = cutAt; i < log.size(); ++i)
            EXPECT_TRUE(log[i].who != "victim" && log[i].other != "victim")
                << "step " << log[i].step << ": " << log[i].who << " " << log[i].kind << " " << log[i].other;
        // One stay for each of the four steps, including the one in which the victim was cut.
        EXPECT_EQ(count(log, "probe", 'S', "bystander"), 4) << "other pairs go on";

        if (!c.restore) continue;
        c.restore(victim);
        size_t before = log.size();
        w.fixedStepOnce();
        // Only hits from the step after the restore count here, as the log still holds the first
        // enter from step 0.
        std::vector<Hit> after(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
        EXPECT_EQ(count(after, "probe", 'E', "victim"), 1) << "contact must start afresh";
    }
}

TEST(PhysicsTest, LayersKeepProjectilesApart) {
    constexpr uint16_t kShot = 0x0002;
    for (bool shotsTouchShots : {false, true}) {
        SCOPED_TRACE(shotsTouchShots ? "mask includes shots" : "mask excludes shots");
        World w;
        std::vector<Hit> log;
        // The operators ~ and & work on int here, so the result is cast back to 16 bits. Both
        // shots get the same mask, so the two sides of the pair agree.
        uint16_t mask = shotsTouchShots ? layer::kAll : static_cast<uint16_t>(layer::kAll & ~kShot);
        for (auto [name, x] : {std::pair{"s1", 0.0f}, std::pair{"s2", 0.2f}}) {
            GameObject* s = spawn(w, name, {x, 0});
            bodyOn(s);
            circleOn(s, 0.3f, true)->setLayer(kShot, mask);
            s->addComponent<Recorder>(&log);
        }
        GameObject* enemy = spawn(w, "enemy", {0.5f, 0});
        bodyOn(enemy);
        circleOn(enemy, 0.5f);
        steps(w, 2);
        // The shots stand 0.2 apart with radii of 0.3, so only the mask can part them. When it
        // lets them meet, two steps give one enter and two stays, 3 in all.
        EXPECT_EQ(count(log, "s1", 'E', "s2") + count(log, "s1", 'S', "s2"), shotsTouchShots ? 3 : 0);
        EXPECT_EQ(count(log, "s1", 'E', "enemy"), 1);
        EXPECT_EQ(count(log, "s2", 'E', "enemy"), 1);
    }
}

// Setting the transform of an active dynamic body is a move through the world that solid things
// can stop, while a teleport or a move made while inactive puts the body straight at its target.
// None of them may leave the body with a velocity.
TEST(PhysicsTest, CodeMoveOfDynamicBodyEndsWhereMovedUnlessBlocked) {
    enum How { Move, Teleport, MoveWhileInactive };
    struct Case {
        const char* name;
        How how;
        Vec2 containerAt;  // parent of the body
        Vec2 moveBy;
        float wall;  // width of a static box from x = 1, if any
        Vec2 expectWorld;
        float tolerance;
    };
    // A hero of radius 0.5 stopped by a wall starting at x = 1 ends with its centre at 0.5. The
    // thin wall ends at 1.2 and the target 1.75 has the hero's near edge at 1.25, clear of it. A
    // check of the end position alone would therefore miss the wall; only the path shows it.
    const Case cases[] = {
        {"root", Move, {0, 0}, {1, 0.5f}, 0, {1, 0.5f}, 1e-4f},
        {"in a moved container", Move, {10, 5}, {1, 0}, 0, {11, 5}, 1e-4f},
        {"longer than one step can travel", Move, {0, 0}, {5, 0}, 0, {5, 0}, 1e-4f},
        {"blocked by a wall", Move, {0, 0}, {1.5f, 0}, 1, {0.5f, 0}, 0.03f},
        {"blocked by a thin wall", Move, {0, 0}, {1.75f, 0}, 0.2f, {0.5f, 0}, 0.03f},
        {"teleported across a thin wall", Teleport, {0, 0}, {1.75f, 0}, 0.2f, {1.75f, 0}, 1e-4f},
        {"moved across a thin wall while inactive", MoveWhileInactive, {0, 0}, {1.75f, 0}, 0.2f, {1.75f, 0}, 1e-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject* container = spawn(w, "layer", c.containerAt);
        GameObject* hero = spawn(w, "hero", c.containerAt, container);
        auto* rb = bodyOn(hero);
        circleOn(hero, 0.5f);
        if (c.wall > 0) spawn(w, "wall", {1 + c.wall / 2, 0})->addComponent<BoxCollider2D>(Vec2{c.wall, 4});
        w.fixedStepOnce();  // placed

        // The target is relative to where the hero stands in the world, so in the container at
        // (10, 5) a move by (1, 0) aims at (11, 5).
        Vec2 to = pos(hero) + c.moveBy;
        switch (c.how) {
            case Move:
                hero->transform().setPosition(to);
                break;
            case Teleport:
                rb->teleport(to);
                break;
            case MoveWhileInactive:
                hero->setActive(false);
                // One step passes with the hero inactive, so the physics runs without it before it
                // is moved and switched on again.
                w.fixedStepOnce();
                hero->transform().setPosition(to);
                hero->setActive(true);
                break;
        }
        w.fixedStepOnce();
        EXPECT_NEAR(pos(hero).x, c.expectWorld.x, c.tolerance);
        EXPECT_NEAR(pos(hero).y, c.expectWorld.y, c.tolerance);
        // The transform and the body must tell the same position after the step.
        EXPECT_NEAR(rb->position().x, pos(hero).x, 1e-4f);

        // The move lent no lasting velocity.
        Vec2 settled = pos(hero);
        // If the move had been made by lending the body a velocity and not taking it back, the
        // hero would drift on in these steps.
        steps(w, 3);
        EXPECT_NEAR(rb->velocity().length(), 0.0f, 1e-4f);
        EXPECT_NEAR(Vec2::distance(pos(hero), settled), 0.0f, 1e-3f);
    }
}

// The velocity is read three times: right after the call, after one step and after two. An impulse
// must show at once and a force only after the step, and the third reading must equal the second,
// since a force that stayed in place would add its share again.
TEST(PhysicsTest, ForceActsForOneStepImpulseAtOnce) {
    struct Case {
        ForceMode mode;
        Vec2 applied;
        float mass;
        Vec2 velocityNow, velocityAfterOneStep, velocityAfterTwo;
    };
    const Case cases[] = {
        // dv = F dt / m = 10 * 0.02 / 2
        {ForceMode::Force, {10, 0}, 2, {0, 0}, {0.1f, 0}, {0.1f, 0}},
        {ForceMode::Force, {0, -5}, 1, {0, 0}, {0, -0.1f}, {0, -0.1f}},
        // dv = I / m
        {ForceMode::Impulse, {1, 0}, 2, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == ForceMode::Force ? "force" : "impulse");
        World w;
        GameObject* go = spawn(w, "b", {0, 0});
        auto* rb = bodyOn(go);
        circleOn(go, 0.5f);
        rb->setMass(c.mass);
        // The body goes through a step before anything is applied, so the readings below start
        // from a body already placed and at rest.
        w.fixedStepOnce();
        rb->addForce(c.applied, c.mode);
        EXPECT_NEAR(rb->velocity().x, c.velocityNow.x, 1e-5f);
        EXPECT_NEAR(rb->velocity().y, c.velocityNow.y, 1e-5f);
        w.fixedStepOnce();
        EXPECT_NEAR(rb->velocity().x, c.velocityAfterOneStep.x, 1e-5f);
        EXPECT_NEAR(rb->velocity().y, c.velocityAfterOneStep.y, 1e-5f);
        w.fixedStepOnce();
        EXPECT_NEAR(rb->velocity().x, c.velocityAfterTwo.x, 1e-5f);
        EXPECT_NEAR(rb->velocity().y, c.velocityAfterTwo.y, 1e-5f);
    }
}

// Each case builds something overlapping the probe and returns the object to switch off, which may
// be the one with the body, a parent or only the child with the collider. Contact must stop while
// it is off and come back once it is on.
TEST(PhysicsTest, InactiveObjectsCollideWithNothing) {
    struct Case {
        const char* name;
        // Builds the other party at (0.6, 0); returns the object to deactivate.
        std::function<GameObject*(World&, std::vector<Hit>&)> build;
    };
    const Case cases[] = {
        {"body with its collider",
         [](World& w, std::vector<Hit>& log) {
             GameObject* o = spawn(w, "other", {0.6f, 0});
             bodyOn(o);
             circleOn(o, 0.5f);
             o->addComponent<Recorder>(&log);
             return o;
         }},
        {"static collider",
         [](World& w, std::vector<Hit>& log) {
             GameObject* o = spawn(w, "other", {0.6f, 0});
             circleOn(o, 0.5f, true);
             o->addComponent<Recorder>(&log);
             return o;
         }},
        {"parent of a body's collider",
         [](World& w, std::vector<Hit>& log) {
             GameObject* root = spawn(w, "root", {0.6f, 0});
             bodyOn(root);
             GameObject* part = spawn(w, "other", {0.6f, 0}, root);
             circleOn(part, 0.5f);
             part->addComponent<Recorder>(&log);
             return root;
         }},
        {"child collider below an active body",
         [](World& w, std::vector<Hit>& log) {
             GameObject* root = spawn(w, "root", {0.6f, 0});
             bodyOn(root);
             GameObject* part = spawn(w, "other", {0.6f, 0}, root);
             circleOn(part, 0.5f);
             part->addComponent<Recorder>(&log);
             return part;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<Hit> log;
        GameObject* probe = spawn(w, "probe", {0, 0});
        bodyOn(probe);
        circleOn(probe, 0.5f);
        probe->addComponent<Recorder>(&log);
        GameObject* off = c.build(w, log);
        w.fixedStepOnce();
        // Without a contact here, the empty log further down would prove nothing.
        ASSERT_FALSE(log.empty());
        log.clear();
        off->setActive(false);
        // Taken after the first step, because a solid partner may already have pushed the probe in
        // it. From here on the position must stay exactly the same.
        Vec2 was = pos(probe);
        steps(w, 3);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(pos(probe), was) << "nothing pushed it";
        off->setActive(true);
        steps(w, 1);
        EXPECT_FALSE(log.empty());
    }
}

// The changes keep the overlap, so the pair must go on as the same contact even if the collider's
// shape has to be made anew.
TEST(PhysicsTest, ReshapingKeepsContactsWithoutEnteringAgain) {
    struct Case {
        const char* name;
        std::function<void(GameObject* zone, GameObject* shot)> change;
    };
    // The zone reaches 0.5 and the shot 0.3 over a distance of 0.6, an overlap of 0.2. Scaling by
    // 1.5 makes the zone's radius 0.75, the move brings it to 0.55 and the offset closes the
    // distance to 0.5, so the two still touch after each change.
    const Case cases[] = {
        {"zone scaled",
         [](GameObject* z, GameObject*) {
             z->transform().setLocalScale({1.5f, 1.5f, 1});
         }},
        {"zone resized", [](GameObject* z, GameObject*) { z->getComponent<CircleCollider2D>()->setRadius(0.7f); }},
        {"zone without body moved",
         [](GameObject* z, GameObject*) {
             z->transform().setPosition({0.55f, 0});
         }},
        {"body flipped by scale",
         [](GameObject*, GameObject* s) {
             s->transform().setLocalScale({-1, 1, 1});
         }},
        {"collider offset",
         [](GameObject*, GameObject* s) {
             s->getComponent<Collider2D>()->setOffset({0.1f, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<Hit> log;
        GameObject* zone = spawn(w, "zone", {0.6f, 0});
        circleOn(zone, 0.5f, true);
        zone->addComponent<Recorder>(&log);
        GameObject* shot = spawn(w, "shot", {0, 0});
        bodyOn(shot);
        circleOn(shot, 0.3f);
        steps(w, 2);
        c.change(zone, shot);
        steps(w, 2);
        EXPECT_EQ(count(log, "zone", 'E', "shot"), 1);
        // Two steps before the change and two after it, with no gap between them.
        EXPECT_EQ(count(log, "zone", 'S', "shot"), 4);
    }
}

// Neither side moves, so nothing but the change itself can end the overlap, and undoing it
// begins a new one.
TEST(PhysicsTest, ResizedRelayeredOrDisabledStillPairEndsAndUndoneBeginsAgain) {
    struct Case {
        const char* name;
        std::function<void(GameObject* zone, GameObject* shot, bool on)> set;
    };
    // With on false the setter ends the overlap and with on true it brings it back. Shrunk to 0.2,
    // the zone and the shot reach 0.5 together, short of the 0.6 between them. The category 0x4000
    // is the bit that the zone's own mask leaves out.
    const Case cases[] = {
        {"zone shrunk",
         [](GameObject* z, GameObject*, bool on) { z->getComponent<CircleCollider2D>()->setRadius(on ? 0.5f : 0.2f); }},
        {"zone mask", [](GameObject* z, GameObject*,
                         bool on) { z->getComponent<Collider2D>()->setLayer(layer::kDefault, on ? layer::kAll : 0); }},
        {"shot category",
         [](GameObject*, GameObject* s, bool on) {
             s->getComponent<Collider2D>()->setLayer(on ? layer::kDefault : uint16_t{0x4000}, layer::kAll);
         }},
        {"shot disabled", [](GameObject*, GameObject* s, bool on) { s->getComponent<Collider2D>()->setEnabled(on); }},
        // The zone lies still long enough to rest: whatever changes it, or above it, is seen.
        {"zone disabled", [](GameObject* z, GameObject*, bool on) { z->getComponent<Collider2D>()->setEnabled(on); }},
        {"zone moved",
         [](GameObject* z, GameObject*, bool on) {
             z->transform().setPosition({on ? 0.6f : 5.0f, 0});
         }},
        {"zone deactivated", [](GameObject* z, GameObject*, bool on) { z->setActive(on); }},
        {"parent moved",
         [](GameObject* z, GameObject*, bool on) {
             // Moves only the parent. The zone keeps its local 0.6 and lands at 5.6 in the world,
             // out of reach, though nothing was called on the zone itself.
             z->transform().parent()->setLocalPosition({on ? 0.0f : 5.0f, 0, 0});
         }},
        {"parent deactivated",
         [](GameObject* z, GameObject*, bool on) { z->transform().parent()->gameObject().setActive(on); }},
        {"zone reparented",
         [](GameObject* z, GameObject*, bool on) {
             Transform* at = z->transform().parent();
             // Going off, the parent is "drops" and the zone moves under "far" at x = 5; coming
             // back, the parent is "far" and its own parent is "drops". As the local position is
             // kept, the world position changes from 0.6 to 5.6 and back.
             Transform* to = on ? at->parent() : &at->gameObject().findChild("far")->transform();
             z->transform().setParent(to, /*keepWorld=*/false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<Hit> log;
        GameObject* drops = spawn(w, "drops", {0, 0});
        spawn(w, "far", {5, 0}, drops);
        GameObject* zone = spawn(w, "zone", {0.6f, 0}, drops);
        circleOn(zone, 0.5f, true)->setLayer(layer::kDefault, static_cast<uint16_t>(layer::kAll & ~0x4000));
        zone->addComponent<Recorder>(&log);
        GameObject* shot = spawn(w, "shot", {0, 0});
        bodyOn(shot);
        circleOn(shot, 0.3f);
        steps(w, 3);
        // The three steps before this give one enter and three stays, and the two after it must
        // add nothing. Once undone, two more steps bring the totals to two enters and five stays.
        c.set(zone, shot, false);
        steps(w, 2);
        EXPECT_EQ(count(log, "zone", 'E', "shot"), 1);
        EXPECT_EQ(count(log, "zone", 'S', "shot"), 3);
        c.set(zone, shot, true);
        steps(w, 2);
        EXPECT_EQ(count(log, "zone", 'E', "shot"), 2);
        EXPECT_EQ(count(log, "zone", 'S', "shot"), 5);
        EXPECT_EQ(pos(shot).x, 0);  // still throughout
    }
}

// Triggers meet what moves over them exactly as circles overlap: lying on the ground, on a
// body at rest or on a moving one; small or spanning much of the field; of a kind that can
// meet a few moving things (a hero) or many (a volley).
TEST(PhysicsTest, StillTriggersMeetWhatMovesOverThemAsCirclesOverlap) {
    constexpr uint16_t kHero = 0x0002, kShot = 0x0004, kDrop = 0x0008;
    struct Mover {
        GameObject* go;
        float r;
        uint16_t layer;
    };
    struct Drop {
        GameObject* go;
        float r;
        uint16_t wants;
    };
    World w;
    std::vector<Hit> log;
    std::vector<Drop> drops;
    std::vector<Mover> movers;
    uint32_t seed = 7;
    // A small generator on 32-bit unsigned numbers, which wrap around by definition, so a run
    // always draws the same field. The top 24 bits divided by 2^24 fit a float exactly and stay
    // below 1. Braced lists are evaluated from left to right, so x is drawn before y; a changed
    // order of draws changes the field.
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    auto addDrop = [&](const std::string& name, uint16_t wants, float r, int kind) {
        GameObject* go = spawn(w, name, {next(-6, 6), next(-6, 6)});
        // Kind 0 gets no body, kind 1 a body standing still and kind 2 one with a random velocity.
        if (kind > 0) bodyOn(go)->setVelocity(kind == 2 ? Vec2{next(-2, 2), next(-2, 2)} : Vec2{});
        circleOn(go, r, true)->setLayer(kDrop, wants);
        go->addComponent<Recorder>(&log);
        drops.push_back({go, r, wants});
    };
    // The remainders by 2 and by 3 run through their six combinations in turn, so each pairing of
    // wanted layer and kind of drop comes 20 times.
    for (int i = 0; i < 120; ++i) {
        // Half are picked up by heroes, half are hit by shots; a third lie on the ground, a
        // third on bodies standing still, a third on moving bodies.
        addDrop("drop" + std::to_string(i), i % 2 ? kHero : kShot, next(0.1f, 0.4f), i % 3);
    }
    addDrop("pool", kShot, 5, 0);
    addDrop("flood", kShot | kHero, 5, 2);
    auto addMover = [&](const std::string& name, uint16_t layer, float r) {
        GameObject* go = spawn(w, name, {next(-7, 7), next(-7, 7)});
        bodyOn(go)->setVelocity({next(-4, 4), next(-4, 4)});
        // The mask names only drops, so the solid movers pass through one another and keep their
        // velocity.
        circleOn(go, r)->setLayer(layer, kDrop);
        movers.push_back({go, r, layer});
    };
    for (int i = 0; i < 3; ++i) addMover("hero" + std::to_string(i), kHero, 0.5f);
    for (int i = 0; i < 30; ++i) addMover("shot" + std::to_string(i), kShot, 0.15f);
    for (int i = 0; i < 2; ++i) addMover("blast" + std::to_string(i), kShot, 4.5f);
    auto gap = [](GameObject* a, GameObject* b) { return Vec2::distance(pos(a), pos(b)); };
    int met = 0;
    for (int step = 0; step < 60; ++step) {
        // The matching sees where things stand before the step moves them. Pairs within a hair
        // of touching may go either way.
        std::vector<std::pair<std::string, std::string>> must, may;
        for (const Drop& d : drops)
            for (const Mover& m : movers) {
                if (!(d.wants & m.layer)) continue;
                // Pairs clearly overlapping must be reported, and reported pairs must be in the
                // slightly wider list. With radii of 0.3 and 0.15, for example, a distance of 0.44
                // is in both lists and 0.46 in neither; only within 0.0001 of 0.45 is either
                // answer accepted.
                if (gap(d.go, m.go) < d.r + m.r - 1e-4f) must.emplace_back(d.go->name(), m.go->name());
                if (gap(d.go, m.go) < d.r + m.r + 1e-4f) may.emplace_back(d.go->name(), m.go->name());
            }
        log.clear();
        steps(w, 1);
        std::vector<std::pair<std::string, std::string>> got;
        // Stays alone are compared, as an overlapping pair gives one in each step, the step of its
        // enter included.
        for (const Hit& h : log)
            if (h.kind == 'S') got.emplace_back(h.who, h.other);
        for (const auto& p : must)
            EXPECT_NE(std::find(got.begin(), got.end(), p), got.end())
                << "step " << step << ": " << p.first << " missed " << p.second;
        for (const auto& p : got)
            EXPECT_NE(std::find(may.begin(), may.end(), p), may.end())
                << "step " << step << ": " << p.first << " met " << p.second;
        met += static_cast<int>(must.size());
    }
    EXPECT_GT(met, 30);  // the field was crossed, not missed
}

// Triggers lying under one parent all wake when it moves, whichever of them woke and lay down
// again before: each keeps its place among those lying there as others leave and come back.
TEST(PhysicsTest, TriggersLyingUnderAParentAllFollowItWhicheverWokeBefore) {
    World w;
    std::vector<Hit> log;
    GameObject* field = spawn(w, "field", {0, 0});
    std::vector<CircleCollider2D*> drops;
    for (int i = 0; i < 5; ++i) {
        // The drops lie 3 apart with a radius of 0.5, so the hero, of the same radius, touches one
        // at a time.
        GameObject* go = spawn(w, "drop" + std::to_string(i), {3.0f * static_cast<float>(i), 0}, field);
        drops.push_back(circleOn(go, 0.5f, true));
        go->addComponent<Recorder>(&log);
    }
    GameObject* hero = spawn(w, "hero", {0, 10});
    Rigidbody2D* heroBody = bodyOn(hero);
    circleOn(hero, 0.5f);
    steps(w, 3);  // the drops lie
    // The first, the last and the middle one wake in turn, so the places at both ends and in
    // between are left and taken again before the parent moves.
    for (int i : {0, 4, 2}) {
        drops[static_cast<size_t>(i)]->setOffset({0, 0});  // wakes it; it lies again
        steps(w, 3);
    }
    field->transform().setPosition({0, -20});
    for (int i = 0; i < 5; ++i) {
        // A teleport puts the hero straight on the spot where the drop should be now, with no path
        // across the others, and the cleared log holds that one step.
        heroBody->teleport({3.0f * static_cast<float>(i), -20});
        log.clear();
        steps(w, 1);
        const std::string drop = "drop" + std::to_string(i);
        EXPECT_EQ(count(log, drop, 'S', "hero"), 1) << drop << " did not follow its parent";
    }
}

// A body with nothing solid standing still rests; whatever is done to it, or above it, moves
// it from the next step as if it had never rested.
TEST(PhysicsTest, ABodyAtRestAnswersWhatIsDoneToIt) {
    struct Case {
        const char* name;
        std::function<void(GameObject* layer, GameObject* self)> change;
        float x;  // where it is 5 steps later
    };
    // Five steps of 0.02 s last 0.1 s, so a velocity of 1 gives 0.1. The impulse of 2 gives 0.2,
    // which means a mass of 1. The force of 50 acts for one step and adds 50 * 0.02 = 1 to the
    // velocity, which again gives 0.1.
    const Case cases[] = {
        {"velocity",
         [](GameObject*, GameObject* s) {
             s->getComponent<Rigidbody2D>()->setVelocity({1, 0});
         },
         0.1f},
        {"impulse",
         [](GameObject*, GameObject* s) {
             s->getComponent<Rigidbody2D>()->addForce({2, 0}, ForceMode::Impulse);
         },
         0.2f},
        {"force",
         [](GameObject*, GameObject* s) {
             s->getComponent<Rigidbody2D>()->addForce({50, 0});
         },
         0.1f},
        {"moved by code",
         [](GameObject*, GameObject* s) {
             s->transform().setPosition({2, 0});
         },
         2},
        {"teleported",
         [](GameObject*, GameObject* s) {
             s->getComponent<Rigidbody2D>()->teleport({4, 0});
         },
         4},
        {"layer moved",
         [](GameObject* l, GameObject*) {
             l->transform().setLocalPosition({3, 0, 0});
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject* layer = spawn(w, "layer", {0, 0});
        GameObject* self = spawn(w, "self", {0, 0}, layer);
        bodyOn(self);
        circleOn(self, 0.2f, true);
        // Time for the body to come to rest, so that the change meets a resting body and not a
        // fresh one.
        steps(w, 4);
        c.change(layer, self);
        steps(w, 5);
        EXPECT_NEAR(self->getComponent<Rigidbody2D>()->position().x, c.x, 1e-4f);
        EXPECT_NEAR(pos(self).x, c.x, 1e-4f);
    }
    // Given something solid at rest, it is in the way of what runs into it, and pushed.
    World w;
    std::vector<Hit> log;
    GameObject* still = spawn(w, "still", {1, 0});
    bodyOn(still);
    steps(w, 4);
    // The body has already rested with no collider at all; only now does it get something that can
    // be hit.
    circleOn(still, 0.5f);
    GameObject* runner = spawn(w, "runner", {-1, 0});
    bodyOn(runner)->setVelocity({5, 0});
    circleOn(runner, 0.5f);
    runner->addComponent<Recorder>(&log);
    // The edges are 1 apart and close by 5 * 0.02 = 0.1 a step, so they meet after about 10 steps
    // and the rest of the 30 are left for pushing.
    steps(w, 30);
    EXPECT_GT(count(log, "runner", 'C', "still"), 0);
    EXPECT_GT(pos(still).x, 1.5f);
    // Two radii make 1, and 0.1 is allowed for sinking. The runner must still be behind what it
    // pushes.
    EXPECT_LT(pos(runner).x, pos(still).x - 0.9f);

    // Its trigger meets what passes over it while it rests.
    GameObject* mine = spawn(w, "mine", {0, 3});
    bodyOn(mine);
    circleOn(mine, 0.3f, true);
    mine->addComponent<Recorder>(&log);
    steps(w, 4);
    GameObject* walker = spawn(w, "walker", {-2, 3});
    bodyOn(walker)->setVelocity({4, 0});
    circleOn(walker, 0.3f);
    // The walker covers 0.08 a step, 4 units in all, from x = -2 to 2. It is within 0.6 of the
    // mine for about 15 steps, so it both enters and leaves.
    steps(w, 50);
    EXPECT_EQ(count(log, "mine", 'E', "walker"), 1);
    EXPECT_GT(count(log, "mine", 'S', "walker"), 3);
    EXPECT_EQ(pos(mine).x, 0);
}

// An object whose components all lack a handler is passed over; a component added later
// with one hears the contact from the next step.
TEST(PhysicsTest, AHandlerAddedLaterHearsTheContact) {
    World w;
    std::vector<Hit> log;
    GameObject* zone = spawn(w, "zone", {0, 0});
    circleOn(zone, 0.5f, true);
    GameObject* shot = spawn(w, "shot", {0.3f, 0});
    bodyOn(shot);
    circleOn(shot, 0.2f);
    steps(w, 3);
    // The pair has been touching for three steps, so what the new recorders are asked for is the
    // stays of the two steps that follow.
    zone->addComponent<Recorder>(&log);
    shot->addComponent<Recorder>(&log);
    steps(w, 2);
    EXPECT_EQ(count(log, "zone", 'S', "shot"), 2);
    EXPECT_EQ(count(log, "shot", 'S', "zone"), 2);
}

// Each case puts a dot of radius 0.05 close to an edge of the shape, where a wrong size, scale or
// direction changes the answer.
TEST(PhysicsTest, ShapesFollowSizeAndScale) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> shape;  // on an object at the origin
        Vec3 scale;
        Vec2 probe;  // a 0.05 trigger dot
        bool touches;
    };
    // These builders return a function holding its own copy of the size or points, so a case can
    // make its collider later, in its own world and on an object already scaled.
    auto box = [](Vec2 s) { return [s](GameObject* g) { g->addComponent<BoxCollider2D>(s); }; };
    auto circle = [](float r) { return [r](GameObject* g) { g->addComponent<CircleCollider2D>(r); }; };
    auto capsule = [](Vec2 s, CapsuleDirection d) {
        return [s, d](GameObject* g) { g->addComponent<CapsuleCollider2D>(s, d); };
    };
    auto polygon = [](std::vector<Vec2> p) { return [p](GameObject* g) { g->addComponent<PolygonCollider2D>(p); }; };
    const std::vector<Vec2> tri = {{0, 0}, {1, 0}, {0, 1}};
    // The L is not convex and the outline below has ten corners, while a Box2D polygon must be
    // convex and has at most eight corners by default. Neither can be a single Box2D polygon, so
    // these two cases cover outlines made of several pieces.
    const std::vector<Vec2> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const std::vector<Vec2> wide = {{-2, -1}, {-1, -1.5f}, {0, -1.6f}, {1, -1.5f}, {2, -1},
                                    {2, 1},   {1, 1.5f},   {0, 1.6f},  {-1, 1.5f}, {-2, 1}};
    const Vec3 one{1, 1, 1};
    // The capsule 1 wide and 2 high has its upper cap centred at (0, 0.5) with radius 0.5. The dot
    // at (0.42, 0.92) is 0.59 from that centre, more than 0.55, so it misses, though a box of the
    // same size would hold it. The triangle's slope is x + y = 1, and (0.6, 0.6) lies 0.14 beyond
    // it.
    const Case cases[] = {
        {"box side", box({2, 1}), one, {0.9f, 0}, true},
        {"box above", box({2, 1}), one, {0, 0.6f}, false},
        {"box stretched", box({2, 1}), {1, 2, 1}, {0, 0.9f}, true},
        {"circle inside scaled radius", circle(0.5f), {2, 2, 1}, {0.9f, 0}, true},
        {"circle beyond scaled radius", circle(0.5f), {2, 2, 1}, {1.1f, 0}, false},
        {"capsule cap", capsule({1, 2}, CapsuleDirection::Vertical), one, {0, 0.9f}, true},
        {"capsule is not a box", capsule({1, 2}, CapsuleDirection::Vertical), one, {0.42f, 0.92f}, false},
        {"capsule side", capsule({1, 2}, CapsuleDirection::Vertical), one, {0.5f, 0}, true},
        {"capsule lying", capsule({2, 1}, CapsuleDirection::Horizontal), one, {0.9f, 0}, true},
        {"capsule lying, above", capsule({2, 1}, CapsuleDirection::Horizontal), one, {0, 0.6f}, false},
        {"capsule stretched", capsule({1, 2}, CapsuleDirection::Vertical), {1, 2, 1}, {0, 1.9f}, true},
        {"triangle inside", polygon(tri), one, {0.2f, 0.2f}, true},
        {"triangle beyond slope", polygon(tri), one, {0.6f, 0.6f}, false},
        {"triangle mirrored", polygon(tri), {-1, 1, 1}, {-0.2f, 0.2f}, true},
        {"L in its arm", polygon(ell), one, {0.5f, 1.5f}, true},
        {"L in its notch", polygon(ell), one, {1.5f, 1.5f}, false},
        {"ten-point outline, far side", polygon(wide), one, {1.9f, 0}, true},
        {"ten-point outline, outside", polygon(wide), one, {0, 1.7f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<Hit> log;
        GameObject* target = spawn(w, "target", {0, 0});
        target->transform().setLocalScale(c.scale);
        c.shape(target);
        GameObject* dot = spawn(w, "dot", c.probe);
        bodyOn(dot);
        circleOn(dot, 0.05f, true);
        dot->addComponent<Recorder>(&log);
        w.fixedStepOnce();
        // Exactly one enter is asked for, so a collider made of several pieces must still count as
        // one.
        EXPECT_EQ(count(log, "dot", 'E', "target"), c.touches ? 1 : 0);
    }
}

// Whether Box2D's stepped world holds the body.
bool inBox2D(PhysicsSystem& physics, const Rigidbody2D* rb) {
    // Looks for the body whose user data holds the address of this Rigidbody2D. Only addresses are
    // compared, so bodies belonging to something else simply don't match.
    for (b2Body* b = physics.box2d().GetBodyList(); b; b = b->GetNext())
        if (b->GetUserData().pointer == reinterpret_cast<uintptr_t>(rb)) return true;
    return false;
}

// Box2D walks every body of its world each step: a body with nothing solid waits outside it
// until it is given something solid, and comes and goes with what it holds.
TEST(PhysicsTest, OnlyWhatBox2DSolvesIsInItsWorld) {
    World w;
    PhysicsSystem& physics = PhysicsSystem::of(w);
    std::vector<Hit> log;
    GameObject* wall = spawn(w, "wall", {3, 0});
    wall->addComponent<BoxCollider2D>(Vec2{1, 4});
    GameObject* shot = spawn(w, "shot", {0, 0});
    Rigidbody2D* rb = bodyOn(shot);
    circleOn(shot, 0.2f, true);
    shot->addComponent<Recorder>(&log);
    // At 5 units a second the shot moves 0.1 a step, the figure behind the distances below. The
    // wall spans x from 2.5 to 3.5.
    rb->setVelocity({5, 0});
    steps(w, 2);
    EXPECT_FALSE(inBox2D(physics, rb)) << "a shot is moved by the physics";
    EXPECT_NEAR(pos(shot).x, 0.2f, 1e-5f);

    // A second circle beside the trigger; the body is now both.
    CircleCollider2D* solid = circleOn(shot, 0.2f);
    steps(w, 1);
    EXPECT_TRUE(inBox2D(physics, rb)) << "given something solid";
    steps(w, 40);
    EXPECT_GT(count(log, "shot", 'C', "wall"), 0);
    EXPECT_NEAR(pos(shot).x, 2.5f - 0.2f, 0.03f) << "held by the wall";

    solid->setTrigger(true);
    // The wall stopped the shot, so it needs its velocity again. From about 2.3, 20 steps carry it
    // to about 4.3, beyond the wall's far side.
    rb->setVelocity({5, 0});
    steps(w, 20);
    const int hits = count(log, "shot", 'C', "wall");
    EXPECT_GT(pos(shot).x, 3.5f + 0.2f) << "through the wall";
    // The log names objects and not colliders, so the two circles of the shot show as two enters
    // under the same name.
    EXPECT_EQ(count(log, "shot", 'E', "wall"), 2) << "both circles, triggers now";
    EXPECT_TRUE(inBox2D(physics, rb)) << "keeps its place until it rests";

    // Losing its last solid circle did not take the body out of Box2D while it was moving;
    // standing still does.
    rb->setVelocity({0, 0});
    steps(w, 3);
    EXPECT_FALSE(inBox2D(physics, rb)) << "at rest";
    const float restAt = pos(shot).x;
    rb->setVelocity({-5, 0});
    steps(w, 1);
    EXPECT_FALSE(inBox2D(physics, rb)) << "woken, still with nothing solid";
    EXPECT_NEAR(pos(shot).x, restAt - 0.1f, 1e-5f);

    solid->setTrigger(false);
    steps(w, 30);
    EXPECT_TRUE(inBox2D(physics, rb));
    // Compared with the count taken before, as the log still holds the contacts from the first
    // approach on the other side.
    EXPECT_GT(count(log, "shot", 'C', "wall"), hits) << "meets the wall again";
    EXPECT_NEAR(pos(shot).x, 3.5f + 0.2f, 0.03f);
}

// Each case brings a body into a different state, destroys it there and checks that Box2D's body
// count returns to what it was and that a new body at the same spot is met as usual.
TEST(PhysicsTest, ABodyDestroyedInAnyModeLeavesNothingBehind) {
    struct Case {
        const char* name;
        // Sets up the state on an object that already has a body and a small trigger. The flag
        // below tells whether Box2D should hold the body just before it is destroyed.
        std::function<void(GameObject*, Rigidbody2D*)> bring;
        bool inBox2D;
        std::function<void()> then;  // two steps later
    };
    // Shared by the two functions of the "solid, then free" case: the first stores the circle it
    // makes and the second turns it into a trigger two steps later. It is captured by reference,
    // so it has to outlive the cases.
    CircleCollider2D* solid = nullptr;
    const Case cases[] = {
        {"free",
         [](GameObject*, Rigidbody2D* rb) {
             rb->setVelocity({1, 0});
         },
         false, nullptr},
        {"resting", [](GameObject*, Rigidbody2D*) {}, false, nullptr},
        {"solid", [](GameObject* go, Rigidbody2D*) { circleOn(go, 0.2f); }, true, nullptr},
        {"solid, then free",
         [&solid](GameObject* go, Rigidbody2D* rb) {
             solid = circleOn(go, 0.2f);
             rb->setVelocity({1, 0});
         },
         true, [&solid] { solid->setTrigger(true); }},
        {"static with a trigger", [](GameObject*, Rigidbody2D* rb) { rb->setBodyType(BodyType::Static); }, true,
         nullptr},
        {"inactive", [](GameObject* go, Rigidbody2D*) { go->setActive(false); }, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsSystem& physics = PhysicsSystem::of(w);
        std::vector<Hit> log;
        GameObject* zone = spawn(w, "zone", {0, 0});
        circleOn(zone, 1, true);
        zone->addComponent<Recorder>(&log);
        // The zone settles in before the count is taken, so whatever it needs in Box2D is part of
        // both counts.
        steps(w, 1);
        const int before = physics.box2d().GetBodyCount();
        GameObject* go = spawn(w, "it", {0, 0});
        Rigidbody2D* rb = bodyOn(go);
        circleOn(go, 0.1f, true);
        c.bring(go, rb);
        steps(w, 2);
        if (c.then) c.then();
        steps(w, 2);
        EXPECT_EQ(inBox2D(physics, rb), c.inBox2D);
        w.destroy(go);
        steps(w, 2);
        EXPECT_EQ(physics.box2d().GetBodyCount(), before);
        log.clear();
        // Placed where the destroyed body was. Something left over from it could show here as a
        // missing enter or as a stay still naming "it".
        GameObject* next = spawn(w, "next", {0, 0});
        bodyOn(next);
        circleOn(next, 0.1f);
        steps(w, 1);
        EXPECT_EQ(count(log, "zone", 'E', "next"), 1) << "the physics goes on";
        EXPECT_EQ(count(log, "zone", 'S', "it"), 0);
    }
}

// Bodies given and losing colliders at random: those with something solid are in Box2D's
// world, those that never had anything solid are not, and each moves as a plain integration
// of its velocity says while nothing touches it.
TEST(PhysicsTest, RandomBodiesLiveWhereTheirCollidersSay) {
    World w;
    PhysicsSystem& physics = PhysicsSystem::of(w);
    Random rnd(7);
    struct Body {
        GameObject* go;
        Rigidbody2D* rb;
        std::vector<CircleCollider2D*> circles;
        bool everSolid;
    };
    std::vector<Body> bodies;
    for (int step = 0; step < 300; ++step) {
        const int op = rnd.range(0, 6);  // 0 to 5
        // With fewer than four bodies a new one is made whatever was drawn, so the operations
        // below always find something to work on.
        if (op == 0 || bodies.size() < 4) {
            // Far apart, so that nothing touches: lanes 2 units wide.
            GameObject* go = spawn(w, "b", {0, 2.0f * static_cast<float>(step)});
            Rigidbody2D* rb = bodyOn(go);
            bodies.push_back({go, rb, {circleOn(go, 0.2f, true)}, false});
        } else if (!bodies.empty()) {
            Body& b = bodies[static_cast<size_t>(rnd.range(0, static_cast<int>(bodies.size())))];
            switch (op) {
                case 1:
                    b.circles.push_back(circleOn(b.go, 0.2f));
                    break;
                case 2:
                    // Only the newest circle is switched; older ones keep their state, so a body
                    // can stay solid through them.
                    b.circles.back()->setEnabled(!b.circles.back()->enabled());
                    break;
                case 3:
                    b.rb->setVelocity(rnd.range(0, 2) ? Vec2{} : Vec2{rnd.range(-3.0f, 3.0f), 0});
                    break;
                case 4:
                    b.circles.back()->setTrigger(!b.circles.back()->isTrigger());
                    break;
                default:
                    w.destroy(b.go);
                    // The last body takes the place of the destroyed one and the list is shortened
                    // by one. This changes the order, which doesn't matter here, and b must not be
                    // used after the pop.
                    b = bodies.back();
                    bodies.pop_back();
                    break;
            }
        }
        // Taken after the operation and before the step, so the list matches the bodies as they
        // now stand, index by index.
        std::vector<Vec2> was;
        for (const Body& b : bodies) was.push_back(pos(b.go));
        w.fixedStepOnce();
        for (size_t i = 0; i < bodies.size(); ++i) {
            Body& b = bodies[i];
            bool solid = false;
            for (const CircleCollider2D* c : b.circles) solid = solid || (!c->isTrigger() && c->enabled());
            b.everSolid = b.everSolid || solid;
            SCOPED_TRACE(testing::Message() << "step " << step << " body " << i);
            // A body that was solid once and is not now may be in Box2D until it comes to rest, so
            // its place is not checked. One solid now must be inside, and one never solid must be
            // outside.
            if (solid || !b.everSolid) {
                EXPECT_EQ(inBox2D(physics, b.rb), solid);
            }
            // Nothing touches the bodies, so the velocity after the step is the one they moved
            // with and the position must have gained v * dt, wherever the body is kept.
            const Vec2 v = b.rb->velocity();
            EXPECT_NEAR(pos(b.go).x, was[i].x + v.x * Time::kFixedDeltaTime, 1e-4f);
            EXPECT_NEAR(pos(b.go).y, was[i].y, 1e-4f);
        }
    }
}

// Under a moving body, a body moving on its own whose body came after the parent's goes its
// own way, also when a sibling's body, pulled before the parent's, read the parent's frame
// before the parent moved.
TEST(PhysicsTest, UnderAMovingBodyALaterBodyGoesItsOwnWay) {
    World w;
    GameObject* parent = spawn(w, "parent", {0, 0});
    GameObject* sibling = spawn(w, "sibling", {1, 0}, parent);
    GameObject* mover = spawn(w, "mover", {-1, 0}, parent);
    Rigidbody2D* first = bodyOn(sibling);
    Rigidbody2D* outer = bodyOn(parent);
    Rigidbody2D* own = bodyOn(mover);
    circleOn(sibling, 0.1f, true);
    circleOn(mover, 0.1f, true);
    outer->setVelocity({5, 0});
    first->setVelocity({0, 1});
    own->setVelocity({0, 1});
    steps(w, 10);
    EXPECT_NEAR(pos(parent).x, 1, 1e-4f);
    EXPECT_NEAR(pos(mover).x, -1, 1e-4f);
    EXPECT_NEAR(pos(mover).y, 0.2f, 1e-4f);
}

TEST(PhysicsTest, PolygonWorldPointsFollowTheTransform) {
    World w;
    GameObject* parent = spawn(w, "map", {1, 2});
    parent->transform().setLocalScale({2, 2, 1});
    GameObject* go = spawn(w, "bounds", {1, 2}, parent);
    go->transform().setLocalRotation(90);
    auto* poly = go->addComponent<PolygonCollider2D>(std::vector<Vec2>{{1, 0}, {0, 1}, {-1, 0}});
    poly->setOffset({0, 1});
    // The first point (1, 0) becomes (1, 1) with the offset, (-1, 1) turned by 90 degrees, (-2, 2)
    // scaled and (-1, 4) in the world. Adding the offset after the turn would give (1, 6) instead.
    // The points come back in the order they were given.
    std::vector<Vec2> got = poly->worldPoints();
    // Local (x, y) + offset -> rotated 90 degrees -> scaled 2 -> moved to (1, 2).
    const Vec2 want[] = {{1 - 2, 2 + 2}, {1 - 4, 2}, {1 - 2, 2 - 2}};
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5f);
    }
}

}  // namespace
}  // namespace xh

namespace xh {
namespace {

// Bytes allocated, large blocks (mapped on their own) included.
size_t heapInUse() {
    // mallinfo2 is a glibc call. It reports memory mapped straight from the system apart from the
    // rest, so the two figures are added; with only the first, a large block that grows could go
    // unseen.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST(PhysicsTest, MemoryFollowsTheLiveCollidersNotThoseEverMade) {
    // Hundreds of thousands of colliders made and destroyed, a few hundred alive at a time: each
    // lives long enough to stand still and, as a trigger with no body, to lie in the grid, while
    // a moving trigger and a moving solid sweep through them.
    World w;
    GameObject* sweeper = spawn(w, "sweeper", {0, 0});
    bodyOn(sweeper);
    circleOn(sweeper, 2, /*trigger=*/true);
    GameObject* pusher = spawn(w, "pusher", {0, 0});
    bodyOn(pusher);
    circleOn(pusher, 1);
    // Each step replaces the 50 slots whose index leaves the same remainder by 4 as the step does,
    // so an object lives four steps and 400000 are made in 8000 steps.
    constexpr int kLive = 200, kLifetime = 4;
    std::vector<GameObject*> live(kLive, nullptr);
    size_t made = 0, warm = 0;
    for (int step = 0; made < 400000; ++step) {
        for (int k = step % kLifetime; k < kLive; k += kLifetime) {
            // Slots are still null during the first four steps, so there is nothing to destroy
            // yet.
            if (live[static_cast<size_t>(k)]) w.destroy(live[static_cast<size_t>(k)]);
            const Vec2 at{static_cast<float>(k % 20) - 10, static_cast<float>(k) / 20 - 5};
            GameObject* go = spawn(w, "drop", at);
            // The kind depends on the slot, so the mix of the three kinds among the live objects
            // stays the same from step to step and does not move the heap figure by itself.
            switch (k % 3) {
                case 0:  // a trigger lying still
                    circleOn(go, 0.3f, /*trigger=*/true);
                    break;
                case 1:  // a body at rest with a trigger
                    bodyOn(go);
                    circleOn(go, 0.3f, /*trigger=*/true);
                    break;
                default:  // something solid in the way
                    go->addComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
            }
            live[static_cast<size_t>(k)] = go;
            ++made;
        }
        const float a = static_cast<float>(step) * 0.05f;
        // The sweeper runs round an ellipse over the field, once in about 126 steps, with the
        // pusher mirrored in x. Contacts with the drops therefore keep beginning and ending
        // through the whole run.
        sweeper->transform().setPosition(Vec2{10 * std::cos(a), 5 * std::sin(a)});
        pusher->transform().setPosition(Vec2{-10 * std::cos(a), 5 * std::sin(a)});
        w.fixedStepOnce();
        // By now about 100000 objects have come and gone, so storage that grows only to fit the
        // live ones should have reached its size.
        if (step == 2000) warm = heapInUse();
    }
    // The sizes are unsigned, so the smaller of the two is subtracted: a heap that shrank gives 0
    // and not a huge number.
    const size_t grown = heapInUse() - std::min(heapInUse(), warm);
    // About 300000 colliders are made after the warm reading and the limit is 262144 bytes, so
    // even one byte kept for each destroyed collider would go over it.
    EXPECT_LT(grown, size_t{256} << 10) << "the heap grew by " << grown << " bytes";
}

}  // namespace
}  // namespace xh
