// Keeps frames to a steady rate where nothing else does (a display without vblank): each frame
// ends by a deadline one period after the last one's, on a fixed schedule, and the loop waits
// until it. Waking late does not shift the schedule, and a frame that runs over leaves the next
// one less time, so the rate holds on average. A frame more than a whole period behind starts the
// schedule afresh instead of hurrying the frames after it. A frame that ends within kInPhase of
// its deadline starts the schedule from itself: where the display's vblank already paces the
// frames, the schedule follows it instead of drifting against it (and dropping a frame now and
// then).
#pragma once

namespace xh {

class FramePacer {
public:
    static constexpr double kInPhase = 0.00025;  // seconds

    // For a frame that ended at `now` (seconds on any steady clock): when the next frame may
    // start, at or before `now` for at once. A period of 0 or less paces nothing.
    double nextStart(double now, double period) {
        if (period <= 0) {
            deadline_ = -1;
            return now;
        }
        deadline_ = deadline_ < 0 ? now : deadline_ + period;
        const double late = now - deadline_;
        if (late > period || (late > -kInPhase && late < kInPhase)) deadline_ = now;
        return deadline_;
    }
    // The next frame starts a new schedule (after a pause in the loop).
    void reset() { deadline_ = -1; }

private:
    double deadline_ = -1;
};

}  // namespace xh
