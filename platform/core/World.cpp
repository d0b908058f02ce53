// Frame order, deferred destruction and object ownership.
#include "platform/core/World.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/core/Assert.h"

namespace xh {

World::World(uint32_t seed) : random_(seed) {}

World::~World() {
    tearingDown_ = true;
    routines_.clear();
    // Every onDestroy sees every other object still alive, as at the end of a run. By index:
    // one may make objects or components, which are then taken down too.
    for (size_t i = 0; i < objects_.size(); ++i)
        for (size_t j = 0; objects_[i] && j < objects_[i]->components_.size(); ++j)
            objects_[i]->components_[j]->onDestroy();
    for (auto& go : objects_) {
        if (!go) continue;
        for (auto& c : go->components_) c->die();
        go->die();
    }
    // Components may hold Refs into systems' objects; systems go last.
    objects_.clear();
    systems_.clear();
}

GameObject* World::createObject(const std::string& name, GameObject* parent) {
    GameObject* go = pool_.make<GameObject>(*this, name);
    std::unique_ptr<GameObject, GameObject::Release> owned(go);
    objects_.push_back(std::move(owned));
    go->slot_ = objects_.size() - 1;
    rootsDirty_ = true;
    if (parent) go->setParent(parent, false);
    return go;
}

GameObject* World::instantiate(const Prefab& prefab, Vec3 position, float rotationZ) {
    if (!prefab) return nullptr;
    GameObject* go = prefab.build(*this);
    if (!go) return nullptr;
    if (go->parent()) go->setParent(nullptr, true);
    go->transform().setPosition(position);
    go->transform().setRotation(rotationZ);
    return go;
}

void World::destroy(GameObject* go) {
    if (!go || go->dead_ || go->isDestroying()) return;
    go->markDestroying();
    pendingDestroy_.push_back(go);
}

namespace {

// A hook list's entry carries marks in its lowest bits (components are aligned far beyond
// them): one while the component has not started yet, another while it is dormant. The step
// passes a marked entry by without going to the component's memory; many wait long or for ever
// (those on objects hidden from the start), and many more lie dormant.
constexpr uintptr_t kWaitingMark = 1, kDormantMark = 2, kMarks = kWaitingMark | kDormantMark;
static_assert(alignof(Component) > kMarks, "a component's address must leave the marks' bits free");
uintptr_t entryFor(Component* c, bool waits, bool asleep) {
    return reinterpret_cast<uintptr_t>(c) | (waits ? kWaitingMark : 0) | (asleep ? kDormantMark : 0);
}
bool isMarked(uintptr_t entry) {
    return (entry & kMarks) != 0;
}
Component* entryComponent(uintptr_t entry) {
    return reinterpret_cast<Component*>(entry & ~kMarks);
}

}  // namespace

uintptr_t* World::hookEntry(size_t hook, const Component* c) {
    // A component outside the round keeps the place it was given, which compaction does not
    // renumber: it may lie past the end or be another's by now.
    std::vector<uintptr_t>& list = hooks_[hook];
    const size_t slot = c->slot_[hook];
    if (slot >= list.size() || !list[slot] || entryComponent(list[slot]) != c) return nullptr;
    return &list[slot];
}

void World::noteDormancy(Component* c) {
    uintptr_t* entry = hookEntry(Component::kFixedHook, c);
    if (!entry) return;
    const bool waits = (*entry & kWaitingMark) != 0;
    *entry = entryFor(c, waits, c->dormant_);
}

void World::registerComponent(Component* c) {
    for (size_t h = 0; h < hooks_.size(); ++h) {
        // A kind with only the default hook never joins that round: the call would do nothing.
        // It keeps the place it would have had, for fixedUpdateFollows.
        c->slot_[h] = hooks_[h].size();
        if (!c->noHook_[h]) hooks_[h].push_back(entryFor(c, /*waits=*/true, /*asleep=*/false));
    }
    // Nor does a kind with only the defaults of start and both hooks wait to start: its start
    // would do nothing and nothing runs after it (most of a shot's parts).
    if (c->noStart_ && c->noHook_[Component::kFixedHook] && c->noHook_[Component::kFrameHook]) {
        c->started_ = true;
        return;
    }
    c->pendingAt_ = pendingStart_.size();
    pendingStart_.push_back(c);
}

const std::vector<GameObject*>& World::roots() {
    if (rootsDirty_) {
        roots_.clear();
        for (auto& go : objects_)
            if (go && !go->parent()) roots_.push_back(go.get());
        rootsDirty_ = false;
    }
    return roots_;
}

void World::flushDestroyed() {
    XH_ASSERT(!stepping_);
    if (pendingDestroy_.empty()) return;
    // Collect whole subtrees; a destroy called from onDestroy joins this same flush.
    // Each is marked as gathered (all of them are freed below, so no mark outlives the flush).
    // The kept lists are taken for this flush (a flush within it would find them empty).
    std::vector<GameObject*> doomed, batch;
    doomed.swap(flushDoomed_);
    batch.swap(flushBatch_);
    doomed.clear();
    auto gather = [&](auto&& self, GameObject* go) -> void {
        if (go->gathered_) return;
        go->gathered_ = true;
        for (Transform* ch : go->transform().children()) self(self, &ch->gameObject());
        doomed.push_back(go);  // children before parents
    };
    while (!pendingDestroy_.empty()) {
        batch.clear();
        batch.swap(pendingDestroy_);
        size_t from = doomed.size();
        for (GameObject* go : batch) gather(gather, go);
        for (size_t i = from; i < doomed.size(); ++i) {
            doomed[i]->markDestroying();
            // By index: an onDestroy may add a component, which then goes with its object.
            for (size_t j = 0; j < doomed[i]->components_.size(); ++j) doomed[i]->components_[j]->onDestroy();
        }
    }
    // One walk over the doomed while nothing else runs: their Refs go empty, and they leave
    // holes where they sat (the step loops skip them and compaction is occasional, so a flush
    // costs what it removes, not what the world holds). Thousands of starts may wait (those
    // hidden from the start): the doomed among them leave holes there too, found through their
    // place, but only when some were marked while waiting.
    const bool waitingDoomed = doomedWaiting_ > 0;
    for (GameObject* go : doomed) {
        for (auto& c : go->components_) {
            c->die();
            for (size_t h = 0; h < hooks_.size(); ++h)
                if (uintptr_t* entry = c->noHook_[h] ? nullptr : hookEntry(h, c.get())) {
                    *entry = 0;
                    ++deadHooks_[h];
                }
            if (const size_t at = c->pendingAt_;
                waitingDoomed && !c->started_ && at < pendingStart_.size() && pendingStart_[at] == c.get()) {
                pendingStart_[at] = nullptr;
                ++startHoles_;
            }
        }
        go->die();
    }
    if (waitingDoomed) {
        std::erase_if(recheck_, [](const Component* c) { return c->destroying_; });
        compactStarts();
        doomedWaiting_ = 0;
    }
    // Detach from surviving parents, then free. Each such parent's children are filtered once,
    // however many of them go: a layer of thousands of shots loses hundreds in a step.
    std::vector<Transform*> parents;
    parents.swap(flushParents_);
    parents.clear();
    for (GameObject* go : doomed) {
        Transform* p = go->transform().parent();
        if (p && !p->owner_.gathered_) parents.push_back(p);
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (Transform* p : parents) std::erase_if(p->children_, [](const Transform* t) { return t->owner_.gathered_; });
    for (GameObject* go : doomed) {
        objects_[go->slot_].reset();
        ++deadObjects_;
    }
    doomed.clear();
    batch.clear();
    parents.clear();
    flushDoomed_.swap(doomed);
    flushParents_.swap(parents);
    flushBatch_.swap(batch);
    compact();
    rootsDirty_ = true;
    routines_.prune();
    XH_ASSERT(countersAgree());
}

bool World::countersAgree() const {
    for (size_t h = 0; h < hooks_.size(); ++h) {
        size_t zeros = 0;
        for (size_t i = 0; i < hooks_[h].size(); ++i) {
            const uintptr_t entry = hooks_[h][i];
            if (!entry) {
                ++zeros;
            } else if (entryComponent(entry)->slot_[h] != i) {
                return false;
            }
        }
        if (zeros != deadHooks_[h]) return false;
    }
    if (settledStarts_ > pendingStart_.size()) return false;
    size_t holes = 0;
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        const Component* c = pendingStart_[i];
        if (!c) {
            ++holes;
        } else if (c->pendingAt_ != i && i < settledStarts_) {
            return false;
        }
    }
    return holes == startHoles_ && doomedWaiting_ == 0;
}

void World::compact() {
    for (size_t h = 0; h < hooks_.size(); ++h) {
        std::vector<uintptr_t>& list = hooks_[h];
        if (deadHooks_[h] <= 64 || deadHooks_[h] * 4 <= list.size()) continue;
        size_t kept = 0;
        for (const uintptr_t entry : list)
            if (entry) {
                entryComponent(entry)->slot_[h] = kept;
                list[kept++] = entry;
            }
        list.resize(kept);
        deadHooks_[h] = 0;
    }
    if (deadObjects_ > 64 && deadObjects_ * 4 > objects_.size()) {
        size_t kept = 0;
        for (auto& go : objects_)
            if (go) {
                go->slot_ = kept;
                objects_[kept++] = std::move(go);
            }
        objects_.resize(kept);
        deadObjects_ = 0;
    }
}

void World::startNow(Component* c) {
    c->parked_ = false;
    c->started_ = true;
    for (size_t h = 0; h < hooks_.size(); ++h)
        if (uintptr_t* entry = c->noHook_[h] ? nullptr : hookEntry(h, c))
            *entry = entryFor(c, /*waits=*/false, h == Component::kFixedHook && c->dormant_);
    c->start();
}

void World::restartParked() {
    // In their order among the waiting starts, as a walk of them all would start them: one that
    // a start makes ready further on starts in this same pass, one behind at the next.
    std::vector<Component*> due;
    due.swap(recheck_);
    const auto later = [](const Component* a, const Component* b) { return a->pendingAt_ > b->pendingAt_; };
    std::make_heap(due.begin(), due.end(), later);
    while (!due.empty()) {
        std::pop_heap(due.begin(), due.end(), later);
        Component* c = due.back();
        due.pop_back();
        const size_t at = c->pendingAt_;
        // Started already (or told twice), or still unable to run.
        if (at >= settledStarts_ || pendingStart_[at] != c || !c->isActiveAndEnabled()) continue;
        pendingStart_[at] = nullptr;
        ++startHoles_;
        startNow(c);
        size_t kept = 0;
        for (Component* r : recheck_) {
            if (r->pendingAt_ > at) {
                due.push_back(r);
                std::push_heap(due.begin(), due.end(), later);
            } else {
                recheck_[kept++] = r;
            }
        }
        recheck_.resize(kept);
    }
    compactStarts();
}

void World::compactStarts() {
    if (startHoles_ <= 64 || startHoles_ * 2 <= pendingStart_.size()) return;
    size_t kept = 0, keptSettled = 0;
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
        if (i < settledStarts_) ++keptSettled;
        c->pendingAt_ = kept;
        pendingStart_[kept++] = c;
    }
    pendingStart_.resize(kept);
    settledStarts_ = keptSettled;
    startHoles_ = 0;
}

void World::runStarts() {
    // Those found waiting stay so until their activity changes: only those told of a change,
    // and the components that joined since, need a look.
    if (!recheck_.empty()) restartParked();
    if (settledStarts_ >= pendingStart_.size()) return;
    // Index loop: a start() may create components, which start in this same pass.
    size_t kept = settledStarts_;
    for (size_t i = settledStarts_; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) {
            --startHoles_;  // dropped here
            continue;
        }
        if (c->dead_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            c->parked_ = true;
            c->pendingAt_ = kept;
            pendingStart_[kept++] = c;
            continue;
        }
        startNow(c);
    }
    pendingStart_.resize(kept);
    settledStarts_ = kept;
}

template <size_t Hook>
void World::runHook() {
    // Index loop over the components there were when it began: newcomers wait for the next.
    const std::vector<uintptr_t>& list = hooks_[Hook];
    const size_t n = list.size();
    // Thousands of components lie scattered over the heap: each is asked for a few steps
    // ahead of its turn, so the step waits less on memory.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            if (const uintptr_t next = list[i + kAhead]; next && !isMarked(next))
                __builtin_prefetch(entryComponent(next));
        const uintptr_t entry = list[i];
        if (!entry || isMarked(entry)) continue;
        Component* c = entryComponent(entry);
        if (!c->started_ || !c->isActiveAndEnabled()) continue;
        if constexpr (Hook == Component::kFixedHook)
            c->fixedUpdate();
        else
            c->update();
    }
}

void World::fixedStep() {
    const auto began = std::chrono::steady_clock::now();
    time_.inFixedStep_ = true;
    stepping_ = true;
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->beginFixedStep(*this);  // may grow
    runStarts();
    runHook<Component::kFixedHook>();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep(*this);  // may grow
    time_.fixedTime_ += Time::kFixedDeltaTime;
    ++time_.fixedSteps_;
    time_.inFixedStep_ = false;
    stepping_ = false;
    flushDestroyed();
    stepMs_[stepsTimed_++ % kStepHistory] =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - began).count();
}

std::vector<float> World::recentStepMs() const {
    std::vector<float> out;
    const size_t n = std::min(stepsTimed_, kStepHistory);
    for (size_t i = stepsTimed_ - n; i < stepsTimed_; ++i) out.push_back(stepMs_[i % kStepHistory]);
    return out;
}

void World::fixedStepOnce() {
    fixedStep();
}

void World::advance(double realSeconds) {
    const auto began = std::chrono::steady_clock::now();
    const long long stepsBefore = time_.fixedSteps_;
    if (realSeconds < 0) realSeconds = 0;
    ++time_.frameCount_;
    flushDestroyed();                                                             // anything destroyed between frames
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->beginFrame(*this);  // may grow

    double scaled = realSeconds * time_.timeScale_;
    time_.accumulator_ += std::min(scaled, Time::kMaxCatchUp);
    // A hair of tolerance so that 1/60 s frames add up to whole steps without drift.
    constexpr double eps = 1e-9;
    while (time_.accumulator_ + eps >= Time::kFixedDeltaTime) {
        time_.accumulator_ -= Time::kFixedDeltaTime;
        fixedStep();
    }
    if (time_.accumulator_ < 0) time_.accumulator_ = 0;

    time_.unscaledDeltaTime_ = static_cast<float>(realSeconds);
    time_.unscaledTime_ += realSeconds;
    time_.deltaTime_ = static_cast<float>(scaled);
    time_.time_ += scaled;

    runStarts();
    stepping_ = true;
    runHook<Component::kFrameHook>();
    stepping_ = false;
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->update(*this);  // may grow
    routines_.runUpdate(time_.frameCount_);
    flushDestroyed();
    frameWork_[framesTimed_++ % kStepHistory] = {
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - began).count(),
        static_cast<int>(time_.fixedSteps_ - stepsBefore)};
}

std::vector<World::FrameWork> World::recentFrameWork() const {
    std::vector<FrameWork> out;
    const size_t n = std::min(framesTimed_, kStepHistory);
    for (size_t i = framesTimed_ - n; i < framesTimed_; ++i) out.push_back(frameWork_[i % kStepHistory]);
    return out;
}

void World::endFrame() {
    routines_.runEndOfFrame(time_.frameCount_);
    flushDestroyed();
}

void World::frame(double realSeconds, const std::function<void()>& render) {
    advance(realSeconds);
    if (render) render();
    endFrame();
}

}  // namespace xh
