// The Box2D side of the physics: bodies, fixtures, the step and contact dispatch.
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

namespace {

constexpr float kDt = Time::kFixedDeltaTime;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kFriction = 0.4f;
// Box2D caps a body's travel at b2_maxTranslation per step; longer code moves are placements.
constexpr float kMaxDrivenMove = 0.9f * b2_maxTranslation;

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 fromB2(b2Vec2 v) {
    return {v.x, v.y};
}

uint64_t mix(uint64_t h, uint64_t x) {
    h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t link(uint64_t h, const Transform* t) {
    return mix(mix(h, t->version()), reinterpret_cast<uintptr_t>(t));
}

// Versions of a transform and its ancestors up to (not including) stop, and whether those
// objects are all active. Any placement change in the chain changes the stamp.
struct Chain {
    uint64_t stamp = 0;
    bool active = true;
    bool reachedStop = true;
};

Chain walk(const Transform* t, const Transform* stop) {
    Chain c;
    for (; t; t = t->parent()) {
        if (t == stop) return c;
        c.active = c.active && t->gameObject().activeSelf();
        c.stamp = link(c.stamp, t);
    }
    c.reachedStop = stop == nullptr;
    return c;
}

}  // namespace

// The same up to the root, folded from the root down, so that the part above a transform is
// its parent's lineage.
struct Lineage {
    uint64_t stamp = 0;
    bool active = true;
};

Lineage below(const Lineage& up, const Transform* t) {
    return {link(up.stamp, t), up.active && t->gameObject().activeSelf()};
}

Lineage lineageOf(const Transform* t) {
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

namespace {

// A body's chain, keeping the ancestors' part apart.
struct BodyChain {
    uint64_t stamp = 0;
    uint64_t above = 0;
    bool active = true;
};

BodyChain bodyChain(const Transform& t, const Lineage& up) {
    const Lineage l = below(up, &t);
    return {l.stamp, up.stamp, l.active};
}

BodyChain walkBody(const Transform& t) {
    return bodyChain(t, lineageOf(t.parent()));
}

bool nearlyEqual(const Affine& p, const Affine& q) {
    auto eq = [](float a, float b) { return std::fabs(a - b) <= 1e-5f * (1 + std::fabs(a)); };
    return eq(p.a, q.a) && eq(p.b, q.b) && eq(p.c, q.c) && eq(p.d, q.d) && eq(p.tx, q.tx) && eq(p.ty, q.ty);
}

Collider2D* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

b2BodyType toB2(BodyType t) {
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

}  // namespace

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

    // ---- contact bookkeeping -------------------------------------------------------------

    // Two members of the crowd are the crowd pass's, never Box2D's.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (colliderOf(a)->crowd_ && colliderOf(b)->crowd_) return false;
        return b2ContactFilter::ShouldCollide(a, b);
    }

    void BeginContact(b2Contact* contact) override {
        Collider2D* a = colliderOf(contact->GetFixtureA());
        Collider2D* b = colliderOf(contact->GetFixtureB());
        PairKey key = PairKey::of(a, b);
        auto it = index.find(key);
        if (it != index.end()) {
            ++pairs[it->second].touching;  // another fixture pair, or a rebuilt one resuming
            return;
        }
        uint32_t serial = nextSerial++;
        index.emplace(key, static_cast<uint32_t>(pairs.size()));
        pairs.push_back({a, b, 1, serial});
    }

    void EndContact(b2Contact* contact) override {
        PairKey key = PairKey::of(colliderOf(contact->GetFixtureA()), colliderOf(contact->GetFixtureB()));
        auto it = index.find(key);
        if (it == index.end()) return;
        if (--pairs[it->second].touching > 0) return;
        if (dispatching) ++endedWhileDispatching;
        if (holding)
            held.push_back(key);
        else
            removePair(it);
    }

    void removePair(std::unordered_map<PairKey, uint32_t, PairKeyHash>::iterator it) {
        uint32_t i = it->second;
        index.erase(it);
        if (i + 1 != pairs.size()) {
            pairs[i] = pairs.back();
            index[PairKey::of(pairs[i].a, pairs[i].b)] = i;
        }
        pairs.pop_back();
    }

    void dropHeld() {
        for (const PairKey& key : held) {
            auto it = index.find(key);
            if (it != index.end() && pairs[it->second].touching == 0) removePair(it);
        }
        held.clear();
    }

    // ---- registration --------------------------------------------------------------------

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

    void releaseSensor(Collider2D* c) {
        if (!c->sensor_) return;
        SensorShapes& s = sensorStore[c->sensor_];
        s.circles.clear();
        s.polygons.clear();
        freeSensors.push_back(c->sensor_);
        c->sensor_ = 0;
    }

    void destroyFixtures(Collider2D* c, bool hold) {
        c->gridRound_ = 0;
        releaseSensor(c);
        if (!c->fixtures_.empty()) {
            if (c->rb_) putBackInTree(c->rb_);  // out of the crowd: Box2D moves it in this step
            b2Body* body = bodyOf(c);
            holding = hold;
            for (b2Fixture* f : c->fixtures_) body->DestroyFixture(f);
            holding = false;
            if (c->rb_) {
                wake(c->rb_);  // free from now on: it may rest again
                c->rb_->solidFixtures_ -= static_cast<uint32_t>(c->fixtures_.size());
            }
            c->fixtures_.clear();
            if (c->rb_) c->rb_->applyMass();
        }
        c->crowd_ = c->round_ = false;
        c->built_ = false;
    }

    void attach(Collider2D* c, Rigidbody2D* rb) {
        if (c->rb_ == rb) return;
        wake(c);
        destroyFixtures(c, false);
        if (c->rb_) {
            auto& list = c->rb_->colliders_;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
        }
        c->rb_ = rb;
        if (rb) rb->colliders_.push_back(c);
        c->dirty_ = true;
    }

    static Rigidbody2D* nearestBody(const Collider2D* c) {
        Rigidbody2D* rb = c->gameObject().getComponentInParent<Rigidbody2D>();
        return rb && rb->body_ ? rb : nullptr;
    }

    void addBody(Rigidbody2D* rb) {
        b2BodyDef def;
        def.type = toB2(rb->type_);
        Transform& t = rb->transform();
        def.position = toB2(t.position().xy());
        def.angle = t.rotation() * kDegToRad;
        def.fixedRotation = rb->freezeRotation_;
        def.linearDamping = rb->linearDamping_;
        def.enabled = false;  // placed and enabled by the first step
        def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
        rb->body_ = world.CreateBody(&def);
        rb->applyMass();
        enlist(bodies, bodyRests, rb);
        // Colliders already on this object or below now belong to it.
        std::vector<Collider2D*> below;
        rb->gameObject().getComponentsInChildren(below);
        for (Collider2D* c : below)
            if (c->system_ && nearestBody(c) == rb) attach(c, rb);
    }

    void removeBody(Rigidbody2D* rb) {
        wake(rb);
        // Box2D frees the fixtures with the body; its contacts end without callbacks.
        for (Collider2D* c : rb->colliders_) {
            c->fixtures_.clear();
            c->crowd_ = c->round_ = false;
            releaseSensor(c);
            c->built_ = false;
            c->dirty_ = true;
            c->rb_ = nullptr;
        }
        std::vector<Collider2D*> orphans;
        orphans.swap(rb->colliders_);
        world.DestroyBody(rb->body_);
        rb->body_ = nullptr;
        unlist(bodies, bodyRests, rb);
        for (Collider2D* c : orphans)
            if (!c->gameObject().isDestroying()) attach(c, nearestBody(c));
    }

    void addCollider(Collider2D* c) {
        c->id_ = nextColliderId++;
        if (freeSlots.empty()) {
            c->tableSlot_ = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        } else {
            c->tableSlot_ = freeSlots.back();
            freeSlots.pop_back();
        }
        Slot& slot = slots[c->tableSlot_];
        XH_ASSERT(!slot.collider && !slot.lying);
        slot.collider = c;
        slot.stillAt = 0;
        enlist(colliders, rests, c);
        attach(c, nearestBody(c));
    }

    void removeCollider(Collider2D* c) {
        wake(c);
        attach(c, nullptr);
        destroyFixtures(c, false);
        unlist(colliders, rests, c);
        Slot& slot = slots[c->tableSlot_];
        XH_ASSERT(slot.collider == c && !slot.lying);
        slot.collider = nullptr;
        ++slot.generation;  // what still names it finds nobody
        freeSlots.push_back(c->tableSlot_);
    }

    ColliderRef refOf(const Collider2D* c) const { return {c->tableSlot_, slots[c->tableSlot_].generation}; }
    // The collider a reference names, or null once it is gone.
    Collider2D* colliderAt(ColliderRef r) const {
        const Slot& s = slots[r.slot];
        return s.generation == r.generation ? s.collider : nullptr;
    }

    // ---- resting colliders ---------------------------------------------------------------

    bool lyingNow(ColliderRef r) const {
        const Slot& s = slots[r.slot];
        return s.generation == r.generation && s.lying;
    }

    // A trigger with no body, of one shape, that stood still at the last matching as at the one
    // before, in the same layers.
    bool canLie(const Collider2D* c) const {
        return !c->rb_ && c->sensor_ && c->gridShape_ && c->gridRound_ == matchRound &&
               slots[c->tableSlot_].stillAt == matchRound && c->gridBody_ == ground &&
               c->gridCategory_ == c->category_ && c->gridMask_ == c->mask_ && c->gridTrigger_ && !c->gridDynamic_;
    }

    // A disabled collider with nothing built leaves the step until it is enabled.
    void switchOff(Collider2D* c) {
        rests[c->slot_] = 1;
        c->rest_ = Collider2D::kOff;
        c->setWatching(true);
    }

    // A trigger with no body that stood still at the last matching and has not changed since
    // lies in the grid as it stood, until it or its parent changes.
    void layDown(Collider2D* c) {
        rests[c->slot_] = 1;
        c->rest_ = Collider2D::kLying;
        c->setWatching(true);
        c->restPlace_ = grid.rest(entryOf(c, *c->gridShape_, c->gridBox_, ground, /*still=*/true));
        slots[c->tableSlot_].lying = true;
        lyingUnder.join(c, c->transform().parent(), lineages);
    }

    // Back into the step's passes. Its pairs are found again at the next matching.
    void wake(Collider2D* c, bool leaveGroup = true) {
        if (c->rest_ == Collider2D::kAwake) return;
        if (c->rest_ == Collider2D::kLying) {
            if (const uint32_t moved = grid.unrest(c->restPlace_); moved != SensorGrid::kNoSlot)
                slots[moved].collider->restPlace_ = c->restPlace_;
            slots[c->tableSlot_].lying = false;
            if (leaveGroup) lyingUnder.leave(c);
            c->gridRound_ = 0;
        }
        c->rest_ = Collider2D::kAwake;
        c->setWatching(false);
        rests[c->slot_] = 0;
    }

    // The one place a body's mode changes (see Rigidbody2D::Mode); Box2D's enabled flag
    // follows it.
    using Mode = Rigidbody2D::Mode;
    static bool canChange(Mode from, Mode to) {
        switch (from) {
            case Mode::Off:
                return to == Mode::Off || to == Mode::Solid || to == Mode::Free;
            case Mode::Solid:
                return to != Mode::Resting;
            case Mode::OutOfTree:
                return to == Mode::OutOfTree || to == Mode::Solid || to == Mode::Off;
            case Mode::Free:
                return to != Mode::OutOfTree;
            case Mode::Resting:
                return to == Mode::Free;
        }
        return false;
    }
    static void setMode(Rigidbody2D* rb, Mode to) {
        XH_ASSERT(canChange(rb->mode_, to));
        rb->mode_ = to;
        rb->body_->SetEnabled(to == Mode::Solid);
    }

    // A free body standing still, pushed by nothing, rests until it or its parent changes or
    // it is given a velocity, a force or something solid. Having no fixtures (its triggers are
    // the grid's), it waits in the spare world.
    void layToRest(Rigidbody2D* rb) {
        XH_ASSERT(rb->solidFixtures_ == 0 && !rb->body_->GetFixtureList());
        setMode(rb, Mode::Resting);
        bodyRests[rb->slot_] = 1;
        rb->setWatching(true);
        restingUnder.join(rb, rb->transform().parent(), lineages);
        rehouse(rb, park);
    }

    // A body moves to another Box2D world as it stands. Only bodies without fixtures move
    // (one at rest has none: its triggers are the grid's).
    static void rehouse(Rigidbody2D* rb, b2World& to) {
        b2Body* from = rb->body_;
        b2BodyDef def;
        def.type = from->GetType();
        def.position = from->GetPosition();
        def.angle = from->GetAngle();
        def.linearVelocity = from->GetLinearVelocity();
        def.angularVelocity = from->GetAngularVelocity();
        def.linearDamping = from->GetLinearDamping();
        def.angularDamping = from->GetAngularDamping();
        def.allowSleep = from->IsSleepingAllowed();
        def.awake = from->IsAwake();
        def.fixedRotation = from->IsFixedRotation();
        def.bullet = from->IsBullet();
        def.enabled = from->IsEnabled();
        def.userData = from->GetUserData();
        def.gravityScale = from->GetGravityScale();
        b2MassData mass;
        from->GetMassData(&mass);
        b2Body* body = to.CreateBody(&def);
        body->SetMassData(&mass);
        from->GetWorld()->DestroyBody(from);
        rb->body_ = body;
    }

    void wake(Rigidbody2D* rb, bool leaveGroup = true) {
        if (rb->mode_ != Mode::Resting) return;
        rb->setWatching(false);
        bodyRests[rb->slot_] = 0;
        if (leaveGroup) restingUnder.leave(rb);
        rehouse(rb, world);
        setMode(rb, Mode::Free);
    }

    // ---- the step ------------------------------------------------------------------------

    static void markScale(Rigidbody2D* rb, Vec3 s) {
        if (s == rb->scale_) return;
        rb->scale_ = s;
        for (Collider2D* c : rb->colliders_) c->dirty_ = true;
    }

    const ParentFrame& frameOfParent(const Transform* parent, uint64_t stamp) {
        ParentFrame& f = parentFrame_;
        if (parent != f.parent || stamp != f.stamp) {
            f.parent = parent;
            f.stamp = stamp;
            f.toWorld = parent->localToWorld();
            f.toLocal = f.toWorld.inverse();
            f.rotation = parent->rotation();
            f.scale = parent->lossyScale();
        }
        return f;
    }

    // position(), rotation() and lossyScale() of a body's transform.
    struct Pose {
        Vec2 position;
        float angle;  // radians
        Vec3 scale;
    };
    Pose poseOf(const Transform& t, const BodyChain& chain) {
        Vec3 lp = t.localPosition(), ls = t.localScale();
        if (!t.parent()) return {lp.xy(), t.localRotation() * kDegToRad, ls};
        const ParentFrame& f = frameOfParent(t.parent(), chain.above);
        return {f.toWorld.apply(lp).xy(),
                (f.rotation + t.localRotation()) * kDegToRad,
                {ls.x * f.scale.x, ls.y * f.scale.y, ls.z * f.scale.z}};
    }

    // Bodies follow active flags and code moves.
    void pushBodies() {
        driven.clear();
        freeBodies.clear();
        parentFrame_.parent = nullptr;
        lineages.newPass();
        restingUnder.wakeMoved(lineages, [this](Rigidbody2D* rb) { wake(rb, /*leaveGroup=*/false); });
        for (size_t i = 0; i < bodies.size(); ++i) {
            if (bodyRests[i]) continue;
            Rigidbody2D* rb = bodies[i];
            b2Body* b = rb->body_;
            Transform& t = rb->transform();
            BodyChain chain = bodyChain(t, lineages.of(t.parent()));
            if (!chain.active || !rb->simulated_ || rb->gameObject().isDestroying()) {
                setMode(rb, Mode::Off);
                rb->pendingForce_ = {};
                continue;
            }
            // A moving body with nothing solid is only moved: the physics does that itself, and
            // Box2D never sees it (no island of its own, no clock reads for it).
            const bool free = b->GetType() != b2_staticBody && rb->solidFixtures_ == 0;
            const bool live = rb->mode_ != Mode::Off;
            const bool placed = live && chain.stamp == rb->chainStamp_;  // where it was left
            if (!live) {
                // First placement or back from inactive: put it where the transform is.
                Pose pose = poseOf(t, chain);
                markScale(rb, pose.scale);
                b->SetTransform(toB2(pose.position), pose.angle);
            } else if (chain.stamp != rb->chainStamp_) {
                Pose pose = poseOf(t, chain);
                markScale(rb, pose.scale);
                Vec2 target = pose.position;
                float angle = pose.angle;
                b2Vec2 at = b->GetPosition();
                Vec2 delta = target - fromB2(at);
                bool turned = std::fabs(angle - b->GetAngle()) > 1e-5f;
                bool moved = delta.x != 0 || delta.y != 0;
                if (b->GetType() == b2_dynamicBody && !free && delta.sqrLength() < kMaxDrivenMove * kMaxDrivenMove) {
                    if (turned) b->SetTransform(at, angle);
                    rb->moveDelta_ = delta;
                } else if (moved || turned) {
                    b->SetTransform(toB2(target), angle);
                    b->SetAwake(true);
                }
            }
            if (free)
                setMode(rb, Mode::Free);
            else if (rb->mode_ != Mode::OutOfTree)  // the crowd pass decides that
                setMode(rb, Mode::Solid);
            if (free) freeBodies.push_back(rb);
            rb->chainStamp_ = chain.stamp;
            rb->lastPos_ = fromB2(b->GetPosition());
            rb->lastAngle_ = b->GetAngle();
            bool force = rb->pendingForce_.x != 0 || rb->pendingForce_.y != 0;
            bool move = rb->moveDelta_.x != 0 || rb->moveDelta_.y != 0;
            if (force || move) driven.push_back(rb);
            // This step moves it nowhere; from the next one it rests.
            const b2Vec2 v = b->GetLinearVelocity();
            if (free && placed && !force && !move && v.x == 0 && v.y == 0 && b->GetAngularVelocity() == 0)
                layToRest(rb);
        }
    }

    // Collider space to body space.
    static Affine frameOf(const Collider2D* c, bool onBody) {
        if (onBody) {
            Vec3 s = c->transform().lossyScale();
            Affine f;
            f.a = s.x;
            f.d = s.y;
            return f;
        }
        Affine w = c->transform().localToWorld();
        if (!c->rb_) return w;
        const Transform& bt = c->rb_->transform();
        Vec2 p = bt.position().xy();
        float r = bt.rotation() * kDegToRad;
        Affine pose;
        pose.a = std::cos(r);
        pose.b = std::sin(r);
        pose.c = -pose.b;
        pose.d = pose.a;
        pose.tx = p.x;
        pose.ty = p.y;
        return pose.inverse() * w;
    }

    void build(Collider2D* c, const Affine& frame) {
        if (c->rb_) wake(c->rb_);  // back in the world before it may get fixtures
        destroyFixtures(c, /*hold=*/c->built_);
        FixtureSink sink(frame);
        c->describe(sink);
        if (c->trigger_) {
            // Matched by the grid: no fixture, no place in Box2D's tree, no share of the mass.
            uint32_t slot;
            if (freeSensors.empty()) {
                slot = static_cast<uint32_t>(sensorStore.size());
                sensorStore.emplace_back();
            } else {
                slot = freeSensors.back();
                freeSensors.pop_back();
            }
            sensorStore[slot].circles = std::move(sink.circles);
            sensorStore[slot].polygons = std::move(sink.polygons);
            c->sensor_ = slot;
            c->built_ = true;
            c->frame_ = frame;
            return;
        }
        b2Body* body = bodyOf(c);
        c->round_ = sink.circles.size() == 1 && sink.polygons.empty();
        c->crowd_ = c->round_ && (c->category_ & crowdLayers) && c->rb_ && c->rb_->type_ == BodyType::Dynamic;
        if (c->round_) {
            c->roundCenter_ = fromB2(sink.circles[0].m_p);
            c->roundRadius_ = sink.circles[0].m_radius;
        }
        b2FixtureDef def;
        def.density = 1;
        def.friction = kFriction;
        def.isSensor = c->trigger_;
        def.filter.categoryBits = c->category_;
        def.filter.maskBits = c->mask_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(c);
        for (const b2CircleShape& s : sink.circles) {
            def.shape = &s;
            c->fixtures_.push_back(body->CreateFixture(&def));
        }
        for (const b2PolygonShape& s : sink.polygons) {
            def.shape = &s;
            c->fixtures_.push_back(body->CreateFixture(&def));
        }
        c->built_ = true;
        c->frame_ = frame;
        if (Rigidbody2D* rb = c->rb_) {
            rb->applyMass();
            rb->solidFixtures_ += static_cast<uint32_t>(c->fixtures_.size());
            // Solid now: Box2D moves it from this step on.
            if (!c->fixtures_.empty() && (rb->mode_ == Mode::Free || rb->mode_ == Mode::OutOfTree))
                setMode(rb, Mode::Solid);
        }
    }

    // A collider's chain up to its body, or up to the root when it has none.
    Chain chainOf(const Transform& t, const Rigidbody2D* rb) {
        if (rb) return walk(&t, &rb->transform());
        const Lineage l = below(lineages.of(t.parent()), &t);
        return {l.stamp, l.active, true};
    }

    // Fixtures follow enabled flags, shapes and scale.
    void syncColliders() {
        liveSensors.clear();
        liveSolids.clear();
        liveCrowd.clear();
        liveRound.clear();
        liveWalls.clear();
        lineages.newPass();
        lyingUnder.wakeMoved(lineages, [this](Collider2D* c) { wake(c, /*leaveGroup=*/false); });
        for (size_t i = 0; i < colliders.size(); ++i) {
            if (rests[i]) continue;
            Collider2D* c = colliders[i];
            // Disabled with nothing built: where it belongs is worked out once it is enabled.
            if (!c->enabled() && !c->built_) {
                switchOff(c);
                continue;
            }
            GameObject& go = c->gameObject();
            bool onBody = c->rb_ && &c->rb_->gameObject() == &go;
            Chain chain;
            if (!onBody) {
                chain = chainOf(c->transform(), c->rb_);
                if (!chain.reachedStop || chain.stamp != c->chainStamp_) {
                    // Moved or reparented: it may belong to another body now.
                    Rigidbody2D* rb = nearestBody(c);
                    if (rb != c->rb_) {
                        attach(c, rb);
                        onBody = rb && &rb->gameObject() == &go;
                        chain = onBody ? Chain{} : chainOf(c->transform(), rb);
                    }
                }
            }
            if (!c->enabled() || go.isDestroying() || !chain.active) {
                if (c->built_) destroyFixtures(c, false);
                c->chainStamp_ = chain.stamp;
                continue;
            }
            bool changed = false;
            if (!c->built_ || c->dirty_ || chain.stamp != c->chainStamp_) {
                changed = true;
                c->chainStamp_ = chain.stamp;
                Affine frame = frameOf(c, onBody);
                if (!c->built_ || c->dirty_ || !nearlyEqual(frame, c->frame_)) build(c, frame);
                c->dirty_ = false;
            }
            if (c->rb_ && c->rb_->mode_ == Mode::Off) continue;
            if (!changed && canLie(c)) {
                layDown(c);
                continue;
            }
            if (c->sensor_)
                liveSensors.push_back(c);
            else if (!c->fixtures_.empty())
                liveSolids.push_back(c);
            if (c->crowd_)
                liveCrowd.push_back(c);
            else if (c->round_ && crowdLayers)
                liveRound.push_back(c);
            else if (crowdLayers && !c->trigger_ && bodyOf(c)->GetType() == b2_staticBody)
                liveWalls.push_back(c);
        }
    }

    // ---- triggers ------------------------------------------------------------------------

    // Whether c stands as at the last matching; notes how it stands now.
    bool markStill(Collider2D* c, const b2Body* body) {
        const b2Transform& xf = body->GetTransform();
        const bool dynamic = body->GetType() == b2_dynamicBody;
        float* pose = c->gridPose_;
        const bool still = c->gridRound_ + 1 == matchRound && c->gridBody_ == body && pose[0] == xf.p.x &&
                           pose[1] == xf.p.y && pose[2] == xf.q.s && pose[3] == xf.q.c &&
                           c->gridCategory_ == c->category_ && c->gridMask_ == c->mask_ &&
                           c->gridTrigger_ == c->trigger_ && c->gridDynamic_ == dynamic;
        c->gridRound_ = matchRound;
        if (!still) {
            pose[0] = xf.p.x, pose[1] = xf.p.y, pose[2] = xf.q.s, pose[3] = xf.q.c;
            c->gridBody_ = body;
            c->gridCategory_ = c->category_, c->gridMask_ = c->mask_;
            c->gridTrigger_ = c->trigger_, c->gridDynamic_ = dynamic;
            return false;
        }
        slots[c->tableSlot_].stillAt = matchRound;
        return true;
    }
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
                              bool still) const {
        SensorGrid::Entry e;
        e.xf = body->GetTransform();
        e.box = box;
        e.shape = &shape;
        e.body = body;
        e.collider = refOf(c);
        e.id = c->id_;
        e.category = c->category_;
        e.mask = c->mask_;
        e.trigger = c->trigger_;
        e.dynamic = body->GetType() == b2_dynamicBody;
        e.still = still;
        return e;
    }

    // Where the triggers stand before Box2D moves anything, as Box2D's own contact update
    // sees them, so a trigger touches in the same steps as a sensor would.
    void matchTriggers() {
        grid.clear();
        ++matchRound;
        // Categories the triggers touch, and their own.
        uint16_t wantedBy = grid.restingMasks(), wanting = grid.restingCategories();
        for (Collider2D* c : liveSensors) {
            const b2Body* body = bodyOf(c);
            const bool still = markStill(c, body);
            wantedBy |= c->mask_;
            wanting |= c->category_;
            if (still && c->gridShape_) {
                // Placed as at the last matching: the same box, and its shapes stay unread.
                addToGrid(c, *c->gridShape_, c->gridBox_, body, true);
                continue;
            }
            const SensorShapes& s = sensorStore[c->sensor_];
            for (const b2CircleShape& shape : s.circles) addToGrid(c, shape, body, still);
            for (const b2PolygonShape& shape : s.polygons) addToGrid(c, shape, body, still);
            const bool single = s.circles.size() + s.polygons.size() == 1;
            c->gridShape_ = single ? grid.last().shape : nullptr;
            if (single) c->gridBox_ = grid.last().box;
        }
        if (grid.size() > 0 || grid.restingSize() > 0)
            for (Collider2D* c : liveSolids) {
                if (!(c->category_ & wantedBy) || !(c->mask_ & wanting)) continue;
                const bool still = markStill(c, bodyOf(c));
                for (b2Fixture* f : c->fixtures_) addToGrid(c, *f->GetShape(), f->GetBody(), still);
            }
        overlapsBefore.swap(overlapsNow);
        overlapsNow.clear();
        for (const SensorGrid::Hit& h : overlapsBefore)
            if ((stillNow(h.a) || lyingNow(h.a)) && (stillNow(h.b) || lyingNow(h.b))) overlapsNow.push_back(h);
        grid.overlaps(overlapsNow);
        // Began this step: not among the last step's overlaps (both lists sorted).
        overlapBegan.assign(overlapsNow.size(), 1);
        size_t j = 0;
        for (size_t i = 0; i < overlapsNow.size(); ++i) {
            const SensorGrid::Hit& h = overlapsNow[i];
            while (j < overlapsBefore.size() &&
                   (overlapsBefore[j].lo < h.lo || (overlapsBefore[j].lo == h.lo && overlapsBefore[j].hi < h.hi)))
                ++j;
            if (j < overlapsBefore.size() && overlapsBefore[j].lo == h.lo && overlapsBefore[j].hi == h.hi)
                overlapBegan[i] = 0;
        }
    }

    // Code moves become velocity; forces act for this step.
    void drive() {
        for (Rigidbody2D* rb : driven) {
            b2Body* b = rb->body_;
            Vec2 force = rb->pendingForce_, delta = rb->moveDelta_;
            rb->pendingForce_ = {};
            rb->moveDelta_ = {};
            if (b->GetType() != b2_dynamicBody) continue;
            rb->stepForce_ = force;
            if ((force.x != 0 || force.y != 0) && rb->mode_ == Mode::Solid) b->ApplyForceToCenter(toB2(force), true);
            if (delta.x == 0 && delta.y == 0) continue;
            // Box2D damps after adding forces: v' = (v + dt F / m) / (1 + dt c).
            float damp = 1 + kDt * b->GetLinearDamping();
            Vec2 v = fromB2(b->GetLinearVelocity());
            rb->restoreVelocity_ = (v + force * (kDt / b->GetMass())) / damp;
            b->SetLinearVelocity(toB2(v + delta * (damp / kDt)));
            rb->driven_ = true;
        }
    }

    // The crowd pass, on the positions Box2D's integration is about to give the crowd: its push
    // becomes velocity for this step.
    void separateCrowd() {
        crowd.clear();
        crowdMembers.clear();
        ++stepNo;
        if (liveCrowd.size() < 2) {
            for (Collider2D* c : liveCrowd) putBackInTree(c->rb_);  // no crowd: Box2D moves it again
            return;
        }
        for (Collider2D* c : liveCrowd) {
            Rigidbody2D* rb = c->rb_;
            b2Body* b = rb->body_;
            if (b->GetType() != b2_dynamicBody) continue;
            if (rb->crowdStep_ != stepNo) {
                const bool wasMember = rb->crowdStep_ + 1 == stepNo;
                const float invMass = 1 / b->GetMass();
                const Vec2 after = fromB2(pushedAndDamped(b, b->GetLinearVelocity(), rb->stepForce_));
                rb->crowdStep_ = stepNo;
                rb->crowdIndex_ =
                    crowd.addBody(fromB2(b->GetPosition()) + after * kDt, invMass, wasMember ? rb->crowdPush_ : Vec2{});
                crowdMembers.push_back({rb, after, {}, false, {}, 0, 0});
            }
            const b2Rot& q = b->GetTransform().q;
            const Vec2 centre = fromB2(b2Mul(q, toB2(c->roundCenter_)));
            crowd.addCircle(rb->crowdIndex_, centre, c->roundRadius_);
            CrowdMember& m = crowdMembers[rb->crowdIndex_];
            ++m.circles;
            m.reach = std::max(m.reach, centre.length() + c->roundRadius_);
        }
        // Round bodies outside the crowd that it meets (a hero among the enemies) stand in the
        // way of its pushes; Box2D's contacts move them.
        uint16_t categories = 0, masks = 0;
        for (Collider2D* c : liveCrowd) {
            categories |= c->category_;
            masks |= c->mask_;
        }
        for (Collider2D* c : liveRound) {
            if (!(c->category_ & masks) || !(c->mask_ & categories)) continue;
            const b2Body* b = bodyOf(c);
            const b2Vec2 at = b->GetPosition() + kDt * b->GetLinearVelocity();
            const uint32_t i = crowd.addBody(fromB2(at), 0);
            crowd.addCircle(i, fromB2(b2Mul(b->GetTransform().q, toB2(c->roundCenter_))), c->roundRadius_);
        }
        for (Collider2D* c : liveWalls) {
            if (!(c->category_ & masks) || !(c->mask_ & categories)) continue;
            const b2Transform& xf = bodyOf(c)->GetTransform();
            for (b2Fixture* f : c->fixtures_) {
                if (f->GetType() != b2Shape::e_polygon) continue;
                const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
                Vec2 points[b2_maxPolygonVertices], normals[b2_maxPolygonVertices];
                for (int i = 0; i < poly->m_count; ++i) {
                    points[i] = fromB2(b2Mul(xf, poly->m_vertices[i]));
                    normals[i] = fromB2(b2Mul(xf.q, poly->m_normals[i]));
                }
                crowd.addWall(points, normals, poly->m_count, poly->m_radius);
            }
        }
        crowd.solve();
        const bool mayLeave = findObstacles(categories, masks);
        for (size_t i = 0; i < crowdMembers.size(); ++i) {
            const Vec2 push = crowd.bodies()[i].push;
            CrowdMember& m = crowdMembers[i];
            m.rb->crowdPush_ = push;
            b2Body* b = m.rb->body_;
            if (push.x != 0 || push.y != 0) {
                m.push = push * (1 / kDt);
                m.expected += m.push;
                b->SetLinearVelocity(b->GetLinearVelocity() + toB2(m.push * (1 + kDt * b->GetLinearDamping())));
            }
            // A member touching nothing that moves is left out of Box2D's step (it would be an
            // island of its own, with its clock reads): asleep for the step, it is moved below
            // as Box2D would move it. The pass has kept it out of the crowd and the walls.
            const Touch touch = touching(b);
            if (touch != Touch::Moving) {
                m.resting = true;
                m.rb->restStep_ = stepNo;
                m.velocity = b->GetLinearVelocity();
                // Far from anything it can meet in Box2D, it also leaves Box2D's tree, where
                // a crowd's moves cost a query each for pairs the crowd pass has already.
                const bool away = mayLeave && m.circles == m.rb->solidFixtures_ && touch == Touch::Nothing &&
                                  clearOfObstacles(fromB2(b->GetPosition()), crowd.bodies()[i].at + push, m.reach);
                setMode(m.rb, away ? Mode::OutOfTree : Mode::Solid);
                b->SetAwake(false);
            }
        }
    }

    static void putBackInTree(Rigidbody2D* rb) {
        if (rb->mode_ == Mode::OutOfTree) setMode(rb, Mode::Solid);
    }

    // What the crowd may meet in Box2D: solids outside it that its layers collide with. False
    // when there are too many to look through for every member.
    bool findObstacles(uint16_t categories, uint16_t masks) {
        constexpr size_t kMaxObstacles = 64;
        constexpr float kMargin = 0.25f;
        obstacles.clear();
        for (Collider2D* c : liveSolids) {
            if (c->crowd_ || !(c->category_ & masks) || !(c->mask_ & categories)) continue;
            const b2Body* b = bodyOf(c);
            const b2Vec2 travel = kDt * b->GetLinearVelocity();
            for (b2Fixture* f : c->fixtures_)
                for (int k = 0; k < f->GetShape()->GetChildCount(); ++k) {
                    if (obstacles.size() == kMaxObstacles) return false;
                    b2AABB box = f->GetAABB(k);
                    box.lowerBound += b2Min(travel, b2Vec2_zero) - b2Vec2(kMargin, kMargin);
                    box.upperBound += b2Max(travel, b2Vec2_zero) + b2Vec2(kMargin, kMargin);
                    obstacles.push_back(box);
                }
        }
        return true;
    }

    // Whether a member going from `from` to `to` in this step, its circles within `reach` of
    // its origin, stays clear of every obstacle's box.
    bool clearOfObstacles(Vec2 from, Vec2 to, float reach) const {
        b2AABB box;
        box.lowerBound = b2Vec2(std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach);
        box.upperBound = b2Vec2(std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach);
        for (const b2AABB& o : obstacles)
            if (b2TestOverlap(box, o)) return false;
        return true;
    }

    // What a body touches in Box2D: nothing, only fixed things, or something that moves.
    enum class Touch { Nothing, Fixed, Moving };
    static Touch touching(const b2Body* b) {
        Touch t = Touch::Nothing;
        for (const b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
            if (!e->contact->IsTouching()) continue;
            if (e->other->GetType() != b2_staticBody) return Touch::Moving;
            t = Touch::Fixed;
        }
        return t;
    }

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
    static bool stepAlone(b2Body* b, b2Vec2 v, float w, Vec2 force) {
        if (b->GetType() == b2_dynamicBody) {
            v = pushedAndDamped(b, v, force);
            w *= 1.0f / (1.0f + kDt * b->GetAngularDamping());
        }
        const b2Vec2 travel = kDt * v;
        if (b2Dot(travel, travel) > b2_maxTranslationSquared) v *= b2_maxTranslation / travel.Length();
        const float turn = kDt * w;
        if (turn * turn > b2_maxRotationSquared) w *= b2_maxRotation / b2Abs(turn);
        if (v.x == 0 && v.y == 0 && w == 0) return false;
        b->SetTransform(b->GetPosition() + kDt * v, b->GetAngle() + kDt * w);
        b->SetLinearVelocity(v);
        b->SetAngularVelocity(w);
        return true;
    }

    // Resting members move as Box2D moves a body alone (forces and damping, travel capped), unless
    // Box2D woke them in its step, having found them touching after all.
    void moveRestingMembers() {
        for (const CrowdMember& m : crowdMembers) {
            if (!m.resting) continue;
            b2Body* b = m.rb->body_;
            if (b->IsAwake()) continue;
            b->SetAwake(true);
            stepAlone(b, m.velocity, 0, m.rb->stepForce_);  // put to sleep, it has no velocity until then
        }
    }

    // The push is taken back out of the velocities: a member keeps its own. What a wall or a
    // body outside the crowd took away is taken from the push first.
    void settleCrowd() {
        for (const CrowdMember& m : crowdMembers) {
            if (m.rb->driven_ || (m.push.x == 0 && m.push.y == 0)) continue;  // driven: restored anyway
            b2Body* b = m.rb->body_;
            const Vec2 v = fromB2(b->GetLinearVelocity());
            const float len = m.push.length();
            if (!(len > 0)) continue;
            const Vec2 along = m.push * (1 / len);
            const float taken = std::clamp(-Vec2::dot(v - m.expected, along), 0.0f, len);
            b->SetLinearVelocity(toB2(v - m.push + along * taken));
        }
    }

    // Bodies Box2D does not see move as it would move them alone: v' = (v + dt F / m) / (1 + dt c),
    // travel capped as Box2D caps it, then x' = x + dt v'.
    void moveFreeBodies() {
        for (Rigidbody2D* rb : freeBodies) {
            b2Body* b = rb->body_;
            if (rb->mode_ == Mode::Solid) continue;  // became solid in this step: Box2D moved it
            stepAlone(b, b->GetLinearVelocity(), b->GetAngularVelocity(), rb->stepForce_);
        }
    }

    void pullBodies() {
        for (Rigidbody2D* rb : driven) {
            rb->stepForce_ = {};
            if (rb->driven_) rb->body_->SetLinearVelocity(toB2(rb->restoreVelocity_));
        }
        parentFrame_.parent = nullptr;
        for (size_t i = 0; i < bodies.size(); ++i) {
            if (bodyRests[i]) continue;  // moved by nothing
            Rigidbody2D* rb = bodies[i];
            b2Body* b = rb->body_;
            if (rb->mode_ == Mode::Off || b->GetType() == b2_staticBody) continue;
            Vec2 p = fromB2(b->GetPosition());
            float angle = b->GetAngle();
            bool moved = rb->driven_ || p != rb->lastPos_;
            bool turned = !rb->freezeRotation_ && angle != rb->lastAngle_;
            if (!moved && !turned) continue;
            Transform& t = rb->transform();
            BodyChain chain = walkBody(t);
            if (moved) {
                // As setPosition: z stays local, the parent's frame maps x and y.
                float z = t.localPosition().z;
                Vec2 local = p;
                if (t.parent()) local = frameOfParent(t.parent(), chain.above).toLocal.apply(Vec3(p)).xy();
                t.setLocalPosition({local.x, local.y, z});
            }
            if (turned) t.setRotation(angle * kRadToDeg);
            rb->chainStamp_ = link(chain.above, &t);
            rb->lastPos_ = p;
            rb->lastAngle_ = angle;
            rb->driven_ = false;
        }
    }

    // ---- dispatch ------------------------------------------------------------------------

    // Enabled, on an active object that is not being destroyed (the component's cached view).
    static bool live(const Collider2D* c) { return c->isActiveAndEnabled() && (!c->rb_ || c->rb_->simulated_); }

    static bool simulated(const Collider2D* c) { return !c->rb_ || c->rb_->simulated_; }

    // The pair still in contact (nothing ended it since the snapshot)...
    bool current(const Event& e, const Collider2D* a, const Collider2D* b) const {
        if (e.grid) return simulated(a) && simulated(b);  // taking a body out ends at once
        if (!endedWhileDispatching) return true;
        auto it = index.find(PairKey::of(a, b));
        if (it == index.end()) return false;
        const Pair& p = pairs[it->second];
        return p.serial == e.serial && p.touching > 0;
    }
    // ...and both sides still enabled, active and not being destroyed.
    bool valid(const Event& e, const Collider2D* a, const Collider2D* b) const {
        return current(e, a, b) && live(a) && live(b);
    }

    static void call(Component* comp, Kind kind, Collider2D& other) {
        switch (kind) {
            case Kind::TriggerEnter:
                comp->onTriggerEnter2D(other);
                break;
            case Kind::TriggerStay:
                comp->onTriggerStay2D(other);
                break;
            case Kind::CollisionStay:
                comp->onCollisionStay2D(other);
                break;
        }
    }

    // To the components of self's object, then of its rigidbody's object. The pair is checked
    // before each object: once a callback disables a collider or deactivates / destroys an
    // object, the pair gets no further calls, except that the rest of one object's
    // components still hear the call in progress unless the contact itself has ended.
    void deliver(const Event& e, Collider2D* self, Collider2D* other) {
        const uint8_t skip = e.kind == Kind::TriggerEnter  ? Component::kNoTriggerEnter
                             : e.kind == Kind::TriggerStay ? Component::kNoTriggerStay
                                                           : Component::kNoCollisionStay;
        for (int k = 0; k < 2; ++k) {
            GameObject* go = &self->gameObject();
            if (k == 1) {
                if (!self->rb_ || &self->rb_->gameObject() == go) return;
                go = &self->rb_->gameObject();
            }
            // None of its components has the handler: nothing to call, nothing to check.
            if (go->unhandledContacts() & skip) continue;
            if (!valid(e, self, other)) return;
            // By index: a callback may add components (they get no call this time).
            size_t n = go->components().size();
            for (size_t i = 0; i < n; ++i) {
                Component* comp = go->components()[i].get();
                if (comp->unhandledContacts() & skip) continue;
                if (!current(e, self, other)) return;
                call(comp, e.kind, *other);
            }
        }
    }

    // A resting member's contacts with fixed things are not brought up to date in Box2D's step
    // (the crowd pass holds it off walls): they are not reported.
    bool resting(const Collider2D* c) const { return c->crowd_ && c->rb_->restStep_ == stepNo; }
    bool restsOnFixed(const Pair& p) const {
        return (resting(p.a) && bodyOf(p.b)->GetType() == b2_staticBody) ||
               (resting(p.b) && bodyOf(p.a)->GetType() == b2_staticBody);
    }

    void dispatch() {
        events.clear();
        for (size_t i = 0; i < overlapsNow.size(); ++i)
            if (overlapBegan[i]) events.push_back({Kind::TriggerEnter, overlapsNow[i].a, overlapsNow[i].b, 0, true});
        for (const SensorGrid::Hit& h : overlapsNow) events.push_back({Kind::TriggerStay, h.a, h.b, 0, true});
        for (const Pair& p : pairs)
            if (p.touching > 0 && !restsOnFixed(p))
                events.push_back({Kind::CollisionStay, refOf(p.a), refOf(p.b), p.serial, false});

        dispatching = true;
        endedWhileDispatching = 0;
        for (const Event& e : events) {
            // Callbacks only mark objects for removal: every collider named here lives until
            // the step is over.
            Collider2D* a = colliderAt(e.a);
            Collider2D* b = colliderAt(e.b);
            XH_ASSERT(a && b);
            if (!a || !b) continue;
            deliver(e, a, b);
            deliver(e, b, a);
        }
        dispatching = false;
    }

    void step() {
        pushBodies();
        syncColliders();
        drive();
        separateCrowd();
        matchTriggers();
        world.Step(kDt, kVelocityIterations, kPositionIterations);
        moveFreeBodies();
        moveRestingMembers();
        settleCrowd();
        pullBodies();
        dropHeld();
        dispatch();
    }
};

// ---- PhysicsSystem -----------------------------------------------------------------------

std::string PhysicsSystem::box2dMismatch(int major, int minor, int revision) {
    if (major == kBox2DMajor && minor == kBox2DMinor) return {};
    return "Box2D " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision) +
           " is linked, but the physics is written for Box2D " + std::to_string(kBox2DMajor) + "." +
           std::to_string(kBox2DMinor) + ".x (it relies on how that version steps bodies)";
}

PhysicsSystem::PhysicsSystem() {
    if (std::string why = box2dMismatch(b2_version.major, b2_version.minor, b2_version.revision); !why.empty())
        throw std::runtime_error(why);
    impl_ = std::make_unique<Impl>();
}
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::of(World& world) {
    if (PhysicsSystem* s = world.system<PhysicsSystem>()) return *s;
    return *world.addSystem(std::make_unique<PhysicsSystem>());
}

void PhysicsSystem::fixedStep(World&) {
    impl_->step();
}

size_t PhysicsSystem::touchingPairCount() const {
    size_t n = 0;
    for (const Impl::Pair& p : impl_->pairs) n += p.touching > 0;
    return n + impl_->overlapsNow.size();
}

void PhysicsSystem::setCrowdLayers(uint16_t categories) {
    const uint16_t changed = impl_->crowdLayers ^ categories;
    impl_->crowdLayers = categories;
    for (Collider2D* c : impl_->colliders)
        if (!c->trigger_ && (c->category_ & changed)) c->dirty_ = true;  // rebuilt, in or out of the crowd
}

uint16_t PhysicsSystem::crowdLayers() const {
    return impl_->crowdLayers;
}

b2World& PhysicsSystem::box2d() {
    return impl_->world;
}

// ---- Rigidbody2D -------------------------------------------------------------------------

void Rigidbody2D::awake() {
    system_ = &PhysicsSystem::of(world());
    system_->impl_->addBody(this);
}

void Rigidbody2D::onDestroy() {
    if (system_ && body_) system_->impl_->removeBody(this);
}

void Rigidbody2D::wakeUp() {
    if (system_) system_->impl_->wake(this);
}

void Rigidbody2D::applyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    float m = std::max(mass_, 1e-6f);
    if (md.mass > 0) md.I *= m / md.mass;
    md.mass = m;
    body_->SetMassData(&md);
}

void Rigidbody2D::setBodyType(BodyType type) {
    restless();
    type_ = type;
    // A crowd member only while dynamic.
    for (Collider2D* c : colliders_)
        if (c->crowd_ || (system_ && (c->category_ & system_->crowdLayers()))) c->dirty_ = true;
    if (!body_) return;
    body_->SetType(toB2(type));
    applyMass();
}

void Rigidbody2D::setMass(float mass) {
    restless();
    mass_ = mass;
    applyMass();
}

void Rigidbody2D::setFreezeRotation(bool on) {
    restless();
    freezeRotation_ = on;
    if (!body_) return;
    body_->SetFixedRotation(on);
    applyMass();
}

void Rigidbody2D::setLinearDamping(float damping) {
    restless();
    linearDamping_ = damping;
    if (body_) body_->SetLinearDamping(damping);
}

void Rigidbody2D::setSimulated(bool on) {
    restless();
    simulated_ = on;
    if (on || !body_) return;
    PhysicsSystem::Impl::setMode(this, Mode::Off);  // the next step re-places it
}

Vec2 Rigidbody2D::velocity() const {
    return body_ ? fromB2(body_->GetLinearVelocity()) : Vec2{};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    restless();
    if (body_) body_->SetLinearVelocity(toB2(v));
}

void Rigidbody2D::addForce(Vec2 force, ForceMode mode) {
    restless();
    if (mode == ForceMode::Force) {
        pendingForce_ += force;
    } else if (body_ && body_->GetType() == b2_dynamicBody) {
        body_->ApplyLinearImpulseToCenter(toB2(force), true);
    }
}

void Rigidbody2D::teleport(Vec2 position) {
    restless();
    Transform& t = transform();
    t.setPosition({position.x, position.y, t.position().z});
    if (!body_ || mode_ == Mode::Off) return;  // placed when it is enabled
    body_->SetTransform(toB2(position), body_->GetAngle());
    body_->SetAwake(true);
    chainStamp_ = walkBody(t).stamp;
    lastPos_ = position;
}

Vec2 Rigidbody2D::position() const {
    return body_ && mode_ != Mode::Off ? fromB2(body_->GetPosition()) : transform().position().xy();
}

// ---- Collider2D --------------------------------------------------------------------------

void Collider2D::awake() {
    system_ = &PhysicsSystem::of(world());
    system_->impl_->addCollider(this);
}

void Collider2D::onDestroy() {
    if (system_) system_->impl_->removeCollider(this);
    system_ = nullptr;
}

void Collider2D::setTrigger(bool on) {
    if (trigger_ == on) return;
    trigger_ = on;
    reshape();  // a trigger moves out of Box2D into the grid, a solid the other way
}

void Collider2D::setOffset(Vec2 offset) {
    offset_ = offset;
    reshape();
}

void Collider2D::onWatchedChange() {
    if (rest_ == kOff && !enabled()) return;  // switched off: only being enabled matters
    restless();
}

void Collider2D::restless() {
    if (system_) system_->impl_->wake(this);
}

void Collider2D::setLayer(uint16_t category, uint16_t mask) {
    if (rest_ == kLying) restless();
    if (system_ && ((category ^ category_) & system_->crowdLayers())) reshape();  // joins or leaves the crowd
    category_ = category;
    mask_ = mask;
    b2Filter filter;
    filter.categoryBits = category;
    filter.maskBits = mask;
    for (b2Fixture* f : fixtures_) f->SetFilterData(filter);
}

}  // namespace xh
