// Inside the physics: the Box2D side behind PhysicsSystem, shared by its units (BodySync,
// TriggerMatch, CrowdStep, ContactDispatch; Physics.cpp holds the step and the components' API).
// Not for use outside platform/physics.
//
// What holds between steps:
//   - Every Rigidbody2D with a body is in `bodies` at its slot_, with bodyRests[slot_] set
//     exactly when it is Resting; every Collider2D is in `colliders` at its slot_, with
//     rests[slot_] set exactly when it is lying in the grid or switched off, and holds
//     slots[tableSlot_] (collider, generation) until it is destroyed.
//   - A body's Box2D enabled flag is its mode's (Rigidbody2D::Mode): set by setMode() alone.
//     A Resting body lives in `park`, every other one in `world`.
//   - A lying trigger has exactly one resting entry in the grid (restPlace_), slots[].lying,
//     and a place in lyingUnder; a Resting body a place in restingUnder. Both watch their
//     objects (Component::setWatching) and are woken through restless() by any change to
//     them; a change above them (a parent moved or deactivated) wakes them through their
//     group at the next step.
//   - overlapsNow holds the trigger pairs of the last matching, sorted by (lo, hi) serial,
//     each naming its colliders by slot and generation; a pair is kept without being tested
//     again only while both colliders stand still (slots[].stillAt == matchRound) or lie.
//     Anything that changes how a collider overlaps (placement, shape, layers, trigger flag,
//     body type) must show in markStill()'s comparison or reset gridRound_, or the pair would
//     be kept stale.
//   - `pairs` holds Box2D's touching solid pairs; Box2D's BeginContact / EndContact keep it.
// Who changes what: game code changes components (setters mark them dirty or restless); only
// the step (and the components' awake / onDestroy, through Impl) touches Box2D. Callbacks run
// after Box2D's step, from events naming colliders by slot; they may destroy objects, which
// the World frees only after the step.
// What wakes what: a setter on a resting body or lying collider, its object's change (watched),
// its parent's lineage changing (groups), building fixtures on a resting body's collider.
// Box2D 2.4 behaviours relied on (pinned in Box2DAssumptionsTest): a sleeping body's contacts
// with static bodies are left as they were; the solver wakes a sleeping body it finds touching.
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/CrowdPass.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/SensorGrid.h"

namespace xh {

constexpr float kDt = Time::kFixedDeltaTime;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kFriction = 0.4f;
// Box2D caps a body's travel at b2_maxTranslation per step; longer code moves are placements.
constexpr float kMaxDrivenMove = 0.9f * b2_maxTranslation;

inline b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 fromB2(b2Vec2 v) {
    return {v.x, v.y};
}

inline uint64_t mix(uint64_t h, uint64_t x) {
    h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

inline uint64_t link(uint64_t h, const Transform* t) {
    return mix(mix(h, t->version()), reinterpret_cast<uintptr_t>(t));
}

// Versions of a transform and its ancestors up to (not including) stop, and whether those
// objects are all active. Any placement change in the chain changes the stamp.
struct Chain {
    uint64_t stamp = 0;
    bool active = true;
    bool reachedStop = true;
};

inline Chain walk(const Transform* t, const Transform* stop) {
    Chain c;
    for (; t; t = t->parent()) {
        if (t == stop) return c;
        c.active = c.active && t->gameObject().activeSelf();
        c.stamp = link(c.stamp, t);
    }
    c.reachedStop = stop == nullptr;
    return c;
}

// The same up to the root, folded from the root down, so that the part above a transform is
// its parent's lineage.
struct Lineage {
    uint64_t stamp = 0;
    bool active = true;
};

inline Lineage below(const Lineage& up, const Transform* t) {
    return {link(up.stamp, t), up.active && t->gameObject().activeSelf()};
}

inline Lineage lineageOf(const Transform* t) {
    return t ? below(lineageOf(t->parent()), t) : Lineage{};
}

// Lineages of parents, kept for one pass in which nothing is placed, activated or freed:
// thousands of drops and bodies share a few containers, which are then walked once.
class LineageMemo {
public:
    void newPass() { ++pass_; }
    Lineage of(const Transform* t) {
        if (!t) return {};
        Slot& s = slots_[(reinterpret_cast<uintptr_t>(t) >> 4) & (kSlots - 1)];
        if (s.pass == pass_ && s.t == t) return s.lineage;
        const Lineage l = below(of(t->parent()), t);
        s = {t, pass_, l};
        return l;
    }

private:
    static constexpr size_t kSlots = 256;
    struct Slot {
        const Transform* t = nullptr;
        uint64_t pass = 0;
        Lineage lineage;
    };
    Slot slots_[kSlots];
    uint64_t pass_ = 1;
};

// A body's chain, keeping the ancestors' part apart.
struct BodyChain {
    uint64_t stamp = 0;
    uint64_t above = 0;
    bool active = true;
};

inline BodyChain bodyChain(const Transform& t, const Lineage& up) {
    const Lineage l = below(up, &t);
    return {l.stamp, up.stamp, l.active};
}

inline BodyChain walkBody(const Transform& t) {
    return bodyChain(t, lineageOf(t.parent()));
}

inline bool nearlyEqual(const Affine& p, const Affine& q) {
    auto eq = [](float a, float b) { return std::fabs(a - b) <= 1e-5f * (1 + std::fabs(a)); };
    return eq(p.a, q.a) && eq(p.b, q.b) && eq(p.c, q.c) && eq(p.d, q.d) && eq(p.tx, q.tx) && eq(p.ty, q.ty);
}

inline Collider2D* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

inline b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            break;
    }
    return b2_staticBody;
}

// Maps a collider's outline into body space and collects Box2D shapes.
class FixtureSink : public ShapeSink {
public:
    explicit FixtureSink(const Affine& frame) : f_(frame) {
        scale_ = {std::hypot(f_.a, f_.b), std::hypot(f_.c, f_.d)};
        angle_ = std::atan2(f_.b, f_.a);
    }
    Vec2 scale() const override { return scale_; }

    void circle(Vec2 center, float radius) override {
        if (!(radius > b2_linearSlop)) return;
        b2CircleShape s;
        s.m_p = toB2(map(center));
        s.m_radius = radius;
        circles.push_back(s);
    }
    void outline(Vec2 center, const Vec2* points, int count) override {
        Vec2 c = map(center);
        std::vector<Vec2> pts;
        for (int i = 0; i < count; ++i) pts.push_back(c + rotate(points[i], angle_ * kRadToDeg));
        addConvex(std::move(pts));
    }
    void polygon(const Vec2* points, int count) override {
        std::vector<Vec2> pts;
        for (int i = 0; i < count; ++i) pts.push_back(map(points[i]));
        addConvex(std::move(pts));
    }

    std::vector<b2CircleShape> circles;
    std::vector<b2PolygonShape> polygons;

private:
    Vec2 map(Vec2 p) const { return f_.apply(Vec3(p)).xy(); }

    void addConvex(std::vector<Vec2> pts) {
        // Box2D silently swaps a degenerate polygon for a unit box; reject those here.
        std::vector<Vec2> hull = geom::convexHull(std::move(pts), b2_linearSlop);
        if (hull.size() < 3 || geom::signedArea2(hull) < 1e-5f) return;
        // More corners than a Box2D polygon holds: fan out from the first.
        for (size_t start = 1; start + 1 < hull.size(); start += b2_maxPolygonVertices - 2) {
            b2Vec2 v[b2_maxPolygonVertices];
            int n = 0;
            v[n++] = toB2(hull[0]);
            for (size_t i = start; i < hull.size() && n < b2_maxPolygonVertices; ++i) v[n++] = toB2(hull[i]);
            b2PolygonShape s;
            s.Set(v, n);
            polygons.push_back(s);
        }
    }

    Affine f_;
    Vec2 scale_;
    float angle_;
};

struct PairKey {
    const Collider2D* lo;
    const Collider2D* hi;
    static PairKey of(const Collider2D* a, const Collider2D* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }
    bool operator==(const PairKey&) const = default;
};

struct PairKeyHash {
    size_t operator()(const PairKey& k) const {
        uint64_t h = reinterpret_cast<uintptr_t>(k.lo) * 0x9e3779b97f4a7c15ull;
        return static_cast<size_t>(h ^ (reinterpret_cast<uintptr_t>(k.hi) + (h >> 29)));
    }
};

// Things resting under a parent: when the parent's lineage changes (it or an ancestor moved,
// or was activated or deactivated), they all wake. T has restParent_ and groupPlace_.
template <class T>
class RestGroups {
public:
    void join(T* t, const Transform* parent, LineageMemo& memo) {
        Group& g = groups_[parent];
        if (g.members.empty()) g.lineage = memo.of(parent);
        t->restParent_ = parent;
        t->groupPlace_ = static_cast<uint32_t>(g.members.size());
        g.members.push_back(t);
    }
    void leave(T* t) {
        auto it = groups_.find(t->restParent_);
        std::vector<T*>& members = it->second.members;
        members[t->groupPlace_] = members.back();
        members[t->groupPlace_]->groupPlace_ = t->groupPlace_;
        members.pop_back();
        if (members.empty()) groups_.erase(it);
    }
    // wake(t) for each member of a group whose parent changed; the group is gone by then.
    template <class Wake>
    void wakeMoved(LineageMemo& memo, Wake&& wake) {
        for (auto it = groups_.begin(); it != groups_.end();) {
            const Lineage now = memo.of(it->first);
            if (now.stamp == it->second.lineage.stamp && now.active == it->second.lineage.active) {
                ++it;
                continue;
            }
            std::vector<T*> members = std::move(it->second.members);
            it = groups_.erase(it);
            for (T* t : members) wake(t);
        }
    }

private:
    struct Group {
        Lineage lineage;
        std::vector<T*> members;
    };
    std::unordered_map<const Transform*, Group> groups_;
};

struct PhysicsSystem::Impl : b2ContactListener, b2ContactFilter {
    // Two colliders in contact through one or more fixture pairs, sides in Box2D's order.
    struct Pair {
        Collider2D* a;
        Collider2D* b;
        int touching;
        uint32_t serial;
    };
    enum class Kind { TriggerEnter, TriggerStay, CollisionStay };
    struct Event {
        Kind kind;
        ColliderRef a, b;
        uint32_t serial;
        bool grid;  // a trigger pair of the grid rather than a Box2D contact
    };
    // A trigger's shapes in its body's space.
    struct SensorShapes {
        std::vector<b2CircleShape> circles;
        std::vector<b2PolygonShape> polygons;
    };

    Impl() : world(b2Vec2(0, 0)) {
        world.SetAllowSleeping(false);  // a resting body must still see what moves onto it
        world.SetContactListener(this);
        world.SetContactFilter(this);
        b2BodyDef def;
        ground = world.CreateBody(&def);
    }

    b2World world;
    // Bodies at rest wait here: Box2D walks every body of its world several times a step.
    b2World park{b2Vec2(0, 0)};
    b2Body* ground;
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    // Side by side with colliders: whether each rests, out of the step's passes until it
    // changes. Read instead of the colliders themselves, which lie all over memory.
    std::vector<uint8_t> rests;
    // Triggers lying still, and bodies at rest, by parent.
    RestGroups<Collider2D> lyingUnder;
    RestGroups<Rigidbody2D> restingUnder;
    std::vector<uint8_t> bodyRests;  // side by side with bodies: whether each rests
    std::vector<Rigidbody2D*> driven;
    std::vector<Rigidbody2D*> freeBodies;  // moved by the physics itself, not by Box2D

    // World frame of the last parent seen: bodies usually share a container. Valid within
    // one pass only (objects may be freed between steps).
    struct ParentFrame {
        const Transform* parent = nullptr;
        uint64_t stamp = 0;
        Affine toWorld, toLocal;
        float rotation = 0;
        Vec3 scale{1, 1, 1};
    } parentFrame_;

    LineageMemo lineages;

    std::vector<Pair> pairs;  // Box2D's contacts: solid pairs
    std::unordered_map<PairKey, uint32_t, PairKeyHash> index;
    std::vector<PairKey> held;

    // Triggers: their shapes, this step's participants and the overlaps of the last two steps.
    std::vector<SensorShapes> sensorStore{1};  // slot 0 unused
    std::vector<uint32_t> freeSensors;
    std::vector<Collider2D*> liveSensors, liveSolids;
    SensorGrid grid;
    std::vector<SensorGrid::Hit> overlapsNow, overlapsBefore;
    std::vector<uint8_t> overlapBegan;
    // Per collider slot (Collider2D::tableSlot_): who holds it under which generation, the
    // matching at which it last stood as at the one before (a pair of two such colliders
    // overlaps as it did then) and whether it lies in the grid. A slot is taken by the next
    // collider made once its own is gone, so the tables follow the live colliders, not those
    // ever made; the serial stays the order of pairs.
    struct Slot {
        Collider2D* collider = nullptr;
        uint32_t generation = 0;
        bool lying = false;
        uint64_t stillAt = 0;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    uint64_t matchRound = 1;
    uint32_t nextColliderId = 1;
    std::vector<Event> events;
    uint32_t nextSerial = 1;
    // The crowd: its colliders this step, and per body what the pass did to its velocity.
    uint16_t crowdLayers = 0;
    // Members; other round colliders and fixed walls the crowd may meet.
    std::vector<Collider2D*> liveCrowd, liveRound, liveWalls;
    CrowdPass crowd;
    struct CrowdMember {
        Rigidbody2D* rb;
        Vec2 expected;     // velocity after the step if nothing else touches it, push included
        Vec2 push;         // the part of it that is the pass's push
        bool resting;      // left out of Box2D's step: moved by the physics
        b2Vec2 velocity;   // its velocity for the step when resting
        uint32_t circles;  // its circles in the pass
        float reach;       // how far they reach from its origin
    };
    std::vector<CrowdMember> crowdMembers;
    // Boxes of what the crowd can meet in Box2D, grown by their travel in the step.
    std::vector<b2AABB> obstacles;
    uint64_t stepNo = 0;
    bool holding = false;  // rebuilding fixtures: a pair losing its last contact waits
    bool dispatching = false;
    uint32_t endedWhileDispatching = 0;

    // ---- contact bookkeeping (ContactDispatch.cpp) -------------------------------------------------------------

    // Two members of the crowd are the crowd pass's, never Box2D's.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (colliderOf(a)->crowd_ && colliderOf(b)->crowd_) return false;
        return b2ContactFilter::ShouldCollide(a, b);
    }

    void BeginContact(b2Contact* contact) override;

    void EndContact(b2Contact* contact) override;

    void removePair(std::unordered_map<PairKey, uint32_t, PairKeyHash>::iterator it);

    void dropHeld() {
        for (const PairKey& key : held) {
            auto it = index.find(key);
            if (it != index.end() && pairs[it->second].touching == 0) removePair(it);
        }
        held.clear();
    }

    // ---- registration (BodySync.cpp) --------------------------------------------------------------------

    // A list of bodies or colliders, with its resting flags side by side.
    template <class T>
    static void enlist(std::vector<T*>& list, std::vector<uint8_t>& rest, T* item) {
        item->slot_ = list.size();
        list.push_back(item);
        rest.push_back(0);
    }
    template <class T>
    static void unlist(std::vector<T*>& list, std::vector<uint8_t>& rest, T* item) {
        size_t i = item->slot_;
        if (i >= list.size() || list[i] != item) return;
        list[i] = list.back();
        rest[i] = rest.back();
        list[i]->slot_ = i;
        list.pop_back();
        rest.pop_back();
    }

    b2Body* bodyOf(const Collider2D* c) const { return c->rb_ ? c->rb_->body_ : ground; }

    void releaseSensor(Collider2D* c);

    void destroyFixtures(Collider2D* c, bool hold);

    void attach(Collider2D* c, Rigidbody2D* rb);

    static Rigidbody2D* nearestBody(const Collider2D* c) {
        Rigidbody2D* rb = c->gameObject().getComponentInParent<Rigidbody2D>();
        return rb && rb->body_ ? rb : nullptr;
    }

    void addBody(Rigidbody2D* rb);

    void removeBody(Rigidbody2D* rb);

    void addCollider(Collider2D* c);

    void removeCollider(Collider2D* c);

    ColliderRef refOf(const Collider2D* c) const { return {c->tableSlot_, slots[c->tableSlot_].generation}; }
    // The collider a reference names, or null once it is gone.
    Collider2D* colliderAt(ColliderRef r) const {
        const Slot& s = slots[r.slot];
        return s.generation == r.generation ? s.collider : nullptr;
    }

    // ---- resting colliders and bodies (BodySync.cpp) ---------------------------------------------------------------

    bool lyingNow(ColliderRef r) const {
        const Slot& s = slots[r.slot];
        return s.generation == r.generation && s.lying;
    }

    // Whether c meets others as at its last matching, where it stands apart: the one comparison
    // of everything else that decides its overlaps, for both ways a pair is kept untested
    // (standing still, markStill; lying, canLie). A new property that changes overlaps goes here.
    static bool meetsAsMarked(const Collider2D* c, const b2Body* body, bool dynamic) {
        return c->gridBody_ == body && c->gridCategory_ == c->category_ && c->gridMask_ == c->mask_ &&
               c->gridTrigger_ == c->trigger_ && c->gridDynamic_ == dynamic;
    }

    // A trigger with no body, of one shape, that stood still at the last matching as at the one
    // before, in the same layers.
    bool canLie(const Collider2D* c) const {
        return !c->rb_ && c->sensor_ && c->gridShape_ && c->gridRound_ == matchRound &&
               slots[c->tableSlot_].stillAt == matchRound && c->trigger_ && meetsAsMarked(c, ground, false);
    }

    // A disabled collider with nothing built leaves the step until it is enabled.
    void switchOff(Collider2D* c) {
        rests[c->slot_] = 1;
        c->rest_ = Collider2D::kOff;
        c->setWatching(true);
    }

    // A trigger with no body that stood still at the last matching and has not changed since
    // lies in the grid as it stood, until it or its parent changes.
    void layDown(Collider2D* c);

    // Back into the step's passes. Its pairs are found again at the next matching.
    void wake(Collider2D* c, bool leaveGroup = true);

    // The one place a body's mode changes (see Rigidbody2D::Mode); Box2D's enabled flag
    // follows it.
    using Mode = Rigidbody2D::Mode;
    static bool canChange(Mode from, Mode to);
    static void setMode(Rigidbody2D* rb, Mode to) {
        XH_ASSERT(canChange(rb->mode_, to));
        rb->mode_ = to;
        // Box2D's flag is only compared to spare a call into the library that would do nothing.
        if (const bool enabled = to == Mode::Solid; rb->body_->IsEnabled() != enabled) rb->body_->SetEnabled(enabled);
    }

    // A free body standing still, pushed by nothing, rests until it or its parent changes or
    // it is given a velocity, a force or something solid. Having no fixtures (its triggers are
    // the grid's), it waits in the spare world.
    void layToRest(Rigidbody2D* rb);

    // A body moves to another Box2D world as it stands. Only bodies without fixtures move
    // (one at rest has none: its triggers are the grid's).
    static void rehouse(Rigidbody2D* rb, b2World& to);

    void wake(Rigidbody2D* rb, bool leaveGroup = true);

    // ---- the step: bodies and fixtures (BodySync.cpp)
    // ------------------------------------------------------------------------

    static void markScale(Rigidbody2D* rb, Vec3 s) {
        if (s == rb->scale_) return;
        rb->scale_ = s;
        for (Collider2D* c : rb->colliders_) c->dirty_ = true;
    }

    const ParentFrame& frameOfParent(const Transform* parent, uint64_t stamp);

    // position(), rotation() and lossyScale() of a body's transform.
    struct Pose {
        Vec2 position;
        float angle;  // radians
        Vec3 scale;
    };
    Pose poseOf(const Transform& t, const BodyChain& chain);

    // Bodies follow active flags and code moves.
    void pushBodies();

    // Collider space to body space.
    static Affine frameOf(const Collider2D* c, bool onBody);

    void build(Collider2D* c, const Affine& frame);

    // A collider's chain up to its body, or up to the root when it has none.
    Chain chainOf(const Transform& t, const Rigidbody2D* rb) {
        if (rb) return walk(&t, &rb->transform());
        const Lineage l = below(lineages.of(t.parent()), &t);
        return {l.stamp, l.active, true};
    }

    // Fixtures follow enabled flags, shapes and scale.
    void syncColliders();

    // ---- triggers (TriggerMatch.cpp), then the crowd (CrowdStep.cpp)
    // ------------------------------------------------------------------------

    // Whether c stands as at the last matching; notes how it stands now.
    bool markStill(Collider2D* c, const b2Body* body);
    bool stillNow(ColliderRef r) const {
        const Slot& s = slots[r.slot];
        return s.generation == r.generation && s.stillAt == matchRound;
    }

    void addToGrid(Collider2D* c, const b2Shape& shape, const b2Body* body, bool still) {
        b2AABB box;
        shape.ComputeAABB(&box, body->GetTransform(), 0);
        addToGrid(c, shape, box, body, still);
    }
    void addToGrid(Collider2D* c, const b2Shape& shape, const b2AABB& box, const b2Body* body, bool still) {
        grid.add(entryOf(c, shape, box, body, still));
    }
    SensorGrid::Entry entryOf(const Collider2D* c, const b2Shape& shape, const b2AABB& box, const b2Body* body,
                              bool still) const;

    // Where the triggers stand before Box2D moves anything, as Box2D's own contact update
    // sees them, so a trigger touches in the same steps as a sensor would.
    void matchTriggers();

    // Code moves become velocity; forces act for this step.
    void drive();

    // The crowd pass, on the positions Box2D's integration is about to give the crowd: its push
    // becomes velocity for this step.
    void separateCrowd();

    // Round bodies outside the crowd that it meets (a hero among the enemies) stand in the
    // way of its pushes (Box2D's contacts move them), and so do fixed walls.
    void addOthers(uint16_t categories, uint16_t masks);

    static void putBackInTree(Rigidbody2D* rb) {
        if (rb->mode_ == Mode::OutOfTree) setMode(rb, Mode::Solid);
    }

    // What the crowd may meet in Box2D: solids outside it that its layers collide with. False
    // when there are too many to look through for every member.
    bool findObstacles(uint16_t categories, uint16_t masks);

    // Whether a member going from `from` to `to` in this step, its circles within `reach` of
    // its origin, stays clear of every obstacle's box.
    bool clearOfObstacles(Vec2 from, Vec2 to, float reach) const;

    // What a body touches in Box2D: nothing, only fixed things, or something that moves.
    enum class Touch { Nothing, Fixed, Moving };
    static Touch touching(const b2Body* b);

    // Box2D 2.4's step of a body alone (b2Island::Solve with nothing touching it), the one copy
    // of it here: the crowd pass predicts with it, and what Box2D does not see moves by it.
    // First the velocity, in Box2D's order: v' = (v + dt F / m) / (1 + dt c) (dynamic bodies) ...
    static b2Vec2 pushedAndDamped(const b2Body* b, b2Vec2 v, Vec2 force) {
        v += kDt * (1 / b->GetMass()) * toB2(force);
        v *= 1.0f / (1.0f + kDt * b->GetLinearDamping());
        return v;
    }
    // ... then the whole step: travel capped at b2_maxTranslation and turn at b2_maxRotation,
    // the body then moved by dt v', dt w'. False when it goes nowhere.
    static bool stepAlone(b2Body* b, b2Vec2 v, float w, Vec2 force);

    // Resting members move as Box2D moves a body alone (forces and damping, travel capped), unless
    // Box2D woke them in its step, having found them touching after all.
    void moveRestingMembers();

    // The push is taken back out of the velocities: a member keeps its own. What a wall or a
    // body outside the crowd took away is taken from the push first.
    void settleCrowd();

    // Bodies Box2D does not see move as it would move them alone: v' = (v + dt F / m) / (1 + dt c),
    // travel capped as Box2D caps it, then x' = x + dt v'.
    void moveFreeBodies() {
        for (Rigidbody2D* rb : freeBodies) {
            b2Body* b = rb->body_;
            if (rb->mode_ == Mode::Solid) continue;  // became solid in this step: Box2D moved it
            stepAlone(b, b->GetLinearVelocity(), b->GetAngularVelocity(), rb->stepForce_);
        }
    }

    void pullBodies();

    // ---- dispatch (ContactDispatch.cpp) ------------------------------------------------------------------------

    // Enabled, on an active object that is not being destroyed (the component's cached view).
    static bool live(const Collider2D* c) { return c->isActiveAndEnabled() && (!c->rb_ || c->rb_->simulated_); }

    static bool simulated(const Collider2D* c) { return !c->rb_ || c->rb_->simulated_; }

    // The pair still in contact (nothing ended it since the snapshot)...
    bool current(const Event& e, const Collider2D* a, const Collider2D* b) const;
    // ...and both sides still enabled, active and not being destroyed.
    bool valid(const Event& e, const Collider2D* a, const Collider2D* b) const {
        return current(e, a, b) && live(a) && live(b);
    }

    static void call(Component* comp, Kind kind, Collider2D& other);

    // To the components of self's object, then of its rigidbody's object. The pair is checked
    // before each object: once a callback disables a collider or deactivates / destroys an
    // object, the pair gets no further calls, except that the rest of one object's
    // components still hear the call in progress unless the contact itself has ended.
    void deliver(const Event& e, Collider2D* self, Collider2D* other);

    // A resting member's contacts with fixed things are not brought up to date in Box2D's step
    // (the crowd pass holds it off walls): they are not reported.
    bool resting(const Collider2D* c) const { return c->crowd_ && c->rb_->restStep_ == stepNo; }
    bool restsOnFixed(const Pair& p) const {
        return (resting(p.a) && bodyOf(p.b)->GetType() == b2_staticBody) ||
               (resting(p.b) && bodyOf(p.a)->GetType() == b2_staticBody);
    }

    void dispatch();

    // One fixed step: the units below in order.
    void step();
};

}  // namespace xh
