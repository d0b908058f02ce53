// Routines: C++20 coroutines run by the World, waiting for frames, seconds or a condition.
//   Routine fadeIn() { co_await WaitForSeconds{0.5f}; ... }
//   startRoutine("FadeIn", fadeIn());
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xh {

struct WaitForEndOfFrame {};
struct WaitForNextFrame {};
struct WaitForSeconds {  // scaled time: stops while the time scale is 0
    float seconds = 0;
};
struct WaitForSecondsRealtime {  // unscaled time
    float seconds = 0;
};
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine {
public:
    enum class WaitKind { None, EndOfFrame, NextFrame, Seconds, SecondsRealtime, Until };

    struct promise_type {
        WaitKind kind = WaitKind::None;
        double until = 0;     // time the wait ends (scaled or unscaled clock)
        double duration = 0;  // asked wait, turned into `until` by the scheduler
        long long frame = 0;  // frame the wait began
        bool armed = false;   // scheduler has seen this wait
        std::function<bool()> condition;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(WaitForEndOfFrame) { return set(WaitKind::EndOfFrame); }
        std::suspend_always await_transform(WaitForNextFrame) { return set(WaitKind::NextFrame); }
        std::suspend_always await_transform(WaitForSeconds w) {
            duration = w.seconds;
            return set(WaitKind::Seconds);
        }
        std::suspend_always await_transform(WaitForSecondsRealtime w) {
            duration = w.seconds;
            return set(WaitKind::SecondsRealtime);
        }
        std::suspend_always await_transform(WaitUntil w) {
            condition = std::move(w.condition);
            return set(WaitKind::Until);
        }

    private:
        std::suspend_always set(WaitKind k) {
            kind = k;
            armed = false;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle handle() const { return h_; }
    bool done() const { return !h_ || h_.done(); }

private:
    Handle h_;
};

class Component;
class Time;

// Owned by the World: resumes routines at the right phase of each frame.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    void start(Component* owner, const std::string& name, Routine routine);
    // Stops the owner's routines with this name, or all of them when name is null.
    void stop(const Component* owner, const std::string* name);
    bool isRunning(const Component* owner, const std::string& name) const;
    size_t count() const;

    // Update phase: resumes every routine whose wait (other than end of frame) is over.
    void runUpdate(long long frame);
    // End of frame: resumes the routines waiting for it.
    void runEndOfFrame(long long frame);
    // Drops the routines of destroyed or inactive owners.
    void prune();
    void clear();

private:
    struct Entry {
        Component* owner;
        std::shared_ptr<struct Lifeline> life;
        std::string name;
        Routine routine;
        bool stopped = false;
        bool running = false;
    };
    void resume(Entry& e, long long frame);
    bool ready(Entry& e, long long frame, bool endOfFrame);
    void runPhase(long long frame, bool endOfFrame);
    void arm(Entry& e, long long frame);
    bool ownerGone(const Entry& e) const;
    void collect();

    const Time& time_;
    // Heap entries so that a start during a pass (which may grow the vector) leaves the entry being
    // run where it is. Entries are only marked stopped while a pass, a condition or a routine body
    // is on the stack (busy_ > 0); they are freed once nothing of theirs can still be running.
    std::vector<std::unique_ptr<Entry>> entries_;
    int busy_ = 0;
};

}  // namespace xh
