// An engine service stepped by the World (physics, tweens, input): hooks into the frame order.
#pragma once

namespace xh {

class World;

class System {
public:
    virtual ~System() = default;
    // Start of a frame, before any fixed step (input polling).
    virtual void beginFrame(World&) {}
    // Start of each fixed step, before any component's fixedUpdate (pose snapshots).
    virtual void beginFixedStep(World&) {}
    // After every component's fixedUpdate in a fixed step (the physics step and its contacts).
    virtual void fixedStep(World&) {}
    // After every component's update (tweens).
    virtual void update(World&) {}
};

}  // namespace xh
