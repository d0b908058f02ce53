// Inside the physics: the Box2D side behind PhysicsSystem, shared by its units (BodySync,
// TriggerMatch, CrowdStep, ContactDispatch; Physics.cpp holds the step and the components' API).
// Not for use outside platform/physics.
//
// What holds between steps:
//   - Every Rigidbody2D with a body is in `bodies` at its place, with bodyRests[place] set
//     exactly when it is Resting, and holds bodySlots[slot] (body, generation) until it is
//     destroyed; every Collider2D is in `colliders` at its place, with rests[place] set
//     exactly when it is lying in the grid or switched off, and holds slots[slot] (collider,
//     generation) until it is destroyed. A freed slot is reused under the next generation.
//   - What the physics keeps of a body or collider is its record (BodyState, ColliderState in
//     PhysicsState.h), reached through st(); the component's own settings are read through
//     its getters and never written here.
//   - A body's Box2D enabled flag is its mode's (BodyMode): set by setMode() alone.
//   - Box2D walks every body of the world it steps several times a step, so `world` holds only
//     what it may solve, and the rest waits in `park`, which is never stepped (atHome()):
//       Solid, OutOfTree  in `world` (an out-of-tree member keeps its fixtures and comes back
//                         often: leaving the world would cost it its fixtures and its place);
//       Resting           in `park`;
//       Free              in `park`, without fixtures, from its birth or its waking until it
//                         is first given something solid; then in `world` until it rests
//                         (a body that lost its solids keeps its place there);
//       Off               wherever it was.
//     Box2D solves its bodies in the order they came into its world (newest first), and its
//     results hang on that order. A body comes in when it is born or woken, in that order
//     (admit(), at the next step, for those with a solid collider or static), or when first
//     made solid (build(), pushBodies()); it leaves only to rest, never with fixtures.
//   - A lying trigger has exactly one resting entry in the grid (restPlace), slots[].lying,
//     and a place in lyingUnder; a Resting body a place in restingUnder. Both watch their
//     objects (Component::setWatching) and are woken through restless() by any change to
//     them; a change above them (a parent moved or deactivated) wakes them through their
//     group at the next step.
//   - Nothing kept from one step to the next points at a component or a trigger's shape:
//     grid entries, trigger pairs, events and rest groups name colliders and bodies by slot
//     and generation (ColliderRef, BodyRef), looked up when used and asserted current; the
//     grid keeps its own copy of a resting entry's shape; a grid entry's body is a number
//     (bodyKey). The lists of this step (live*, driven, crowdMembers) are rebuilt
//     by the step that uses them. The one exception is `pairs`: it mirrors Box2D's own
//     contact list between solid fixtures, whose user data are the colliders, and lives as
//     long as Box2D's contacts do (a collider's fixtures, and so its contacts, go before it).
//   - overlapsNow holds the trigger pairs of the last matching, sorted by (lo, hi) serial,
//     each naming its colliders by slot and generation; a pair is kept without being tested
//     again only while both colliders stand still (slots[].stillAt == matchRound) or lie.
//     Anything that changes how a collider overlaps (placement, shape, layers, trigger flag,
//     body type) must show in markStill()'s comparison or reset gridRound, or the pair would
//     be kept stale.
//   - `pairs` holds Box2D's touching solid pairs; Box2D's BeginContact / EndContact keep it.
// Who changes what: game code changes components (setters mark their records dirty or wake
// them); only the step (and the components' awake / onDestroy, through Impl) touches Box2D
// and the records' other fields. Callbacks run after Box2D's step, from events naming
// colliders by slot; they may destroy objects, which the World frees only after the step.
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
#include <type_traits>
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
// or was activated or deactivated), they all wake. Members are named by Ref (slot and
// generation); each keeps its GroupPlace in its record, which the calls below are handed. A
// group is found by its parent's address, compared only: the parent itself is reached through
// a member (every member's parent is the group's, or the member would have woken and left).
template <class Ref>
class RestGroups {
public:
    GroupPlace join(Ref r, const Transform* parent, LineageMemo& memo) {
        const auto key = reinterpret_cast<uintptr_t>(parent);
        Group& g = groups_[key];
        if (g.members.empty()) g.lineage = memo.of(parent);
        g.members.push_back(r);
        return {key, static_cast<uint32_t>(g.members.size() - 1)};
    }
    // placeOf(ref): the GroupPlace of the member moved into the freed place.
    template <class PlaceOf>
    void leave(GroupPlace at, PlaceOf&& placeOf) {
        auto it = groups_.find(at.key);
        XH_ASSERT(it != groups_.end() && at.index < it->second.members.size());
        std::vector<Ref>& members = it->second.members;
        members[at.index] = members.back();
        placeOf(members[at.index]).index = at.index;
        members.pop_back();
        if (members.empty()) groups_.erase(it);
    }
    // wake(ref) for each member of a group whose parent changed; the group is gone by then.
    // parentOf(ref): the member's parent.
    template <class ParentOf, class Wake>
    void wakeMoved(LineageMemo& memo, ParentOf&& parentOf, Wake&& wake) {
        for (auto it = groups_.begin(); it != groups_.end();) {
            const Transform* parent = parentOf(it->second.members[0]);
            XH_ASSERT(reinterpret_cast<uintptr_t>(parent) == it->first);
            const Lineage now = memo.of(parent);
            if (now.stamp == it->second.lineage.stamp && now.active == it->second.lineage.active) {
                ++it;
                continue;
            }
            std::vector<Ref> members = std::move(it->second.members);
            it = groups_.erase(it);
            for (const Ref& r : members) wake(r);
        }
    }

private:
    struct Group {
        Lineage lineage;
        std::vector<Ref> members;
    };
    std::unordered_map<uintptr_t, Group> groups_;
};

// A body as the rest groups know it from step to step: its slot in the physics' body slots and
// that slot's generation (as ColliderRef for colliders).
struct BodyRef {
    uint32_t slot = 0, generation = 0;
};

// The physics' one way into the components' records (PhysicsState.h).
struct PhysicsAccess {
    static BodyState& of(Rigidbody2D& rb) { return rb.state_; }
    static const BodyState& of(const Rigidbody2D& rb) { return rb.state_; }
    static ColliderState& of(Collider2D& c) { return c.state_; }
    static const ColliderState& of(const Collider2D& c) { return c.state_; }
    // Resting and lying things watch their objects (Component::setWatching).
    static void watch(Rigidbody2D& rb, bool on) { rb.setWatching(on); }
    static void watch(Collider2D& c, bool on) { c.setWatching(on); }
};

// The Impl's members marked inline are called per body, collider or pair by a pass in the
// same unit and defined there (nowhere else calls them): marked so that the compiler weighs
// inlining them as it does the members defined in the class.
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

    // x's record: what the physics keeps of it (PhysicsState.h).
    static BodyState& st(Rigidbody2D* rb) { return PhysicsAccess::of(*rb); }
    static const BodyState& st(const Rigidbody2D* rb) { return PhysicsAccess::of(*rb); }
    static ColliderState& st(Collider2D* c) { return PhysicsAccess::of(*c); }
    static const ColliderState& st(const Collider2D* c) { return PhysicsAccess::of(*c); }

    // A pass over thousands of bodies waits on memory for each: its component and record, its
    // Box2D body and its transform lie in allocations of their own. Called with the pass's
    // list and place, this asks for what the pass will read a few bodies ahead: first the
    // component and record, then, once those are near, the body and transform they name.
    // It changes nothing but when memory is read.
    // list: bodies, or entries naming their body as .rb.
    template <class List>
    static void prefetchAhead(const List& list, size_t i) {
        auto bodyAt = [&](size_t k) -> const Rigidbody2D* {
            if (k >= list.size()) return nullptr;
            if constexpr (std::is_pointer_v<typename List::value_type>)
                return list[k];
            else
                return list[k].rb;
        };
        prefetchBodies(bodyAt(i + kPrefetchFar), bodyAt(i + kPrefetchNear));
    }
    static constexpr size_t kPrefetchFar = 12, kPrefetchNear = 6;
    static void prefetchBodies(const Rigidbody2D* far, const Rigidbody2D* near) {
        if (far) {
            __builtin_prefetch(far);
            __builtin_prefetch(&st(far));
        }
        if (near) {
            if (const b2Body* b = st(near).body) {
                __builtin_prefetch(b);
                __builtin_prefetch(reinterpret_cast<const char*>(b) + 64);
            }
            near->transform().prefetchPosition();
        }
    }

    Impl() : world(b2Vec2(0, 0)) {
        world.SetAllowSleeping(false);  // a resting body must still see what moves onto it
        world.SetContactListener(this);
        world.SetContactFilter(this);
        b2BodyDef def;
        ground = world.CreateBody(&def);
    }

    b2World world;
    // Bodies Box2D does not solve wait here, unstepped: at rest, and free ones (see above).
    b2World park{b2Vec2(0, 0)};
    // Bodies born or woken since the last step, in that order: admit() brings those with a
    // solid collider into `world` in it.
    std::vector<BodyRef> entering;
    b2Body* ground;
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    // Side by side with colliders: whether each rests, out of the step's passes until it
    // changes. Read instead of the colliders themselves, which lie all over memory.
    std::vector<uint8_t> rests;
    // Triggers lying still, and bodies at rest, by parent.
    RestGroups<ColliderRef> lyingUnder;
    RestGroups<BodyRef> restingUnder;
    std::vector<uint8_t> bodyRests;  // side by side with bodies: whether each rests
    std::vector<Rigidbody2D*> driven;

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
    // Per collider slot (ColliderState::slot): who holds it under which generation, the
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
    // Per body slot (BodyState::slot), reused in the same way.
    struct BodySlot {
        Rigidbody2D* rb = nullptr;
        uint32_t generation = 0;
    };
    std::vector<BodySlot> bodySlots;
    std::vector<uint32_t> freeBodySlots;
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
        if (st(colliderOf(a)).crowd && st(colliderOf(b)).crowd) return false;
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
        st(item).place = static_cast<uint32_t>(list.size());
        list.push_back(item);
        rest.push_back(0);
    }
    template <class T>
    static void unlist(std::vector<T*>& list, std::vector<uint8_t>& rest, T* item) {
        size_t i = st(item).place;
        if (i >= list.size() || list[i] != item) return;
        list[i] = list.back();
        rest[i] = rest.back();
        st(list[i]).place = static_cast<uint32_t>(i);
        list.pop_back();
        rest.pop_back();
    }

    b2Body* bodyOf(const Collider2D* c) const { return st(c).rb ? st(st(c).rb).body : ground; }

    void releaseSensor(Collider2D* c);

    void destroyFixtures(Collider2D* c, bool hold);

    void attach(Collider2D* c, Rigidbody2D* rb);

    static Rigidbody2D* nearestBody(const Collider2D* c) {
        Rigidbody2D* rb = c->gameObject().getComponentInParent<Rigidbody2D>();
        return rb && st(rb).body ? rb : nullptr;
    }

    void addBody(Rigidbody2D* rb);

    void removeBody(Rigidbody2D* rb);

    void addCollider(Collider2D* c);

    void removeCollider(Collider2D* c);

    ColliderRef refOf(const Collider2D* c) const { return {st(c).slot, slots[st(c).slot].generation}; }
    // The collider a reference names, or null once it is gone.
    Collider2D* colliderAt(ColliderRef r) const {
        const Slot& s = slots[r.slot];
        return s.generation == r.generation ? s.collider : nullptr;
    }
    // The same for one that must still be there (asserted).
    Collider2D* liveCollider(ColliderRef r) const {
        Collider2D* c = colliderAt(r);
        XH_ASSERT(c);
        return c;
    }
    BodyRef refOf(const Rigidbody2D* rb) const { return {st(rb).slot, bodySlots[st(rb).slot].generation}; }
    Rigidbody2D* liveBody(BodyRef r) const {
        const BodySlot& s = bodySlots[r.slot];
        XH_ASSERT(s.generation == r.generation && s.rb);
        return s.rb;
    }
    // What the grid knows a collider's body by: 0 for the shared static body, else 1 + its body
    // slot (SensorGrid::Entry::body).
    uint32_t bodyKey(const Collider2D* c) const { return st(c).rb ? st(st(c).rb).slot + 1 : 0; }
    // A trigger's one shape (ColliderState::gridSingle).
    const b2Shape& singleShape(const Collider2D* c) const {
        XH_ASSERT(st(c).sensor && st(c).gridSingle);
        const SensorShapes& s = sensorStore[st(c).sensor];
        if (!s.circles.empty()) return s.circles[0];
        return s.polygons[0];
    }

    // ---- resting colliders and bodies (BodySync.cpp) ---------------------------------------------------------------

    bool lyingNow(ColliderRef r) const {
        const Slot& s = slots[r.slot];
        return s.generation == r.generation && s.lying;
    }

    // Whether c meets others as at its last matching, where it stands apart: the one comparison
    // of everything else that decides its overlaps, for both ways a pair is kept untested
    // (standing still, markStill; lying, canLie). A new property that changes overlaps goes here.
    static bool meetsAsMarked(const Collider2D* c, uint32_t body, bool dynamic) {
        return st(c).gridBody == body && st(c).gridCategory == c->category() && st(c).gridMask == c->mask() &&
               st(c).gridTrigger == c->isTrigger() && st(c).gridDynamic == dynamic;
    }

    // A trigger with no body, of one shape, that stood still at the last matching as at the one
    // before, in the same layers.
    bool canLie(const Collider2D* c) const {
        return !st(c).rb && st(c).sensor && st(c).gridSingle && st(c).gridRound == matchRound &&
               slots[st(c).slot].stillAt == matchRound && c->isTrigger() && meetsAsMarked(c, 0, false);
    }

    // A disabled collider with nothing built leaves the step until it is enabled.
    void switchOff(Collider2D* c) {
        rests[st(c).place] = 1;
        st(c).rest = ColliderState::kOff;
        PhysicsAccess::watch(*c, true);
    }

    // A trigger with no body that stood still at the last matching and has not changed since
    // lies in the grid as it stood, until it or its parent changes.
    void layDown(Collider2D* c);

    // Back into the step's passes. Its pairs are found again at the next matching.
    void wake(Collider2D* c, bool leaveGroup = true);

    // The one place a body's mode changes (see BodyMode); Box2D's enabled flag follows it.
    using Mode = BodyMode;
    static bool canChange(Mode from, Mode to);
    void setMode(Rigidbody2D* rb, Mode to) {
        BodyState& s = st(rb);
        XH_ASSERT(canChange(s.mode, to));
        s.mode = to;
        XH_ASSERT(atHome(rb));
        // Box2D's flag is only compared to spare a call into the library that would do nothing.
        if (const bool enabled = to == Mode::Solid; s.body->IsEnabled() != enabled) s.body->SetEnabled(enabled);
    }
    // Whether a body is in the world its mode lives in (see the top of this file).
    bool atHome(const Rigidbody2D* rb) const {
        const b2Body* b = st(rb).body;
        const bool stepped = b->GetWorld() == &world;
        XH_ASSERT(stepped || b->GetWorld() == &park);
        switch (st(rb).mode) {
            case Mode::Solid:
            case Mode::OutOfTree:
                return stepped;
            case Mode::Resting:
                return !stepped && !b->GetFixtureList();
            case Mode::Free:
                return stepped || !b->GetFixtureList();
            case Mode::Off:
                break;
        }
        return true;
    }
    bool inWorld(const Rigidbody2D* rb) const { return st(rb).body->GetWorld() == &world; }
    // Whether any of its colliders is solid, built or not.
    static bool meantSolid(const Rigidbody2D* rb) {
        for (const Collider2D* c : st(rb).colliders)
            if (!c->isTrigger()) return true;
        return false;
    }

    // Bodies born or woken since the last step come into `world` in that order, those with a
    // solid collider or static; the rest stay in `park` until they are made solid.
    void admit();

    // A dynamic body's mass is the component's, whatever its fixtures' areas.
    static void applyMass(Rigidbody2D* rb);
    // teleport(): the body put where its transform now is, as if synced there.
    static void placeAt(Rigidbody2D* rb, Vec2 position);

    // A free body standing still, pushed by nothing, rests until it or its parent changes or
    // it is given a velocity, a force or something solid. Having no fixtures (its triggers are
    // the grid's), it waits in `park`.
    void layToRest(Rigidbody2D* rb);

    // A body moves to another Box2D world as it stands. Only bodies without fixtures move
    // (a free one has none: its triggers are the grid's).
    static void rehouse(Rigidbody2D* rb, b2World& to);

    void wake(Rigidbody2D* rb, bool leaveGroup = true);

    // ---- the step: bodies and fixtures (BodySync.cpp)
    // ------------------------------------------------------------------------

    static void markScale(Rigidbody2D* rb, Vec3 s) {
        if (s == st(rb).scale) return;
        st(rb).scale = s;
        for (Collider2D* c : st(rb).colliders) st(c).dirty = true;
    }

    inline const ParentFrame& frameOfParent(const Transform* parent, uint64_t stamp);

    // position(), rotation() and lossyScale() of a body's transform.
    struct Pose {
        Vec2 position;
        float angle;  // radians
        Vec3 scale;
    };
    inline Pose poseOf(const Transform& t, const BodyChain& chain);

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
    inline bool markStill(Collider2D* c, const b2Body* body);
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

    void putBackInTree(Rigidbody2D* rb) {
        if (st(rb).mode == Mode::OutOfTree) setMode(rb, Mode::Solid);
    }

    // What the crowd may meet in Box2D: solids outside it that its layers collide with. False
    // when there are too many to look through for every member.
    bool findObstacles(uint16_t categories, uint16_t masks);

    // Whether a member going from `from` to `to` in this step, its circles within `reach` of
    // its origin, stays clear of every obstacle's box.
    inline bool clearOfObstacles(Vec2 from, Vec2 to, float reach) const;

    // What a body touches in Box2D: nothing, only fixed things, or something that moves.
    enum class Touch { Nothing, Fixed, Moving };
    static inline Touch touching(const b2Body* b);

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
    [[gnu::always_inline]] static inline bool stepAlone(b2Body* b, b2Vec2 v, float w, Vec2 force);

    // Resting members move as Box2D moves a body alone (forces and damping, travel capped), unless
    // Box2D woke them in its step, having found them touching after all.
    void moveRestingMembers();

    // The push is taken back out of the velocities: a member keeps its own. What a wall or a
    // body outside the crowd took away is taken from the push first.
    void settleCrowd();

    // Transforms follow their bodies. Free bodies, which Box2D does not see, first move as it
    // would move them alone (stepAlone), in the same pass: their memory is read once a step.
    // Parents' lineages come from the memo, begun anew whenever a body with children moves.
    void pullBodies();

    // ---- dispatch (ContactDispatch.cpp) ------------------------------------------------------------------------

    // Enabled, on an active object that is not being destroyed (the component's cached view).
    static bool live(const Collider2D* c) { return c->isActiveAndEnabled() && (!st(c).rb || st(c).rb->simulated()); }

    static bool simulated(const Collider2D* c) { return !st(c).rb || st(c).rb->simulated(); }

    // The pair still in contact (nothing ended it since the snapshot)...
    inline bool current(const Event& e, const Collider2D* a, const Collider2D* b) const;
    // ...and both sides still enabled, active and not being destroyed.
    inline bool valid(const Event& e, const Collider2D* a, const Collider2D* b) const;

    static inline void call(Component* comp, Kind kind, Collider2D& other);

    // To the components of self's object, then of its rigidbody's object. The pair is checked
    // before each object: once a callback disables a collider or deactivates / destroys an
    // object, the pair gets no further calls, except that the rest of one object's
    // components still hear the call in progress unless the contact itself has ended.
    void deliver(const Event& e, Collider2D* self, Collider2D* other);

    // A resting member's contacts with fixed things are not brought up to date in Box2D's step
    // (the crowd pass holds it off walls): they are not reported.
    bool resting(const Collider2D* c) const { return st(c).crowd && st(st(c).rb).restStep == stepNo; }
    bool restsOnFixed(const Pair& p) const {
        return (resting(p.a) && bodyOf(p.b)->GetType() == b2_staticBody) ||
               (resting(p.b) && bodyOf(p.a)->GetType() == b2_staticBody);
    }

    void dispatch();

    // One fixed step: the units below in order.
    void step();
};

inline bool PhysicsSystem::Impl::stepAlone(b2Body* b, b2Vec2 v, float w, Vec2 force) {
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

}  // namespace xh
