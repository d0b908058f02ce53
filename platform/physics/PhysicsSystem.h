// The Box2D world behind a World's Rigidbody2D and Collider2D components, one per World.
// Each fixed step, after every component's fixedUpdate, it
//   1. enables / disables bodies and fixtures to match active flags and enabled colliders,
//   2. pushes transforms moved by game code into the bodies (a dynamic body's move becomes
//      its velocity for this step, so crowds are solved instead of forced into overlap),
//   3. keeps the crowd apart (see setCrowdLayers), matches the triggers on its grid,
//   4. steps Box2D (0.02 s, 8 velocity / 3 position iterations, no gravity); bodies with nothing
//      solid (shots) are moved by the physics itself exactly as Box2D would move them alone,
//      so Box2D never spends an island on them,
//   5. pulls moving bodies back into their transforms,
//   6. sends the contact callbacks: every trigger enter of the step, then every stay.
//
// Contacts: a pair is a trigger pair when either collider is a trigger. A trigger pair gets
// onTriggerEnter2D in the step it begins and onTriggerStay2D in every step it overlaps
// (that one included); a solid pair gets onCollisionStay2D in every step it touches. Each
// side's callbacks go to the components of the collider's object and then of the object
// owning its rigidbody (once when that is the same object), with the other collider as the
// argument. Callbacks run from a snapshot taken after the step; a pair whose collider has
// been disabled, or whose object has been deactivated or destroyed, gets no further calls.
// Box2D gives two non-dynamic bodies (kinematic, static, colliders without a rigidbody) no
// contacts at all, triggers included. Bodies never sleep, so anything moved onto a resting
// body is seen.
//
// Rest: what does not change costs nothing per step. A trigger with no rigidbody that stood
// still for a step lies in the trigger grid as it stood; a body with nothing solid standing
// still and pushed by nothing waits out of Box2D's world; a disabled collider with nothing
// built waits too. They watch their objects (Component::setWatching) and wake the moment they,
// their parents or anything about them changes, so contacts and callbacks are exactly as if
// they had been looked at in every step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/System.h"

class b2World;

namespace xh {

class World;
class Rigidbody2D;
class Collider2D;

class PhysicsSystem : public System {
public:
    // Throws std::runtime_error (box2dMismatch()) when the linked Box2D is not the one written for.
    PhysicsSystem();
    ~PhysicsSystem() override;

    // The world's physics; added to the world on first use.
    static PhysicsSystem& of(World& world);

    void fixedStep(World& world) override;

    // Crowds: solid colliders of these categories that are one circle on a dynamic body are
    // kept apart from one another by the physics' own crowd pass instead of Box2D contacts
    // (much cheaper for hundreds of bodies pressing together); they meet everything else
    // through Box2D as before. Such pairs get no callbacks. None unless set. A member touching
    // nothing moving is moved by the physics as Box2D would move it alone; one also far from
    // everything else it can meet leaves Box2D's tree until it comes near something again.
    void setCrowdLayers(uint16_t categories);
    uint16_t crowdLayers() const;

    // Collider pairs touching after the last step (crowd pairs not included).
    size_t touchingPairCount() const;
    // The Box2D world itself, for debug drawing and measurements. Leave bodies and
    // fixtures that belong to components alone. It holds what Box2D solves: every fixture,
    // every body with one or static; bodies with nothing solid (shots) and bodies at rest
    // wait outside it, moved by the physics.
    b2World& box2d();

    // The physics leans on how Box2D 2.4 steps (its integration of a lone body is repeated here;
    // a sleeping body's contacts with static bodies are not updated; the solver wakes a body it
    // finds touching): another major.minor is refused. Empty when the linked Box2D is such a
    // one, else the reason.
    static constexpr int kBox2DMajor = 2, kBox2DMinor = 4;
    static std::string box2dMismatch(int major, int minor, int revision);

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace xh
