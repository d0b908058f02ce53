#include "Scripts/battle/RoleFeedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Scripts/battle/UI_Game.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/World.h"
#include "platform/render/SceneRenderer.h"

namespace xh {

namespace {

constexpr Color kRed = Color::rgba(255, 40, 30, 255);
constexpr float kRise = 1.2f;     // units over a number's life
constexpr float kBeside = 0.75f;  // right of the head, clear of the figure and of the notices over it

}  // namespace

void RoleFeedback::hurt(int32_t amount) {
    const double now = world().time().time();
    // Blows that keep coming (a crowd's) flash and shake now and then, not all the time, so
    // the figure keeps its own colours between flashes.
    if (since(feltAt_) >= kFeelEvery) feltAt_ = now;
    // Hurts of one moment are one number, so each number can be read.
    if (!numbers_.empty() && since(numbers_.back().at) < kMerge)
        numbers_.back().amount += amount;
    else
        numbers_.push_back({amount, now});
}

float RoleFeedback::since(double at) const {
    return std::max(0.0f, static_cast<float>(world().time().time() - at));
}

Vec2 RoleFeedback::shakeAt(float since) {
    if (!(since >= 0) || since >= kShake) return {};
    const float fade = 1 - since / kShake;
    return Vec2{std::sin(since * 97), std::cos(since * 73)} * (kShakeReach * fade * fade);
}

std::vector<RoleFeedback::Shown> RoleFeedback::shown() const {
    std::vector<Shown> out;
    for (const Number& n : numbers_) {
        const float t = since(n.at);
        if (t < kNumberLife) out.push_back({n.amount, {kBeside, head - 0.45f + kRise * t / kNumberLife}});
    }
    return out;
}

void RoleFeedback::update() {
    const float t = since(feltAt_);
    numbers_.erase(std::remove_if(numbers_.begin(), numbers_.end(),
                                  [this](const Number& n) { return since(n.at) >= kNumberLife; }),
                   numbers_.end());
    // The wash keeps the figure's alpha (the revival's blink).
    const UI_Game* game = UI_Game::Instance();
    const bool flashes = !game || game->flashes, shake = !game || game->screen_shake;
    SkeletonAnimation* fig = figure.get();
    fig->tintStyle = SkeletonAnimation::TintStyle::Wash;
    fig->washStrength = 0.55f;
    const Color c = flashes && t < kFlash ? kRed : Color{};
    fig->tint = {c.r, c.g, c.b, fig->tint.a};
    // A paused battle (time stopped) holds the view still.
    const bool moving = world().time().timeScale() > 0;
    SceneRenderer::of(world()).viewShift = shake && moving ? shakeAt(t) : Vec2{};
}

void RoleFeedback::draw(DrawList& out) {
    const Affine base = out.transform();
    for (const Shown& s : shown()) {
        const std::string text = "-" + std::to_string(s.amount);
        Affine over;
        over.tx = s.at.x;
        over.ty = s.at.y;
        out.setTransform(base * over);
        // A dark rim all round: it reads on the red of a crowd as on the floor.
        const float o = numberSize * 0.09f;
        const Color rim = Color::rgba(20, 8, 8, numberColour.a);
        for (Vec2 d : {Vec2{o, 0}, Vec2{-o, 0}, Vec2{0, o}, Vec2{0, -o}, Vec2{o, -o}, Vec2{-o, -o}})
            out.text(text, d, numberSize, rim);
        out.text(text, {0, 0}, numberSize, numberColour);
    }
    out.setTransform(base);
}

}  // namespace xh
