// Contact dispatch: Box2D's begin / end contact kept as solid pairs, and the callbacks of a
// step sent from a snapshot of them and of the trigger pairs, each checked before every call.
// Owns pairs, index, held and events.
#include "platform/physics/PhysicsImpl.h"

namespace xh {

void PhysicsSystem::Impl::BeginContact(b2Contact* contact) {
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

void PhysicsSystem::Impl::EndContact(b2Contact* contact) {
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

void PhysicsSystem::Impl::removePair(std::unordered_map<PairKey, uint32_t, PairKeyHash>::iterator it) {
    uint32_t i = it->second;
    index.erase(it);
    if (i + 1 != pairs.size()) {
        pairs[i] = pairs.back();
        index[PairKey::of(pairs[i].a, pairs[i].b)] = i;
    }
    pairs.pop_back();
}

bool PhysicsSystem::Impl::current(const Event& e, const Collider2D* a, const Collider2D* b) const {
    if (e.grid) return simulated(a) && simulated(b);  // taking a body out ends at once
    if (!endedWhileDispatching) return true;
    auto it = index.find(PairKey::of(a, b));
    if (it == index.end()) return false;
    const Pair& p = pairs[it->second];
    return p.serial == e.serial && p.touching > 0;
}

bool PhysicsSystem::Impl::valid(const Event& e, const Collider2D* a, const Collider2D* b) const {
    return current(e, a, b) && live(a) && live(b);
}

void PhysicsSystem::Impl::call(Component* comp, Kind kind, Collider2D& other) {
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

void PhysicsSystem::Impl::deliver(const Event& e, Collider2D* self, Collider2D* other) {
    const uint8_t skip = e.kind == Kind::TriggerEnter  ? Component::kNoTriggerEnter
                         : e.kind == Kind::TriggerStay ? Component::kNoTriggerStay
                                                       : Component::kNoCollisionStay;
    for (int k = 0; k < 2; ++k) {
        GameObject* go = &self->gameObject();
        if (k == 1) {
            if (!st(self).rb || &st(self).rb->gameObject() == go) return;
            go = &st(self).rb->gameObject();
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

void PhysicsSystem::Impl::dispatch() {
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

}  // namespace xh
