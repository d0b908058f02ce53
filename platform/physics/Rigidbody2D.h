// A Box2D body for a GameObject. Colliders on the object and on its children (down to the
// next Rigidbody2D) become its fixtures.
//
// Moving: game code moves objects through their Transform. For a dynamic body with solid
// colliders a move is turned into velocity for the next step, so the body ends that step
// where it was put unless something blocks it; its own velocity is restored afterwards.
// Kinematic and static bodies, bodies whose colliders are all triggers, moves longer than
// Box2D's per-step limit and teleport() are placed directly, as are a body's first placement
// and its return from inactive or unsimulated. Use simulated, not the component's enabled
// flag, to take a body out of the simulation.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;

namespace xh {

class PhysicsSystem;
class Collider2D;

enum class BodyType { Dynamic, Kinematic, Static };

enum class ForceMode {
    Force,    // acts for the coming step: dv = F * dt / m
    Impulse,  // changes the velocity at once: dv = I / m
};

class Rigidbody2D : public Component {
public:
    explicit Rigidbody2D(BodyType type = BodyType::Dynamic) : type_(type) {}

    void awake() override;
    void onDestroy() override;

    BodyType bodyType() const { return type_; }
    void setBodyType(BodyType type);

    // Mass in kg regardless of collider sizes; 1 unless set.
    float mass() const { return mass_; }
    void setMass(float mass);

    // Rotation stays where the transform puts it; true unless set.
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);

    // Velocity lost per second, as Box2D's linear damping.
    float linearDamping() const { return linearDamping_; }
    void setLinearDamping(float damping);

    // A body that is not simulated takes part in nothing; its contacts end at once.
    bool simulated() const { return simulated_; }
    void setSimulated(bool on);

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    void addForce(Vec2 force, ForceMode mode = ForceMode::Force);

    // Puts the object and its body at a world position without sweeping through what
    // lies between.
    void teleport(Vec2 position);

    // World position of the body's origin (the transform's until the body is placed).
    Vec2 position() const;

    // Colliders whose fixtures live on this body.
    const std::vector<Collider2D*>& colliders() const { return colliders_; }

protected:
    void onWatchedChange() override { restless(); }

private:
    friend class PhysicsSystem;
    friend class Collider2D;
    template <class T>
    friend class RestGroups;
    void applyMass();
    void restless() {
        if (mode_ == Mode::Resting) wakeUp();
    }
    void wakeUp();

    // Where the body stands with Box2D, changed only by the physics' setMode(), which asserts
    // that the change is one of those below and sets Box2D's enabled flag from it (enabled only
    // when Solid); Box2D's flags are never read back as the mode.
    //   Off -> Solid | Free             placed (first step, or back from inactive / unsimulated)
    //   Solid -> OutOfTree | Free | Off  the crowd pass lets it leave the tree; lost its solids
    //   OutOfTree -> Solid | Off         near something again, or given fixtures
    //   Free -> Solid | Resting | Off    given solids; stood still a step
    //   Resting -> Free                  woken (it, its parent or anything about it changed)
    enum class Mode : uint8_t {
        Off,        // not placed, inactive, unsimulated or being destroyed: takes part in nothing
        Solid,      // in Box2D's world and tree, stepped by Box2D
        OutOfTree,  // a crowd member far from all it can meet: moved by the physics, out of the tree
        Free,       // nothing solid: moved by the physics exactly as Box2D would move it alone
        Resting,    // free and still: out of every pass, waiting in the physics' spare Box2D world
    };
    Mode mode_ = Mode::Off;

    PhysicsSystem* system_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;
    size_t slot_ = 0;

    BodyType type_;
    float mass_ = 1;
    bool freezeRotation_ = true;
    float linearDamping_ = 0;
    bool simulated_ = true;

    Vec2 pendingForce_{};
    Vec2 moveDelta_{};        // code move turned into velocity this step
    Vec2 restoreVelocity_{};  // own velocity to put back after the step
    // Marks of one step, not modes: moved by code (its velocity is put back after the step),
    // given a crowd index, slept through Box2D's step as a crowd member.
    bool driven_ = false;
    uint32_t solidFixtures_ = 0;  // Box2D fixtures of its colliders
    Vec2 stepForce_{};            // force acting in this step
    uint64_t crowdStep_ = 0;      // the step in which crowdIndex_ was given
    uint32_t crowdIndex_ = 0;     // this step's place among the crowd's bodies
    uint64_t restStep_ = 0;       // the step it last rested in, left out of Box2D's step
    Vec2 crowdPush_{};            // how far the crowd pass moved it in its last step
    uint64_t chainStamp_ = 0;     // transform versions at the last sync
    Vec3 scale_{1, 1, 1};
    Vec2 lastPos_{};
    float lastAngle_ = 0;
    // Resting: its place among those resting under its parent, and that parent.
    uint32_t groupPlace_ = 0;                // its place among those resting under its parent
    const Transform* restParent_ = nullptr;  // that parent
};

}  // namespace xh
