// A status that lasts a while, such as an enemy's burn mark or push-back: the pair of a flag and
// its seconds in one. Each timer counts one way and ends by its own rule:
//   Lasting  the seconds it has run, counted up; it ends in the step they reach its length (≥)
//   Left     the seconds it has left, counted down; it ends in the step they reach 0 (≤ 0)
// Either way the step that ends it drops what it ran past the end: an ended timer reads off and
// 0 seconds, and a new start counts afresh.
#pragma once
#include <cstdint>

namespace xh {

class StatusTimer {
public:
    enum class Counts : uint8_t { Lasting, Left };

    explicit constexpr StatusTimer(Counts counts, float seconds = 0) : seconds_(seconds), counts_(counts) {}

    bool on() const { return on_; }
    float seconds() const { return seconds_; }

    // Lasting: on, from 0 seconds run. Left: on, with `left` seconds to go.
    void start(float left = 0) {
        on_ = true;
        seconds_ = counts_ == Counts::Lasting ? 0 : left;
    }
    // Off, with this many seconds on the clock (read by nothing until the next start).
    void reset(float seconds = 0) {
        on_ = false;
        seconds_ = seconds;
    }
    // One step of dt seconds while on; true in the step it ends. `length` is a Lasting timer's.
    bool run(float dt, float length = 0) {
        if (!on_) return false;
        if (counts_ == Counts::Lasting) {
            seconds_ += dt;
            if (seconds_ < length) return false;
        } else {
            seconds_ -= dt;
            if (seconds_ > 0) return false;
        }
        reset();
        return true;
    }

private:
    float seconds_ = 0;
    bool on_ = false;
    Counts counts_;
};

}  // namespace xh
