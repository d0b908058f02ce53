// What the physics keeps of each Rigidbody2D and Collider2D from step to step. Each component
// holds its record by value (the step's loops read it beside the component, with no lookup),
// but the record is the physics': PhysicsSystem::Impl reads and writes it through
// PhysicsAccess, its one way in. The components' own settings (body type, mass, trigger flag,
// layers, offset) stay theirs: the physics reads them through their public getters only.
// Who writes what, besides the physics:
//   - a collider's shape and layer setters, and a body's setBodyType for its colliders, set
//     ColliderState::dirty; addForce adds to BodyState::pendingForce;
//   - the setters read the record (the body, the fixtures, the mode, the rest) to pass a
//     change on to Box2D or to wake what rests; the getters (attachedRigidbody, colliders,
//     velocity, position) read it.
// Nothing else in a record is written outside the physics (PhysicsSystem::Impl).
#pragma once
#include <box2d/b2_collision.h>

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

class b2Body;
class b2Fixture;

namespace xh {

class Collider2D;
class Rigidbody2D;

// Where a body stands with Box2D, changed only by the physics' setMode(), which asserts that
// the change is one of those below and sets Box2D's enabled flag from it (enabled only when
// Solid); Box2D's flags are never read back as the mode.
//   Off -> Solid | Free             placed (first step, or back from inactive / unsimulated)
//   Solid -> OutOfTree | Free | Off  the crowd pass lets it leave the tree; lost its solids
//   OutOfTree -> Solid | Off         near something again, or given fixtures
//   Free -> Solid | Resting | Off    given solids; stood still a step
//   Resting -> Free                  woken (it, its parent or anything about it changed)
enum class BodyMode : uint8_t {
    Off,        // not placed, inactive, unsimulated or being destroyed: takes part in nothing
    Solid,      // in Box2D's world and tree, stepped by Box2D
    OutOfTree,  // a crowd member far from all it can meet: moved by the physics, out of the tree
    Free,       // nothing solid: moved by the physics exactly as Box2D would move it alone,
                // outside Box2D's stepped world unless it was solid since it came in
    Resting,    // free and still: out of every pass, waiting outside Box2D's stepped world
};

// A place among the things resting under one parent: the group's key (the parent's address,
// compared, never followed) and the place in it.
struct GroupPlace {
    uintptr_t key = 0;
    uint32_t index = 0;
};

struct BodyState {
    // Read by every pass of the step.
    BodyMode mode = BodyMode::Off;
    bool driven = false;  // moved by code this step: its own velocity is put back after it
    b2Body* body = nullptr;
    uint32_t place = 0;          // in the physics' list of bodies (moves when one before it goes)
    uint32_t slot = 0;           // in the physics' body slots, held while it lives
    uint32_t solidFixtures = 0;  // Box2D fixtures of its colliders
    uint64_t chainStamp = 0;     // transform versions at the last sync
    Vec2 lastPos{};
    float lastAngle = 0;
    Vec3 scale{1, 1, 1};
    // Forces and code moves, for this step; pendingForce is also added to by addForce().
    Vec2 pendingForce{};
    Vec2 moveDelta{};        // code move turned into velocity this step
    Vec2 restoreVelocity{};  // own velocity to put back after the step
    Vec2 stepForce{};        // force acting in this step
    // The crowd: marks of one step, not modes. Given a crowd index in crowdStep; slept
    // through Box2D's step as a member in restStep.
    uint64_t crowdStep = 0;
    uint32_t crowdIndex = 0;  // this step's place among the crowd's bodies
    uint64_t restStep = 0;
    Vec2 crowdPush{};                    // how far the crowd pass moved it in its last step
    GroupPlace group;                    // Resting: its place among those resting under its parent
    std::vector<Collider2D*> colliders;  // whose fixtures live on it
};

struct ColliderState {
    // Read by every pass of the step.
    bool registered = false;  // between the component's awake and onDestroy
    bool built = false;
    bool dirty = true;   // also set by the component's setters: rebuilt at the next step
    bool round = false;  // solid, one circle on a body that moves
    bool crowd = false;  // and kept apart from the rest of the crowd by the crowd pass
    // Out of the step's passes until it changes: a trigger with no body lying still, or a
    // disabled collider with nothing built.
    enum Rest : uint8_t { kAwake, kLying, kOff };
    Rest rest = kAwake;
    Rigidbody2D* rb = nullptr;
    uint32_t id = 0;                   // creation serial: pair order that does not hang on addresses
    uint32_t place = 0;                // in the physics' list of colliders (moves when one before it goes)
    uint32_t slot = 0;                 // in the physics' per-collider tables, held while it lives
    uint32_t sensor = 0;               // triggers: their shapes in the physics' sensor store (0: none)
    uint64_t chainStamp = 0;           // transform versions below the body at the last build
    std::vector<b2Fixture*> fixtures;  // solid colliders: Box2D fixtures
    Vec2 roundCenter{};                // the round one's circle in body space
    float roundRadius = 0;
    // Where the trigger matching last placed it, to tell whether its pairs still hold.
    uint64_t gridRound = 0;  // 0: shapes rebuilt or dropped since
    float gridPose[4] = {};  // its body's position and rotation then
    uint32_t gridBody = 0;   // and that body (SensorGrid::Entry::body)
    uint16_t gridCategory = 0, gridMask = 0;
    bool gridTrigger = false, gridDynamic = false;
    // A trigger of one shape: its box then, which holds while it stands still.
    bool gridSingle = false;
    b2AABB gridBox{};
    Affine frame{};          // collider space to body space at the last build
    uint32_t restPlace = 0;  // lying: its place among the grid's resting entries
    GroupPlace group;        // and among those lying under the same parent
};

}  // namespace xh
