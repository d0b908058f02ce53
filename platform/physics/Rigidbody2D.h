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
#include "platform/physics/PhysicsState.h"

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
    const std::vector<Collider2D*>& colliders() const { return state_.colliders; }

protected:
    void onWatchedChange() override { restless(); }

private:
    friend struct PhysicsAccess;  // the physics' one way to state_
    void restless() {
        if (state_.mode == BodyMode::Resting) wakeUp();
    }
    void wakeUp();

    PhysicsSystem* system_ = nullptr;
    BodyType type_;
    float mass_ = 1;
    bool freezeRotation_ = true;
    float linearDamping_ = 0;
    bool simulated_ = true;
    BodyState state_;  // the physics' (see PhysicsState.h)
};

}  // namespace xh
