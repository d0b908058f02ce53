// How the hero's hurts show: a short red wash over its figure, the life lost rising over its
// head in a colour of its own, and a short shake of the drawn view. Only the picture changes:
// the camera, and everything the battle reads from it, stays where it is, and nothing here
// draws a random number, so a battle plays the same with or without it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Wiring.h"
#include "platform/render/Graphic.h"

namespace xh {

class SkeletonAnimation;

class RoleFeedback : public Graphic {
public:
    Ref<SkeletonAnimation> figure;  // the hero's rig, washed red while a hurt is fresh
    void checkWiring(Wiring& w) const override { w.require("figure", figure); }

    Color numberColour = Color::hex(0xFF7070FF);
    float numberSize = 0.5f;  // world units
    float head = 1.35f;       // the top of the figure above its feet

    static constexpr float kFlash = 0.15f;       // seconds the figure shows red
    static constexpr float kShake = 0.25f;       // seconds the view shakes
    static constexpr float kFeelEvery = 0.4f;    // at most one flash and shake in this long
    static constexpr float kShakeReach = 0.12f;  // world units at its start
    static constexpr float kNumberLife = 0.6f;   // seconds a number rises
    static constexpr float kMerge = 0.3f;        // hurts this close after a number add to it

    // The hero lost `amount` life now.
    void hurt(int32_t amount);

    // Where the drawn view stands off the camera `since` seconds after a hurt (none once the
    // shake is over): a deterministic wobble that dies away.
    static Vec2 shakeAt(float since);
    // The numbers shown now, for tests: amount and height above the feet.
    struct Shown {
        int32_t amount;
        Vec2 at;
    };
    std::vector<Shown> shown() const;

    void update() override;
    void draw(DrawList& out) override;

private:
    struct Number {
        int32_t amount;
        double at;  // world time of its first hurt
    };
    float since(double at) const;
    std::vector<Number> numbers_;
    double feltAt_ = -1e9;  // world time of the last flash and shake
};

}  // namespace xh
