// Behaviour attached to a GameObject. The World calls the lifecycle hooks in a fixed order:
// awake when added, start once before the first step, then fixedUpdate / update every
// step and frame while the object is active, onDestroy when the object is removed.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace xh {

class GameObject;
class Transform;
class World;
class Collider2D;
class Wiring;

class Component : public Object {
public:
    ~Component() override = default;

    // Frees a component the way its object made it: from the World's pool (GameObject.h).
    struct Release {
        void operator()(Component* c) const noexcept;
    };

    GameObject& gameObject() const { return *owner_; }
    // Both are set when the component is attached and fixed for its life; read in every hot
    // loop, they are a load each.
    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an active object, and not being destroyed.
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void start() {}
    // Called only for kinds that override them: whether a kind does is read from its type when
    // it is added (GameObject::addComponent), so an override may call these defaults freely.
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void onDestroy() {}
    // Names the fields the scene must set on this component (Wiring::require), so a scene
    // built with one of them empty stops at start-up naming it. Optional fields are left out.
    virtual void checkWiring(Wiring& /*w*/) const {}

    // Contacts, delivered to the components of the collider's object and of its rigidbody's object.
    // The defaults note that this component has no such handler, so the physics skips it after
    // the first call instead of calling it for every contact of every step.
    virtual void onTriggerEnter2D(Collider2D& /*other*/) { noteUnhandled(kNoTriggerEnter); }
    virtual void onTriggerStay2D(Collider2D& /*other*/) { noteUnhandled(kNoTriggerStay); }
    virtual void onCollisionStay2D(Collider2D& /*other*/) { noteUnhandled(kNoCollisionStay); }
    static constexpr uint8_t kNoTriggerEnter = 1, kNoTriggerStay = 2, kNoCollisionStay = 4;
    // Which of the contact handlers above are known to be the defaults.
    uint8_t unhandledContacts() const { return unhandled_; }

    // Named routines: the body runs at once up to its first wait; stopping by name ends
    // every routine of this component started under that name.
    void startRoutine(const std::string& name, Routine routine);
    void stopRoutine(const std::string& name);
    void stopAllRoutines();
    bool isRoutineRunning(const std::string& name) const;

    template <class T>
    T* getComponent() const;

    // A component that knows its fixedUpdate would do nothing until something wakes it may leave
    // the fixed step: the step then passes it by without reading it. It keeps its place in the
    // order, so one woken before its turn in a step is called at that turn.
    void setDormant(bool on);
    bool dormant() const { return dormant_; }
    // Whether this one's fixedUpdate comes after that one's in every step.
    bool fixedUpdateFollows(const Component& other) const { return slot_[kFixedHook] > other.slot_[kFixedHook]; }

protected:
    // While on, onWatchedChange() is called when this component's enabled flag, its object's
    // own placement, its object's or an ancestor's activity or parent changes, or its object
    // is marked for removal; not when an ancestor is moved. For systems that keep thousands of
    // resting objects out of their per-step passes.
    void setWatching(bool on);
    bool watching() const { return watching_; }
    virtual void onWatchedChange() {}

private:
    friend class GameObject;
    friend class World;
    void noteUnhandled(uint8_t kind);
    // Marks it removed: its Refs read empty from here, and the World's loops see it on this
    // component's own memory rather than on its lifeline's.
    void die() {
        dead_ = true;
        kill();
    }
    GameObject* owner_ = nullptr;
    Transform* transform_ = nullptr;  // the owner's
    World* world_ = nullptr;
    static constexpr size_t kFixedHook = 0, kFrameHook = 1;
    size_t slot_[2] = {0, 0};          // places in the World's fixed-step and frame lists
    bool noHook_[2] = {false, false};  // its kind has only the default of that hook
    bool noStart_ = false;             // its kind has only the default start
    bool enabled_ = true;
    bool started_ = false;
    bool destroying_ = false;  // mirrors the owner's flag so the step loop stays on this object
    uint8_t unhandled_ = 0;
    mutable bool activeCache_ = false;
    mutable bool activeKnown_ = false;  // cleared when this object or an ancestor changes
    bool parked_ = false;               // its start waits for it to become active and enabled
    size_t pendingAt_ = 0;              // its place among the World's waiting starts
    bool watching_ = false;
    bool dormant_ = false;
    bool dead_ = false;
    uint32_t bytes_ = 0;  // the size it was made with, which its memory goes back with
};

}  // namespace xh
