// Tween stepping over tweeny's easing curves.
#include "platform/tween/Tween.h"

#include <tweeny/tweeny.h>

#include <algorithm>
#include <array>

#include "platform/core/World.h"

namespace xh {

namespace {

// Each easing is one tweeny curve from 0 to 1, sampled by the progress we work out from the
// elapsed seconds. Seeking by progress keeps frame deltas from piling up rounding error, and a
// fixed span of ticks sidesteps tweeny's whole-millisecond (16-bit) durations: sampling is
// good to 1/60000 of the tween whatever its length.
constexpr uint16_t kCurveTicks = 60000;

// Frame deltas are floats; a few ulps short of the duration still counts as the end, so that
// e.g. 3 frames of 0.1 s finish a 0.3 s tween on the third frame.
constexpr double kEndSlack = 1e-5;

template <class E>
tweeny::tween<float> curve(E easing) {
    return tweeny::from(0.0f).to(1.0f).during(kCurveTicks).via(easing);
}

tweeny::tween<float> curveFor(Ease e) {
    using tweeny::easing;
    switch (e) {
        case Ease::Linear:
            return curve(easing::linear);
        case Ease::InSine:
            return curve(easing::sinusoidalIn);
        case Ease::OutSine:
            return curve(easing::sinusoidalOut);
        case Ease::InOutSine:
            return curve(easing::sinusoidalInOut);
        case Ease::InQuad:
            return curve(easing::quadraticIn);
        case Ease::OutQuad:
            return curve(easing::quadraticOut);
        case Ease::InOutQuad:
            return curve(easing::quadraticInOut);
        case Ease::InCubic:
            return curve(easing::cubicIn);
        case Ease::OutCubic:
            return curve(easing::cubicOut);
        case Ease::InOutCubic:
            return curve(easing::cubicInOut);
        case Ease::InBack:
            return curve(easing::backIn);
        case Ease::OutBack:
            return curve(easing::backOut);
        case Ease::InOutBack:
            return curve(easing::backInOut);
    }
    return curve(easing::linear);
}

constexpr size_t kEaseCount = static_cast<size_t>(Ease::InOutBack) + 1;

const std::array<tweeny::tween<float>, kEaseCount>& curves() {
    static const auto table = [] {
        std::array<tweeny::tween<float>, kEaseCount> t;
        for (size_t i = 0; i < kEaseCount; ++i) t[i] = curveFor(static_cast<Ease>(i));
        return t;
    }();
    return table;
}

bool objectLive(const Ref<GameObject>& go) {
    return go && !go->isDestroying();
}

template <class V>
TweenHandle start(const Ref<GameObject>& go, float duration, V to, std::function<V()> get, std::function<void(V)> set) {
    GameObject* g = go.get();
    if (!g) return {};
    auto state =
        std::make_shared<detail::ValueTween<V>>([go] { return objectLive(go); }, std::move(get), std::move(set), to);
    state->duration = duration;
    return TweenSystem::of(g->world()).add(std::move(state));
}

}  // namespace

float easeAt(Ease ease, float t) {
    auto i = static_cast<size_t>(ease);
    if (i >= kEaseCount) i = 0;
    return curves()[i].peek(std::clamp(t, 0.0f, 1.0f));
}

// ---- TweenHandle ----

std::shared_ptr<detail::TweenState> TweenHandle::live() const {
    auto s = state_.lock();
    return s && !s->over ? s : nullptr;
}

TweenHandle TweenHandle::setEase(Ease ease) const {
    if (auto s = live()) s->ease = ease;
    return *this;
}

TweenHandle TweenHandle::setUnscaled(bool unscaled) const {
    if (auto s = live()) s->unscaled = unscaled;
    return *this;
}

TweenHandle TweenHandle::onComplete(std::function<void()> callback) const {
    if (auto s = live()) s->onComplete = std::move(callback);
    return *this;
}

void TweenHandle::pause() const {
    if (auto s = live()) s->paused = true;
}

void TweenHandle::resume() const {
    if (auto s = live()) s->paused = false;
}

void TweenHandle::kill() const {
    if (auto s = live()) {
        s->over = true;
        // The callback may hold this very handle or the tween's target; let them go now.
        s->onComplete = nullptr;
        s->releaseTarget();
    }
}

bool TweenHandle::isPlaying() const {
    auto s = live();
    return s && !s->paused && s->targetAlive();
}

bool TweenHandle::isActive() const {
    auto s = live();
    return s && s->targetAlive();
}

// ---- TweenSystem ----

TweenSystem& TweenSystem::of(World& world) {
    if (auto* s = world.system<TweenSystem>()) return *s;
    return *world.addSystem(std::make_unique<TweenSystem>());
}

TweenHandle TweenSystem::add(std::shared_ptr<detail::TweenState> tween) {
    TweenHandle h{tween};
    tweens_.push_back(std::move(tween));
    return h;
}

size_t TweenSystem::activeCount() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->over && t->targetAlive(); }));
}

void TweenSystem::update(World& world) {
    const Time& time = world.time();
    // Callbacks may start tweens (appended, first stepped next frame), kill others or destroy
    // objects; hence the index loop over the count at entry and a local owner per tween.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<detail::TweenState> t = tweens_[i];
        if (t->over) continue;
        if (!t->targetAlive()) {
            t->over = true;
            t->onComplete = nullptr;
            t->releaseTarget();
            continue;
        }
        if (t->paused) continue;
        if (!t->started) {
            t->capture();
            t->started = true;
        }
        t->elapsed += t->unscaled ? time.unscaledDeltaTime() : time.deltaTime();
        if (t->elapsed + kEndSlack < t->duration) {
            t->apply(easeAt(t->ease, static_cast<float>(t->elapsed / t->duration)));
            continue;
        }
        t->applyEnd();
        t->over = true;
        t->releaseTarget();
        std::function<void()> done = std::move(t->onComplete);
        t->onComplete = nullptr;
        if (done) done();
    }
    std::erase_if(tweens_, [](const auto& t) { return t->over; });
}

// ---- Transform tweens ----

TweenHandle moveTo(Ref<GameObject> go, Vec3 worldTarget, float duration) {
    return start<Vec3>(
        go, duration, worldTarget, [go] { return go->transform().position(); },
        [go](Vec3 p) { go->transform().setPosition(p); });
}

TweenHandle moveLocalX(Ref<GameObject> go, float x, float duration) {
    return start<float>(
        go, duration, x, [go] { return go->transform().localPosition().x; },
        [go](float v) {
            Vec3 p = go->transform().localPosition();
            p.x = v;
            go->transform().setLocalPosition(p);
        });
}

TweenHandle moveY(Ref<GameObject> go, float y, float duration) {
    return start<float>(
        go, duration, y, [go] { return go->transform().position().y; },
        [go](float v) {
            Vec3 p = go->transform().position();
            p.y = v;
            go->transform().setPosition(p);
        });
}

TweenHandle scaleTo(Ref<GameObject> go, Vec3 scale, float duration) {
    return start<Vec3>(
        go, duration, scale, [go] { return go->transform().localScale(); },
        [go](Vec3 s) { go->transform().setLocalScale(s); });
}

}  // namespace xh
