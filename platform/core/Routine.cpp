// The routine scheduler: keeps each routine with its owner and wakes it when its wait is over.
#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace xh {

RoutineScheduler::~RoutineScheduler() {
    clear();
}

void RoutineScheduler::clear() {
    for (Entry* e : entries_) delete e;
    entries_.clear();
}

size_t RoutineScheduler::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry* e) { return !e->stopped && !e->routine.done(); }));
}

bool RoutineScheduler::ownerGone(const Entry& e) const {
    if (!e.life || !e.life->alive) return true;
    const GameObject& go = e.owner->gameObject();
    return go.isDestroying() || !go.activeInHierarchy();
}

void RoutineScheduler::start(Component* owner, const std::string& name, Routine routine) {
    if (!owner || routine.done()) return;
    auto* e = new Entry{owner, owner->lifeline(), name, std::move(routine)};
    entries_.push_back(e);
    if (ownerGone(*e)) {
        e->stopped = true;
    } else {
        resume(*e, time_.frameCount());
    }
    collect();
}

void RoutineScheduler::stop(const Component* owner, const std::string* name) {
    for (Entry* e : entries_)
        if (e->owner == owner && (!name || e->name == *name)) e->stopped = true;
    collect();
}

bool RoutineScheduler::isRunning(const Component* owner, const std::string& name) const {
    for (const Entry* e : entries_)
        if (e->owner == owner && e->name == name && !e->stopped && !e->routine.done()) return true;
    return false;
}

void RoutineScheduler::arm(Entry& e, long long frame) {
    auto& p = e.routine.handle().promise();
    if (p.armed) return;
    p.armed = true;
    p.frame = frame;
    if (p.kind == Routine::WaitKind::Seconds) p.until = time_.time() + p.duration;
    if (p.kind == Routine::WaitKind::SecondsRealtime) p.until = time_.unscaledTime() + p.duration;
}

void RoutineScheduler::resume(Entry& e, long long frame) {
    e.running = true;
    ++depth_;
    e.routine.handle().resume();
    --depth_;
    e.running = false;
    auto& p = e.routine.handle().promise();
    if (p.error) {
        e.stopped = true;
        std::rethrow_exception(std::exchange(p.error, nullptr));
    }
    if (!e.routine.done()) arm(e, frame);
}

bool RoutineScheduler::ready(Entry& e, long long frame, bool endOfFrame) const {
    auto& p = e.routine.handle().promise();
    if (endOfFrame) return p.kind == Routine::WaitKind::EndOfFrame;
    switch (p.kind) {
        case Routine::WaitKind::None:
            return true;
        case Routine::WaitKind::EndOfFrame:
            return false;
        case Routine::WaitKind::NextFrame:
            return frame > p.frame;
        case Routine::WaitKind::Seconds:
            return time_.time() + 1e-6 >= p.until;
        case Routine::WaitKind::SecondsRealtime:
            return time_.unscaledTime() + 1e-6 >= p.until;
        case Routine::WaitKind::Until:
            return !p.condition || p.condition();
    }
    return false;
}

void RoutineScheduler::runPhase(long long frame, bool endOfFrame) {
    // Index loop over the routines present now: those started meanwhile wait for the next pass.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.running || e.routine.done()) continue;
        if (ownerGone(e)) {
            e.stopped = true;
            continue;
        }
        if (ready(e, frame, endOfFrame)) resume(e, frame);
    }
    collect();
}

void RoutineScheduler::runUpdate(long long frame) {
    runPhase(frame, false);
}

void RoutineScheduler::runEndOfFrame(long long frame) {
    runPhase(frame, true);
}

void RoutineScheduler::prune() {
    for (Entry* e : entries_)
        if (!e->stopped && ownerGone(*e)) e->stopped = true;
    collect();
}

void RoutineScheduler::collect() {
    if (depth_ > 0) return;  // a routine is on the stack; its frame must outlive this call
    size_t kept = 0;
    for (Entry* e : entries_) {
        if (!e->running && (e->stopped || e->routine.done()))
            delete e;
        else
            entries_[kept++] = e;
    }
    entries_.resize(kept);
}

}  // namespace xh
