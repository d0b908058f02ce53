// Body sync: registration of bodies and colliders, their rest, and keeping Box2D in step with
// the components: active flags, code moves and forces before the step, fixtures following
// shapes and scale, transforms pulled back after it. Owns bodies, colliders, their rest flags
// and groups, the collider slots and every change of a body's mode but the crowd pass's.
#include "platform/physics/PhysicsImpl.h"

namespace xh {

void PhysicsSystem::Impl::releaseSensor(Collider2D* c) {
    if (!c->sensor_) return;
    SensorShapes& s = sensorStore[c->sensor_];
    s.circles.clear();
    s.polygons.clear();
    freeSensors.push_back(c->sensor_);
    c->sensor_ = 0;
}

void PhysicsSystem::Impl::destroyFixtures(Collider2D* c, bool hold) {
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

void PhysicsSystem::Impl::attach(Collider2D* c, Rigidbody2D* rb) {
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

void PhysicsSystem::Impl::addBody(Rigidbody2D* rb) {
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

void PhysicsSystem::Impl::removeBody(Rigidbody2D* rb) {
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

void PhysicsSystem::Impl::addCollider(Collider2D* c) {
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

void PhysicsSystem::Impl::removeCollider(Collider2D* c) {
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

void PhysicsSystem::Impl::layDown(Collider2D* c) {
    rests[c->slot_] = 1;
    c->rest_ = Collider2D::kLying;
    c->setWatching(true);
    c->restPlace_ = grid.rest(entryOf(c, *c->gridShape_, c->gridBox_, ground, /*still=*/true));
    slots[c->tableSlot_].lying = true;
    lyingUnder.join(c, c->transform().parent(), lineages);
}

void PhysicsSystem::Impl::wake(Collider2D* c, bool leaveGroup) {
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

void PhysicsSystem::Impl::layToRest(Rigidbody2D* rb) {
    XH_ASSERT(rb->solidFixtures_ == 0 && !rb->body_->GetFixtureList());
    setMode(rb, Mode::Resting);
    bodyRests[rb->slot_] = 1;
    rb->setWatching(true);
    restingUnder.join(rb, rb->transform().parent(), lineages);
    rehouse(rb, park);
}

void PhysicsSystem::Impl::rehouse(Rigidbody2D* rb, b2World& to) {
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

void PhysicsSystem::Impl::wake(Rigidbody2D* rb, bool leaveGroup) {
    if (rb->mode_ != Mode::Resting) return;
    rb->setWatching(false);
    bodyRests[rb->slot_] = 0;
    if (leaveGroup) restingUnder.leave(rb);
    rehouse(rb, world);
    setMode(rb, Mode::Free);
}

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
    if (!t.parent()) return {lp.xy(), t.localRotation() * kDegToRad, ls};
    const ParentFrame& f = frameOfParent(t.parent(), chain.above);
    return {f.toWorld.apply(lp).xy(),
            (f.rotation + t.localRotation()) * kDegToRad,
            {ls.x * f.scale.x, ls.y * f.scale.y, ls.z * f.scale.z}};
}

void PhysicsSystem::Impl::pushBodies() {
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
        if (free && placed && !force && !move && v.x == 0 && v.y == 0 && b->GetAngularVelocity() == 0) layToRest(rb);
    }
}

Affine PhysicsSystem::Impl::frameOf(const Collider2D* c, bool onBody) {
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

void PhysicsSystem::Impl::build(Collider2D* c, const Affine& frame) {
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

void PhysicsSystem::Impl::syncColliders() {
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

void PhysicsSystem::Impl::drive() {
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

void PhysicsSystem::Impl::pullBodies() {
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

}  // namespace xh
