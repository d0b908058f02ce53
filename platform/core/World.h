// The scene: owns every GameObject and runs the frame in a fixed order.
//   1. input (systems' beginFrame)
//   2. each fixed step: start() of new components, fixedUpdate() of active components in
//      creation order, systems' fixedStep (physics + contacts), removal of destroyed objects
//   3. start() of new components, update(), systems' update (tweens), routines
//   4. render (by the driver, between advance() and endFrame())
//   5. end-of-frame routines
//
// What must hold between phases (checked by countersAgree() where asserts are on):
//   - hooks_[h] holds every live component whose kind has hook h, in creation order, as an
//     integer entry: the component's address with its marks (waiting to start, dormant) in the
//     low bits; 0 where one was removed. A kind without the hook has no entry (its slot_[h]
//     is where it would have been). deadHooks_[h] counts the zeros; compact() closes them up
//     and renumbers slot_[h].
//   - pendingStart_ holds the components not yet started, in creation order (a kind with only
//     the defaults of start and both hooks counts as started when it is added); its first
//     settledStarts_ were found unable to start and wait for recheck_; startHoles_ counts its
//     nulls; each waiting component's pendingAt_ is its place there.
//   - doomedWaiting_ is nonzero when an unstarted component was marked for removal since the
//     last flush (only then does a flush look among the waiting starts).
// Who may change what: components and objects are freed only by flushDestroyed(), never while
// a hook round or a system's step walks them (asserted); destroy() only marks. A hook round
// walks the entries there were when it began; newcomers are appended and wait for the next.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Pool.h"
#include "platform/core/Prefab.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"

namespace xh {

class World {
public:
    explicit World(uint32_t seed = 5489u);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    // Builds a fresh copy of the template at a world position and rotation, as a root object.
    GameObject* instantiate(const Prefab& prefab, Vec3 position = {}, float rotationZ = 0);
    // Deferred to the end of the current fixed step, or of the current frame phase.
    void destroy(GameObject* go);

    // One whole frame of realSeconds: phases 1-3, then render(), then phase 5.
    void frame(double realSeconds, const std::function<void()>& render = {});
    void advance(double realSeconds);  // phases 1-3
    void endFrame();                   // phase 5
    // Runs exactly one fixed step regardless of the time scale (tests and benchmarks).
    void fixedStepOnce();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Clock& clock() { return clock_; }
    Log& log() { return log_; }
    RoutineScheduler& routines() { return routines_; }

    template <class T>
    T* addSystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        systemIndex_[std::type_index(typeid(T))] = raw;
        systems_.push_back(std::move(s));
        return raw;
    }
    template <class T>
    T* system() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Wall time of the recent fixed steps in milliseconds (at most the last 250), oldest first.
    std::vector<float> recentStepMs() const;
    // The whole of each recent frame's update (advance: its fixed steps, the frame hooks, the
    // systems and routines; drawing excluded), in ms, with the fixed steps it ran; at most the
    // last 250 frames, oldest first.
    struct FrameWork {
        float ms = 0;
        int steps = 0;
    };
    std::vector<FrameWork> recentFrameWork() const;

    // Root objects in creation order.
    const std::vector<GameObject*>& roots();
    size_t objectCount() const { return objects_.size() - deadObjects_; }
    // Removes destroyed objects now (the World also does this at the end of each phase). Not
    // from inside a step or a hook round: the lists being walked would shrink under them.
    void flushDestroyed();
    // Whether the bookkeeping above agrees with the lists (a full walk: for checks and tests).
    bool countersAgree() const;

    // Engine-internal hooks.
    // Where the World's objects and components take their memory.
    Pool& pool() { return pool_; }
    void registerComponent(Component* c);
    void markRootsDirty() { rootsDirty_ = true; }
    // A component whose start waits was (de)activated, enabled, disabled or moved in the
    // hierarchy: its start is looked at again.
    void noteParkedChange(Component* c) { recheck_.push_back(c); }
    // A component that has not started was marked for removal: the next flush takes it off the
    // waiting starts (otherwise a flush need not look for it there).
    void noteDoomedWaiting() { ++doomedWaiting_; }
    // A component was put to sleep or woken (Component::setDormant).
    void noteDormancy(Component* c);

private:
    void runStarts();
    // Starts those of recheck_ that can now run.
    void restartParked();
    void startNow(Component* c);
    // Closes up the waiting starts once they are mostly holes.
    void compactStarts();
    void compact();
    // The component's entry in that hook's round, or null when it has none there.
    uintptr_t* hookEntry(size_t hook, const Component* c);
    void fixedStep();
    template <size_t Hook>
    void runHook();

    // First, so that it goes last: every object and component gives its memory back to it.
    Pool pool_;
    Time time_;
    Random random_;
    Clock clock_;
    Log log_;
    RoutineScheduler routines_{time_};
    std::vector<std::unique_ptr<System>> systems_;
    std::unordered_map<std::type_index, System*> systemIndex_;

    std::vector<std::unique_ptr<GameObject, GameObject::Release>> objects_;
    // Per hook (fixedUpdate, update): the components whose kind has one, in creation order, as
    // entries (World.cpp): the address with marks while the component has not started, and in
    // the fixed-step list while it is dormant; 0 where one was removed.
    std::array<std::vector<uintptr_t>, 2> hooks_;
    std::array<size_t, 2> deadHooks_{};
    size_t deadObjects_ = 0;
    // In creation order; null where one started or was removed since it was found waiting.
    std::vector<Component*> pendingStart_;
    size_t settledStarts_ = 0;  // the first ones of pendingStart_ were found waiting
    size_t startHoles_ = 0;     // nulls among them
    // Waiting ones told of a change of their activity since they were found waiting (duplicates
    // allowed): only these can have become ready.
    std::vector<Component*> recheck_;
    size_t doomedWaiting_ = 0;  // unstarted components marked for removal since the last flush
    std::vector<GameObject*> pendingDestroy_;
    // The flush's lists, kept between flushes with their room: thousands of shots go in a
    // step, and lists regrown from nothing each time cost the heap a consolidation.
    std::vector<GameObject*> flushBatch_, flushDoomed_;
    std::vector<Transform*> flushParents_;
    std::vector<GameObject*> roots_;
    bool rootsDirty_ = true;

    bool tearingDown_ = false;
    bool stepping_ = false;  // inside a fixed step or a frame's hook round

    static constexpr size_t kStepHistory = 250;
    std::array<float, kStepHistory> stepMs_{};
    size_t stepsTimed_ = 0;
    std::array<FrameWork, kStepHistory> frameWork_{};
    size_t framesTimed_ = 0;
};

}  // namespace xh
