// Game time of one World: the fixed step, the time scale and the clocks.
#pragma once
#include <cstdint>

namespace xh {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;  // 50 fixed steps per second
    // Whole fixed steps in a span of non-negative seconds, to the nearest step.
    static constexpr int32_t stepsIn(float seconds) {
        const float steps = seconds / kFixedDeltaTime;
        const auto whole = static_cast<int32_t>(steps);
        return steps - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole;
    }
    static constexpr double kMaxCatchUp = 0.25;  // most scaled time one frame may step

    float fixedDeltaTime() const { return kFixedDeltaTime; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

    // In a fixed step these read the step's values, as the game's timers expect.
    float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double fixedTime() const { return fixedTime_; }
    double unscaledTime() const { return unscaledTime_; }
    long long frameCount() const { return frameCount_; }
    long long fixedStepCount() const { return fixedSteps_; }
    bool inFixedStep() const { return inFixedStep_; }
    // Fraction of a fixed step accumulated past the last one, for drawing between steps.
    float interpolation() const { return static_cast<float>(accumulator_ / kFixedDeltaTime); }

    // Target frame rate the app asks for; the windowed driver paces to it.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    friend class World;
    float timeScale_ = 1;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double fixedTime_ = 0;
    double unscaledTime_ = 0;
    double accumulator_ = 0;
    long long frameCount_ = 0;
    long long fixedSteps_ = 0;
    bool inFixedStep_ = false;
    int targetFrameRate_ = 60;
};

}  // namespace xh
