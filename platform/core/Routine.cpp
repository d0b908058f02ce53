// The routine scheduler: keeps each routine with its owner and wakes it when its wait is over.
#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace xh {

namespace {

// Marks the scheduler busy while game code (a condition, a routine body) may call back into it.
class Busy {
public:
    explicit Busy(int& depth) : depth_(depth) { ++depth_; }
    ~Busy() { --depth_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    int& depth_;
};

}  // namespace

RoutineScheduler::~RoutineScheduler() = default;

void RoutineScheduler::clear() {
    if (busy_ > 0) {  // called from a routine or a condition: free them once they are off the stack
        for (auto& e : entries_) e->stopped = true;
        return;
    }
    entries_.clear();
}

size_t RoutineScheduler::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const auto& e) { return !e->stopped && !e->routine.done(); }));
}

bool RoutineScheduler::ownerGone(const Entry& e) const {
    if (!e.life || !e.life->alive) return true;
    const GameObject& go = e.owner->gameObject();
    return go.isDestroying() || !go.activeInHierarchy();
}

void RoutineScheduler::start(Component* owner, const std::string& name, Routine routine) {
    if (!owner || routine.done()) return;
    entries_.push_back(std::make_unique<Entry>(Entry{owner, owner->lifeline(), name, std::move(routine)}));
    Entry* e = entries_.back().get();
    if (ownerGone(*e)) {
        e->stopped = true;
    } else {
        resume(*e, time_.frameCount());
    }
    collect();
}

void RoutineScheduler::stop(const Component* owner, const std::string* name) {
    for (auto& e : entries_)
        if (e->owner == owner && (!name || e->name == *name)) e->stopped = true;
    collect();
}

bool RoutineScheduler::isRunning(const Component* owner, const std::string& name) const {
    for (const auto& e : entries_)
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
    {
        Busy busy(busy_);
        e.running = true;
        e.routine.handle().resume();
        e.running = false;
    }
    auto& p = e.routine.handle().promise();
    if (p.error) {
        e.stopped = true;
        std::rethrow_exception(std::exchange(p.error, nullptr));
    }
    if (!e.stopped && !e.routine.done()) arm(e, frame);
}

bool RoutineScheduler::ready(Entry& e, long long frame, bool endOfFrame) {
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
        case Routine::WaitKind::Until: {
            if (!p.condition) return true;
            Busy busy(busy_);
            // The condition may stop this very routine (or destroy its object): it then stays asleep.
            return p.condition() && !e.stopped;
        }
    }
    return false;
}

void RoutineScheduler::runPhase(long long frame, bool endOfFrame) {
    {
        // Index loop over the routines present now: those started meanwhile wait for the next pass.
        // Nothing is freed until the pass is over, so the entry in hand stays valid whatever the
        // conditions and bodies start or stop.
        Busy busy(busy_);
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            Entry* e = entries_[i].get();
            if (e->stopped || e->running || e->routine.done()) continue;
            if (ownerGone(*e)) {
                e->stopped = true;
                continue;
            }
            if (ready(*e, frame, endOfFrame) && !e->stopped && !ownerGone(*e)) resume(*e, frame);
        }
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
    for (auto& e : entries_)
        if (!e->stopped && ownerGone(*e)) e->stopped = true;
    collect();
}

void RoutineScheduler::collect() {
    if (busy_ > 0) return;  // a pass, a condition or a routine is on the stack
    std::erase_if(entries_, [](const auto& e) { return e->stopped || e->routine.done(); });
}

}  // namespace xh
