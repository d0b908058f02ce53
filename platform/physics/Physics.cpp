// The physics' step and the components' side of it: PhysicsSystem, Rigidbody2D and Collider2D
// calls, each handed to the units in PhysicsImpl.h.
#include <stdexcept>
#include <string>

#include "platform/physics/PhysicsImpl.h"

namespace xh {

// The order matters: drive() turns code moves and forces into velocity before separateCrowd()
// predicts positions from it, and the crowd's push has to be in the velocities before Box2D steps.
// dispatch() comes last, so callbacks see transforms that pullBodies() has already brought up to
// date.
void PhysicsSystem::Impl::step() {
    pushBodies();
    syncColliders();
    drive();
    separateCrowd();
    matchTriggers();
    world.Step(kDt, kVelocityIterations, kPositionIterations);
    // Has to precede settleCrowd(): a member put to sleep has zero velocity in Box2D until this
    // restores it, and settleCrowd() reads that velocity to work out how much of the push was used
    // up.
    moveRestingMembers();
    settleCrowd();
    pullBodies();
    dropHeld();
    dispatch();
}

// ---- PhysicsSystem -----------------------------------------------------------------------

std::string PhysicsSystem::box2dMismatch(int major, int minor, int revision) {
    // The revision is not compared, only reported: another patch release of the same major.minor
    // passes. An empty result means a match.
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
    // Created on first demand, so whichever component awakes first in a world sets up its physics.
    if (PhysicsSystem* s = world.system<PhysicsSystem>()) return *s;
    return *world.addSystem(std::make_unique<PhysicsSystem>());
}

void PhysicsSystem::fixedStep(World&) {
    impl_->step();
}

size_t PhysicsSystem::touchingPairCount() const {
    size_t n = 0;
    // A pair may stay listed with a touching count of 0 while fixtures are rebuilt, until
    // dropHeld(), so entries are tested rather than counted by size.
    for (const Impl::Pair& p : impl_->pairs) n += p.touching > 0;
    return n + impl_->overlapsNow.size();
}

void PhysicsSystem::setCrowdLayers(uint16_t categories) {
    // XOR leaves the layers whose membership flips: from 0110 to 0011 gives 0101, so a solid
    // collider on layer 0010 alone is not rebuilt.
    const uint16_t changed = impl_->crowdLayers ^ categories;
    impl_->crowdLayers = categories;
    for (Collider2D* c : impl_->colliders)
        if (!c->isTrigger() && (c->category() & changed)) Impl::st(c).dirty = true;  // rebuilt, in or out of the crowd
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
    if (system_ && state_.body) system_->impl_->removeBody(this);
}

void Rigidbody2D::wakeUp() {
    if (system_) system_->impl_->wake(this);
}

void PhysicsSystem::Impl::placeAt(Rigidbody2D* rb, Vec2 position) {
    BodyState& s = st(rb);
    s.body->SetTransform(toB2(position), s.body->GetAngle());
    s.body->SetAwake(true);
    // teleport() has already moved the transform, so this stamp includes the move.
    s.chainStamp = walkBody(rb->transform()).stamp;
    s.lastPos = position;
}

void PhysicsSystem::Impl::applyMass(Rigidbody2D* rb) {
    b2Body* b = st(rb).body;
    if (!b || b->GetType() != b2_dynamicBody) return;
    // With no fixtures (a shot), Box2D's own reckoning gives mass 1 at the origin, no inertia;
    // SetMassData below moves the centre as it would.
    b2MassData md{1, b2Vec2_zero, 0};
    if (b->GetFixtureList()) {
        b->ResetMassData();
        b->GetMassData(&md);
    }
    // The floor keeps the mass positive; separateCrowd() and pushedAndDamped() divide by it.
    float m = std::max(rb->mass(), 1e-6f);
    // Inertia grows in proportion to mass for the same shape: fixtures giving mass 2 and inertia 6
    // become inertia 12 under a component mass of 4. The test avoids dividing by zero.
    if (md.mass > 0) md.I *= m / md.mass;
    md.mass = m;
    b->SetMassData(&md);
}

void Rigidbody2D::setBodyType(BodyType type) {
    restless();
    type_ = type;
    // A crowd member only while dynamic.
    for (Collider2D* c : state_.colliders)
        if (ColliderState& s = PhysicsAccess::of(*c); s.crowd || (system_ && (c->category() & system_->crowdLayers())))
            s.dirty = true;
    if (!state_.body) return;
    state_.body->SetType(toB2(type));
    PhysicsSystem::Impl::applyMass(this);
}

void Rigidbody2D::setMass(float mass) {
    restless();
    mass_ = mass;
    PhysicsSystem::Impl::applyMass(this);
}

void Rigidbody2D::setFreezeRotation(bool on) {
    restless();
    freezeRotation_ = on;
    if (!state_.body) return;
    state_.body->SetFixedRotation(on);
    // Box2D recomputes mass from the fixtures when fixed rotation changes, so the component's mass
    // has to be put back afterwards. setBodyType() does the same after SetType().
    PhysicsSystem::Impl::applyMass(this);
}

void Rigidbody2D::setLinearDamping(float damping) {
    restless();
    linearDamping_ = damping;
    if (state_.body) state_.body->SetLinearDamping(damping);
}

void Rigidbody2D::setSimulated(bool on) {
    restless();
    simulated_ = on;
    if (on || !state_.body) return;
    system_->impl_->setMode(this, BodyMode::Off);  // the next step re-places it
}

Vec2 Rigidbody2D::velocity() const {
    return state_.body ? fromB2(state_.body->GetLinearVelocity()) : Vec2{};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    restless();
    if (state_.body) state_.body->SetLinearVelocity(toB2(v));
}

// A Force is summed until the step uses it, and is kept even before the body exists. The other
// branch changes velocity at once by force / mass, so 3 on a mass of 2 adds 1.5; it does nothing
// without a dynamic body.
void Rigidbody2D::addForce(Vec2 force, ForceMode mode) {
    restless();
    if (mode == ForceMode::Force) {
        state_.pendingForce += force;
    } else if (state_.body && state_.body->GetType() == b2_dynamicBody) {
        state_.body->ApplyLinearImpulseToCenter(toB2(force), true);
    }
}

void Rigidbody2D::teleport(Vec2 position) {
    restless();
    Transform& t = transform();
    t.setPosition({position.x, position.y, t.position().z});
    if (!state_.body || state_.mode == BodyMode::Off) return;  // placed when it is enabled
    PhysicsSystem::Impl::placeAt(this, position);
}

Vec2 Rigidbody2D::position() const {
    // While the mode is Off the transform is the authority, since teleport() then moves it without
    // touching the Box2D body.
    return state_.body && state_.mode != BodyMode::Off ? fromB2(state_.body->GetPosition())
                                                       : transform().position().xy();
}

// ---- Collider2D --------------------------------------------------------------------------

void Collider2D::awake() {
    system_ = &PhysicsSystem::of(world());
    system_->impl_->addCollider(this);
}

void Collider2D::onDestroy() {
    if (system_) system_->impl_->removeCollider(this);
    // With this null, a later restless() or setLayer() no longer reaches the physics.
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
    if (state_.rest == ColliderState::kOff && !enabled()) return;  // switched off: only being enabled matters
    restless();
}

void Collider2D::restless() {
    if (system_) system_->impl_->wake(this);
}

void Collider2D::setLayer(uint16_t category, uint16_t mask) {
    if (state_.rest == ColliderState::kLying) restless();
    // Must run before category_ is overwritten, or the XOR would be 0. Going from 001 to 011 with
    // crowd layer 010 gives 010, so the collider is reshaped; a change of mask alone is not a
    // reason to.
    if (system_ && ((category ^ category_) & system_->crowdLayers())) reshape();  // joins or leaves the crowd
    category_ = category;
    mask_ = mask;
    b2Filter filter;
    filter.categoryBits = category;
    filter.maskBits = mask;
    // Solid fixtures take the new filter in place, without a rebuild; ShouldCollide() falls back
    // on these bits unless both colliders are crowd members.
    for (b2Fixture* f : state_.fixtures) f->SetFilterData(filter);
}

}  // namespace xh
