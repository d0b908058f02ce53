// Body sync: registration of bodies and colliders, their rest, and keeping Box2D in step with
// the components: active flags, code moves and forces before the step, fixtures following
// shapes and scale, free bodies moved and transforms pulled back after it. Owns bodies,
// colliders, their rest flags and groups, the collider slots, which Box2D world each body is
// in, and every change of a body's mode but the crowd pass's.
#include "platform/physics/PhysicsImpl.h"

namespace xh {

// Index 0 means the collider has no sensor shapes, so a slot handed out must not be 0. The lists
// are emptied before the slot goes on the free list, because build() asserts that a slot it takes
// is empty.
void PhysicsSystem::Impl::releaseSensor(Collider2D* c) {
    if (!st(c).sensor) return;
    SensorShapes& s = sensorStore[st(c).sensor];
    s.circles.clear();
    s.polygons.clear();
    freeSensors.push_back(st(c).sensor);
    st(c).sensor = 0;
}

// DestroyFixture ends the fixture's contacts inside the call, so `holding` is set just around that
// loop to show `hold` to the contact callbacks. build() asks for it when it replaces fixtures;
// taking a collider off its body or switching it off does not.
void PhysicsSystem::Impl::destroyFixtures(Collider2D* c, bool hold) {
    ColliderState& s = st(c);
    s.gridRound = 0;
    releaseSensor(c);
    if (!s.fixtures.empty()) {
        if (s.rb) putBackInTree(s.rb);  // out of the crowd: Box2D moves it in this step
        b2Body* body = bodyOf(c);
        holding = hold;
        for (b2Fixture* f : s.fixtures) body->DestroyFixture(f);
        holding = false;
        if (s.rb) {
            wake(s.rb);  // free from now on: it may rest again
            st(s.rb).solidFixtures -= static_cast<uint32_t>(s.fixtures.size());
        }
        s.fixtures.clear();
        if (s.rb) applyMass(s.rb);
    }
    s.crowd = s.round = false;
    s.built = false;
}

// The old body must still be set while destroyFixtures runs, since its fixture count and mass are
// corrected through st(c).rb. A null rb leaves the collider on no body. Marking it dirty makes
// syncColliders build it again in the new body's frame.
void PhysicsSystem::Impl::attach(Collider2D* c, Rigidbody2D* rb) {
    if (st(c).rb == rb) return;
    wake(c);
    destroyFixtures(c, false);
    if (st(c).rb) {
        auto& list = st(st(c).rb).colliders;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
    }
    st(c).rb = rb;
    if (rb) st(rb).colliders.push_back(c);
    st(c).dirty = true;
}

void PhysicsSystem::Impl::addBody(Rigidbody2D* rb) {
    b2BodyDef def;
    BodyState& s = st(rb);
    def.type = toB2(rb->bodyType());
    Transform& t = rb->transform();
    def.position = toB2(t.position().xy());
    def.angle = t.rotation() * kDegToRad;
    def.fixedRotation = rb->freezeRotation();
    def.linearDamping = rb->linearDamping();
    def.enabled = false;  // placed and enabled by the first step
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    s.body = park.CreateBody(&def);  // admitted into `world` at the first step if it is solid
    applyMass(rb);
    // A reused slot keeps the generation that removeBody raised: if slot 7 was at 2 when its body
    // left, the next holder lives at 3, and a leftover reference to slot 7, generation 2 no longer
    // matches.
    if (freeBodySlots.empty()) {
        s.slot = static_cast<uint32_t>(bodySlots.size());
        bodySlots.emplace_back();
    } else {
        s.slot = freeBodySlots.back();
        freeBodySlots.pop_back();
    }
    XH_ASSERT(!bodySlots[s.slot].rb);
    bodySlots[s.slot].rb = rb;
    enlist(bodies, bodyRests, rb);
    entering.push_back(refOf(rb));
    // Colliders already on this object or below now belong to it.
    std::vector<Collider2D*> below;
    rb->gameObject().getComponentsInChildren(below);
    for (Collider2D* c : below)
        if (st(c).registered && nearestBody(c) == rb) attach(c, rb);
}

// Moves the waiting bodies that are solid or static from `park` into `world`; one with nothing
// solid stays parked. The queue holds references rather than pointers because a body may be
// removed while it waits, and one queued twice is already in `world` the second time.
void PhysicsSystem::Impl::admit() {
    for (const BodyRef r : entering) {
        const BodySlot& slot = bodySlots[r.slot];
        if (slot.generation != r.generation) continue;  // gone since
        Rigidbody2D* rb = slot.rb;
        const bool solid = meantSolid(rb) || st(rb).body->GetType() == b2_staticBody;
        if (st(rb).mode != Mode::Resting && !inWorld(rb) && solid) rehouse(rb, world);
        XH_ASSERT(atHome(rb));
    }
    entering.clear();
}

void PhysicsSystem::Impl::removeBody(Rigidbody2D* rb) {
    // A resting body must leave its group before its slot is given up. Waking also queues a
    // reference for admit(), which the raised generation below turns stale, so it is skipped
    // there.
    wake(rb);
    // Box2D frees the fixtures with the body; its contacts end without callbacks.
    for (Collider2D* c : st(rb).colliders) {
        st(c).fixtures.clear();
        st(c).crowd = st(c).round = false;
        releaseSensor(c);
        // Set by hand because with no other body above, attach(c, nullptr) below returns at once;
        // these flags then make syncColliders build the collider again.
        st(c).built = false;
        st(c).dirty = true;
        st(c).rb = nullptr;
    }
    std::vector<Collider2D*> orphans;
    orphans.swap(st(rb).colliders);
    st(rb).body->GetWorld()->DestroyBody(st(rb).body);
    st(rb).body = nullptr;
    unlist(bodies, bodyRests, rb);
    BodySlot& slot = bodySlots[st(rb).slot];
    XH_ASSERT(slot.rb == rb);
    slot.rb = nullptr;
    ++slot.generation;  // what still names it finds nobody
    freeBodySlots.push_back(st(rb).slot);
    for (Collider2D* c : orphans)
        if (!c->gameObject().isDestroying()) attach(c, nearestBody(c));
}

void PhysicsSystem::Impl::addCollider(Collider2D* c) {
    st(c).registered = true;
    st(c).id = nextColliderId++;
    if (freeSlots.empty()) {
        st(c).slot = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    } else {
        st(c).slot = freeSlots.back();
        freeSlots.pop_back();
    }
    Slot& slot = slots[st(c).slot];
    XH_ASSERT(!slot.collider && !slot.lying);
    slot.collider = c;
    slot.stillAt = 0;
    enlist(colliders, rests, c);
    attach(c, nearestBody(c));
}

void PhysicsSystem::Impl::removeCollider(Collider2D* c) {
    wake(c);
    attach(c, nullptr);
    // attach() returns early for a collider that has no body, leaving its fixtures or sensor
    // shapes in place, so they are released here as well.
    destroyFixtures(c, false);
    unlist(colliders, rests, c);
    Slot& slot = slots[st(c).slot];
    XH_ASSERT(slot.collider == c && !slot.lying);
    slot.collider = nullptr;
    ++slot.generation;  // what still names it finds nobody
    freeSlots.push_back(st(c).slot);
    st(c).registered = false;
}

// From here on syncColliders passes the collider by on its `rests` flag alone, while the grid
// keeps its shape as a still entry. It joins a group under its parent so that a move further up
// the hierarchy can wake it through lyingUnder.wakeMoved.
void PhysicsSystem::Impl::layDown(Collider2D* c) {
    ColliderState& s = st(c);
    rests[s.place] = 1;
    s.rest = ColliderState::kLying;
    PhysicsAccess::watch(*c, true);
    s.restPlace = grid.rest(entryOf(c, singleShape(c), s.gridBox, ground, /*still=*/true));
    slots[s.slot].lying = true;
    s.group = lyingUnder.join(refOf(c), c->transform().parent(), lineages);
}

void PhysicsSystem::Impl::wake(Collider2D* c, bool leaveGroup) {
    if (st(c).rest == ColliderState::kAwake) return;
    if (st(c).rest == ColliderState::kLying) {
        // The grid may fill the freed place with another entry and says whose it was; that
        // collider must learn its new place. If the entry from place 9 fills place 4, its
        // restPlace becomes 4; kNoSlot means nothing moved.
        if (const ColliderRef moved = grid.unrest(st(c).restPlace); moved.slot != SensorGrid::kNoSlot)
            st(liveCollider(moved)).restPlace = st(c).restPlace;
        slots[st(c).slot].lying = false;
        if (leaveGroup)
            lyingUnder.leave(st(c).group, [this](ColliderRef r) -> GroupPlace& { return st(liveCollider(r)).group; });
        st(c).gridRound = 0;
    }
    st(c).rest = ColliderState::kAwake;
    PhysicsAccess::watch(*c, false);
    rests[st(c).place] = 0;
}

// Read backwards, the table says how a mode is entered: Resting from Free and from nothing else,
// OutOfTree from Solid or itself. A resting body can go nowhere but Free, so switching it off or
// making it solid takes a wake() first.
bool PhysicsSystem::Impl::canChange(Mode from, Mode to) {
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

// The body must have no fixtures by now. One that was solid earlier and lost them is still in
// `world`, so it goes back to `park` here; afterwards pushBodies and pullBodies skip it on its
// bodyRests flag alone.
void PhysicsSystem::Impl::layToRest(Rigidbody2D* rb) {
    XH_ASSERT(st(rb).solidFixtures == 0 && !st(rb).body->GetFixtureList());
    if (inWorld(rb)) rehouse(rb, park);
    setMode(rb, Mode::Resting);
    bodyRests[st(rb).place] = 1;
    PhysicsAccess::watch(*rb, true);
    st(rb).group = restingUnder.join(refOf(rb), rb->transform().parent(), lineages);
}

// A Box2D body cannot change worlds, so it is copied into the other one and the old one destroyed;
// st(rb).body then names the copy, and pointers taken earlier are dead. Fixtures are not copied,
// hence the assertion that there are none.
void PhysicsSystem::Impl::rehouse(Rigidbody2D* rb, b2World& to) {
    b2Body* from = st(rb).body;
    XH_ASSERT(from->GetWorld() != &to && !from->GetFixtureList());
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
    st(rb).body = body;
}

void PhysicsSystem::Impl::wake(Rigidbody2D* rb, bool leaveGroup) {
    if (st(rb).mode != Mode::Resting) return;
    PhysicsAccess::watch(*rb, false);
    bodyRests[st(rb).place] = 0;
    if (leaveGroup)
        restingUnder.leave(st(rb).group, [this](BodyRef r) -> GroupPlace& { return st(liveBody(r)).group; });
    setMode(rb, Mode::Free);  // still in `park`: admitted at the next step if it is solid
    entering.push_back(refOf(rb));
}

// A memo of one entry: siblings that follow each other in the list pay for their parent's matrix
// and inverse once. The result refers to that entry, so it holds until the next call with another
// parent or stamp; parent must not be null.
const PhysicsSystem::Impl::ParentFrame& PhysicsSystem::Impl::frameOfParent(const Transform* parent, uint64_t stamp) {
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

PhysicsSystem::Impl::Pose PhysicsSystem::Impl::poseOf(const Transform& t, const BodyChain& chain) {
    Vec3 lp = t.localPosition(), ls = t.localScale();
    // Without a parent the local values are the world's. Otherwise the angles add up, so a parent
    // at 30 degrees and a local 15 give 45, about 0.785 radians, and the scales multiply axis by
    // axis.
    if (!t.parent()) return {lp.xy(), t.localRotation() * kDegToRad, ls};
    const ParentFrame& f = frameOfParent(t.parent(), chain.above);
    return {f.toWorld.apply(lp).xy(),
            (f.rotation + t.localRotation()) * kDegToRad,
            {ls.x * f.scale.x, ls.y * f.scale.y, ls.z * f.scale.z}};
}

void PhysicsSystem::Impl::pushBodies() {
    driven.clear();
    parentFrame_.parent = nullptr;
    lineages.newPass();
    // Before admit(), because each body woken here queues itself for it.
    restingUnder.wakeMoved(
        lineages, [this](BodyRef r) { return liveBody(r)->transform().parent(); },
        [this](BodyRef r) { wake(liveBody(r), /*leaveGroup=*/false); });
    admit();
    for (size_t i = 0; i < bodies.size(); ++i) {
        prefetchAhead(bodies, i);
        if (bodyRests[i]) continue;
        Rigidbody2D* rb = bodies[i];
        BodyState& s = st(rb);
        b2Body* b = s.body;
        Transform& t = rb->transform();
        BodyChain chain = bodyChain(t, lineages.of(t.parent()));
        if (!chain.active || !rb->simulated() || rb->gameObject().isDestroying()) {
            setMode(rb, Mode::Off);
            // A force asked for while the body is off is dropped, so it does not kick in when the
            // body comes back.
            s.pendingForce = {};
            continue;
        }
        // A moving body with nothing solid is only moved: the physics does that itself, and
        // Box2D never sees it (no island of its own, no clock reads for it).
        const bool free = b->GetType() != b2_staticBody && s.solidFixtures == 0;
        const bool live = s.mode != Mode::Off;
        const bool placed = live && chain.stamp == s.chainStamp;  // where it was left
        if (!live) {
            // First placement or back from inactive: put it where the transform is.
            Pose pose = poseOf(t, chain);
            markScale(rb, pose.scale);
            b->SetTransform(toB2(pose.position), pose.angle);
        } else if (chain.stamp != s.chainStamp) {
            Pose pose = poseOf(t, chain);
            markScale(rb, pose.scale);
            Vec2 target = pose.position;
            float angle = pose.angle;
            b2Vec2 at = b->GetPosition();
            Vec2 delta = target - fromB2(at);
            bool turned = std::fabs(angle - b->GetAngle()) > 1e-5f;
            bool moved = delta.x != 0 || delta.y != 0;
            // A short move of a solid dynamic body is left for drive(), which turns it into
            // velocity so that Box2D meets obstacles on the way. Longer moves, and those of free
            // or kinematic bodies, are placements. A turn is applied at the old position, so delta
            // still holds the whole way.
            if (b->GetType() == b2_dynamicBody && !free && delta.sqrLength() < kMaxDrivenMove * kMaxDrivenMove) {
                if (turned) b->SetTransform(at, angle);
                s.moveDelta = delta;
            } else if (moved || turned) {
                b->SetTransform(toB2(target), angle);
                b->SetAwake(true);
            }
        }
        if (free) {
            setMode(rb, Mode::Free);
        } else if (s.mode != Mode::OutOfTree) {    // the crowd pass decides that
            if (!inWorld(rb)) rehouse(rb, world);  // made static while free
            setMode(rb, Mode::Solid);
        }
        s.chainStamp = chain.stamp;
        s.lastPos = fromB2(b->GetPosition());
        s.lastAngle = b->GetAngle();
        bool force = s.pendingForce.x != 0 || s.pendingForce.y != 0;
        bool move = s.moveDelta.x != 0 || s.moveDelta.y != 0;
        if (force || move) driven.push_back(rb);
        // This step moves it nowhere; from the next one it rests.
        const b2Vec2 v = b->GetLinearVelocity();
        // `placed` needs the stamp left by the step before, so a body just placed or moved by code
        // waits at least one more step.
        if (free && placed && !force && !move && v.x == 0 && v.y == 0 && b->GetAngularVelocity() == 0) layToRest(rb);
    }
}

// The collider's frame as seen from its body's pose. Box2D bodies have no scale, so scale stays in
// the frame, and on the body's own object it is all that is left. For a body at (10, 0) turned 90
// degrees, a child collider at world (10, 2) comes out at (2, 0).
Affine PhysicsSystem::Impl::frameOf(const Collider2D* c, bool onBody) {
    if (onBody) {
        Vec3 s = c->transform().lossyScale();
        Affine f;
        f.a = s.x;
        f.d = s.y;
        return f;
    }
    Affine w = c->transform().localToWorld();
    if (!st(c).rb) return w;
    const Transform& bt = st(c).rb->transform();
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

void PhysicsSystem::Impl::build(Collider2D* c, const Affine& frame) {
    ColliderState& s = st(c);
    if (s.rb) wake(s.rb);
    destroyFixtures(c, /*hold=*/s.built);
    FixtureSink sink(frame);
    if (c->isTrigger()) {
        // Matched by the grid: no fixture, no place in Box2D's tree, no share of the mass. The
        // shapes go straight into a store slot, into the room its last holder left.
        uint32_t slot;
        if (freeSensors.empty()) {
            slot = static_cast<uint32_t>(sensorStore.size());
            sensorStore.emplace_back();
        } else {
            slot = freeSensors.back();
            freeSensors.pop_back();
        }
        SensorShapes& shapes = sensorStore[slot];
        XH_ASSERT(shapes.circles.empty() && shapes.polygons.empty());
        sink.circles.swap(shapes.circles);
        sink.polygons.swap(shapes.polygons);
        c->describe(sink);
        sink.circles.swap(shapes.circles);
        sink.polygons.swap(shapes.polygons);
        s.sensor = slot;
        s.built = true;
        s.frame = frame;
        return;
    }
    c->describe(sink);
    // Into Box2D's world before it gets fixtures, unless it has nothing to build.
    if (s.rb && !inWorld(s.rb) && !(sink.circles.empty() && sink.polygons.empty())) rehouse(s.rb, world);
    // Asked for after rehouse(), which replaces the b2Body.
    b2Body* body = bodyOf(c);
    s.round = sink.circles.size() == 1 && sink.polygons.empty();
    s.crowd = s.round && (c->category() & crowdLayers) && s.rb && s.rb->bodyType() == BodyType::Dynamic;
    if (s.round) {
        s.roundCenter = fromB2(sink.circles[0].m_p);
        s.roundRadius = sink.circles[0].m_radius;
    }
    b2FixtureDef def;
    def.density = 1;
    def.friction = kFriction;
    def.isSensor = c->isTrigger();
    def.filter.categoryBits = c->category();
    def.filter.maskBits = c->mask();
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    for (const b2CircleShape& shape : sink.circles) {
        def.shape = &shape;
        s.fixtures.push_back(body->CreateFixture(&def));
    }
    for (const b2PolygonShape& shape : sink.polygons) {
        def.shape = &shape;
        s.fixtures.push_back(body->CreateFixture(&def));
    }
    s.built = true;
    s.frame = frame;
    if (Rigidbody2D* rb = s.rb) {
        // Each CreateFixture with a density makes Box2D recompute the mass, so it is set again
        // once all are in.
        applyMass(rb);
        st(rb).solidFixtures += static_cast<uint32_t>(s.fixtures.size());
        // Solid now: Box2D moves it from this step on.
        if (!s.fixtures.empty() && (st(rb).mode == Mode::Free || st(rb).mode == Mode::OutOfTree))
            setMode(rb, Mode::Solid);
    }
}

// Refills the live lists each step. A collider goes to liveSensors or liveSolids by what it has
// built, and separately to at most one of liveCrowd, liveRound and liveWalls, so a crowd circle is
// in both liveSolids and liveCrowd. Lying, disabled and inactive ones are in none. pushBodies has
// to come first, as the body modes are read here.
void PhysicsSystem::Impl::syncColliders() {
    liveSensors.clear();
    liveSolids.clear();
    liveCrowd.clear();
    liveRound.clear();
    liveWalls.clear();
    lineages.newPass();
    lyingUnder.wakeMoved(
        lineages, [this](ColliderRef r) { return liveCollider(r)->transform().parent(); },
        [this](ColliderRef r) { wake(liveCollider(r), /*leaveGroup=*/false); });
    for (size_t i = 0; i < colliders.size(); ++i) {
        if (rests[i]) continue;
        Collider2D* c = colliders[i];
        ColliderState& s = st(c);
        // Disabled with nothing built: where it belongs is worked out once it is enabled.
        if (!c->enabled() && !s.built) {
            switchOff(c);
            continue;
        }
        GameObject& go = c->gameObject();
        // A collider on the body's own object has no chain to walk: the default Chain keeps the
        // same stamp, so the body's moves do not touch its fixtures.
        bool onBody = s.rb && &s.rb->gameObject() == &go;
        Chain chain;
        if (!onBody) {
            chain = chainOf(c->transform(), s.rb);
            if (!chain.reachedStop || chain.stamp != s.chainStamp) {
                // Moved or reparented: it may belong to another body now.
                Rigidbody2D* rb = nearestBody(c);
                if (rb != s.rb) {
                    attach(c, rb);
                    onBody = rb && &rb->gameObject() == &go;
                    chain = onBody ? Chain{} : chainOf(c->transform(), rb);
                }
            }
        }
        if (!c->enabled() || go.isDestroying() || !chain.active) {
            if (s.built) destroyFixtures(c, false);
            s.chainStamp = chain.stamp;
            continue;
        }
        bool changed = false;
        if (!s.built || s.dirty || chain.stamp != s.chainStamp) {
            changed = true;
            s.chainStamp = chain.stamp;
            Affine frame = frameOf(c, onBody);
            // A changed stamp means something on the chain was touched, not that the shape moved
            // against its body; clean fixtures, and with them their contacts, are replaced only if
            // the frame really differs.
            if (!s.built || s.dirty || !nearlyEqual(frame, s.frame)) build(c, frame);
            s.dirty = false;
        }
        if (s.rb && st(s.rb).mode == Mode::Off) continue;
        if (!changed && canLie(c)) {
            layDown(c);
            continue;
        }
        if (s.sensor)
            liveSensors.push_back(c);
        else if (!s.fixtures.empty())
            liveSolids.push_back(c);
        if (s.crowd)
            liveCrowd.push_back(c);
        else if (s.round && crowdLayers)
            liveRound.push_back(c);
        else if (crowdLayers && !c->isTrigger() && bodyOf(c)->GetType() == b2_staticBody)
            liveWalls.push_back(c);
    }
}

void PhysicsSystem::Impl::drive() {
    for (Rigidbody2D* rb : driven) {
        BodyState& s = st(rb);
        b2Body* b = s.body;
        Vec2 force = s.pendingForce, delta = s.moveDelta;
        s.pendingForce = {};
        s.moveDelta = {};
        if (b->GetType() != b2_dynamicBody) continue;
        s.stepForce = force;
        if ((force.x != 0 || force.y != 0) && s.mode == Mode::Solid) b->ApplyForceToCenter(toB2(force), true);
        if (delta.x == 0 && delta.y == 0) continue;
        // Box2D damps after adding forces: v' = (v + dt F / m) / (1 + dt c).
        float damp = 1 + kDt * b->GetLinearDamping();
        Vec2 v = fromB2(b->GetLinearVelocity());
        // The velocity this step would have left without the move; pullBodies puts it back, over
        // anything contacts did to it during the step.
        s.restoreVelocity = (v + force * (kDt / b->GetMass())) / damp;
        // With a step of 0.02 s, damping 5 and a move of 0.1, damp is 1.1 and the added speed 0.1
        // * 55 = 5.5; Box2D damps it to 5, and 5 * 0.02 is the 0.1 wanted.
        b->SetLinearVelocity(toB2(v + delta * (damp / kDt)));
        s.driven = true;
    }
}

// Restores the velocities drive() borrowed before anything else, because the loop over the bodies
// clears the driven flags.
void PhysicsSystem::Impl::pullBodies() {
    // A free body is never driven (its code moves are placements): this touches none of them.
    for (Rigidbody2D* rb : driven)
        if (st(rb).driven) st(rb).body->SetLinearVelocity(toB2(st(rb).restoreVelocity));
    parentFrame_.parent = nullptr;
    lineages.newPass();
    for (size_t i = 0; i < bodies.size(); ++i) {
        prefetchAhead(bodies, i);
        if (bodyRests[i]) continue;  // moved by nothing
        Rigidbody2D* rb = bodies[i];
        BodyState& s = st(rb);
        b2Body* b = s.body;
        if (s.mode == Mode::Off || b->GetType() == b2_staticBody) continue;
        if (s.mode == Mode::Free) {
            XH_ASSERT(!s.driven);
            stepAlone(b, b->GetLinearVelocity(), b->GetAngularVelocity(), s.stepForce);
        }
        Vec2 p = fromB2(b->GetPosition());
        float angle = b->GetAngle();
        // A driven body counts as moved even if it ended where it began: code had already put its
        // transform at the target, so one held back by a wall must be pulled back from there.
        bool moved = s.driven || p != s.lastPos;
        bool turned = !rb->freezeRotation() && angle != s.lastAngle;
        if (!moved && !turned) continue;
        Transform& t = rb->transform();
        BodyChain chain = bodyChain(t, lineages.of(t.parent()));
        if (moved) {
            // As setPosition: z stays local, the parent's frame maps x and y.
            float z = t.localPosition().z;
            Vec2 local = p;
            if (t.parent()) local = frameOfParent(t.parent(), chain.above).toLocal.apply(Vec3(p)).xy();
            t.setLocalPosition({local.x, local.y, z});
        }
        if (turned) t.setRotation(angle * kRadToDeg);
        // A body above others changes their lineages: the memo starts over.
        if (!t.children().empty()) lineages.newPass();
        // Taken after the writes above, so the next pushBodies finds the stamp it expects and does
        // not take this move for one made by code.
        s.chainStamp = link(chain.above, &t);
        s.lastPos = p;
        s.lastAngle = angle;
        s.driven = false;
    }
    // Kept until now because stepAlone reads it for the free bodies.
    for (Rigidbody2D* rb : driven) st(rb).stepForce = {};
}

}  // namespace xh
