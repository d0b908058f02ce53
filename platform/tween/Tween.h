// Tweens: eased moves, scales and fades stepped by the World after every component update.
//   moveTo(go, {3, 1, 0}, 0.5f).setEase(Ease::OutBack).onComplete([] { ... });
//   fadeTo(group, 0.0f, 0.3f).setUnscaled(true);   // keeps going while the game is paused
// A tween reads its start value when it first runs, stops silently (no callback) once its
// target is destroyed, and runs its completion callback once, after the end value is set.
#pragma once
#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/System.h"

namespace xh {

class World;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
};

// Eased fraction at progress t in [0, 1]; 0 at the start and 1 at the end (back eases leave
// [0, 1] on the way).
float easeAt(Ease ease, float t);

namespace detail {

// One running tween; the system steps it, the handles only flip its flags.
class TweenState {
public:
    virtual ~TweenState() = default;
    virtual bool targetAlive() const = 0;
    virtual void capture() = 0;           // read the start value
    virtual void apply(float eased) = 0;  // 0 = start value, 1 = end value
    virtual void applyEnd() = 0;          // exactly the end value
    virtual void releaseTarget() = 0;     // drop the accessors and what they hold

    float duration = 0;
    double elapsed = 0;
    Ease ease = Ease::Linear;
    bool unscaled = false;
    bool paused = false;
    bool started = false;
    bool over = false;  // completed, killed or target gone
    std::function<void()> onComplete;
};

// A tween of one value reached through accessors.
template <class V>
class ValueTween final : public TweenState {
public:
    ValueTween(std::function<bool()> alive, std::function<V()> get, std::function<void(V)> set, V to)
        : alive_(std::move(alive)), get_(std::move(get)), set_(std::move(set)), to_(to) {}

    bool targetAlive() const override { return alive_ && alive_(); }
    void capture() override { from_ = get_(); }
    void apply(float eased) override { set_(from_ + (to_ - from_) * eased); }
    void applyEnd() override { set_(to_); }
    void releaseTarget() override {
        alive_ = nullptr;
        get_ = nullptr;
        set_ = nullptr;
    }

private:
    std::function<bool()> alive_;
    std::function<V()> get_;
    std::function<void(V)> set_;
    V from_{};
    V to_;
};

}  // namespace detail

// Refers to a tween without owning it; every call is a no-op once the tween is over or its
// World is gone. Setters return a copy so they chain straight off moveTo() and friends.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle setEase(Ease ease) const;
    // Advance with the real frame delta, ignoring the time scale.
    TweenHandle setUnscaled(bool unscaled = true) const;
    // Replaces any earlier callback.
    TweenHandle onComplete(std::function<void()> callback) const;

    void pause() const;
    void resume() const;
    // Stops where it is, without the completion callback.
    void kill() const;

    // Running and not paused.
    bool isPlaying() const;
    // Not yet completed, killed or stopped by its target going away (paused counts).
    bool isActive() const;

private:
    friend class TweenSystem;
    explicit TweenHandle(std::weak_ptr<detail::TweenState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::TweenState> live() const;

    std::weak_ptr<detail::TweenState> state_;
};

class TweenSystem : public System {
public:
    // The World's tween system, added on first use.
    static TweenSystem& of(World& world);

    void update(World& world) override;

    TweenHandle add(std::shared_ptr<detail::TweenState> tween);
    // Tweens not yet over.
    size_t activeCount() const;

private:
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

// World position.
TweenHandle moveTo(Ref<GameObject> go, Vec3 worldTarget, float duration);
// Local x only; the other axes stay free for other code to change meanwhile.
TweenHandle moveLocalX(Ref<GameObject> go, float x, float duration);
// World y only; the other axes stay free for other code to change meanwhile.
TweenHandle moveY(Ref<GameObject> go, float y, float duration);
// Local scale.
TweenHandle scaleTo(Ref<GameObject> go, Vec3 scale, float duration);

// Anything on a GameObject with an alpha, e.g. a canvas group.
template <class T>
concept Fadeable = std::derived_from<T, Component> && requires(T& t, const T& ct, float a) {
    { ct.alpha() } -> std::convertible_to<float>;
    t.setAlpha(a);
};

template <Fadeable T>
TweenHandle fadeTo(Ref<T> target, float alpha, float duration) {
    T* t = target.get();
    if (!t) return {};
    auto state = std::make_shared<detail::ValueTween<float>>(
        [target] { return target && !target->gameObject().isDestroying(); },
        [target] { return static_cast<float>(target->alpha()); }, [target](float a) { target->setAlpha(a); }, alpha);
    state->duration = duration;
    return TweenSystem::of(t->world()).add(std::move(state));
}

template <Fadeable T>
TweenHandle fadeTo(T* target, float alpha, float duration) {
    return fadeTo(Ref<T>(target), alpha, duration);
}

}  // namespace xh
