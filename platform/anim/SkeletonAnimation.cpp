#include "platform/anim/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace xh {
namespace {

// Frames of 1/60 s rarely add up to a clip's duration exactly; this close counts as the end.
constexpr float kEndSlack = 1e-5f;

Affine poseMatrix(const BonePose& p) {
    float cs = std::cos(p.rotation * kDegToRad), sn = std::sin(p.rotation * kDegToRad);
    Affine m;
    m.a = cs * p.scale.x;
    m.b = sn * p.scale.x;
    m.c = -sn * p.scale.y;
    m.d = cs * p.scale.y;
    m.tx = p.position.x;
    m.ty = p.position.y;
    return m;
}

Color multiply(Color a, Color b) {
    auto ch = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

void drawShape(DrawList& out, const Bone& b, Color col) {
    switch (b.shape) {
        case BoneShape::None:
            break;
        case BoneShape::Box:
            out.rect(b.offset, b.size, col);
            break;
        case BoneShape::Circle:
            out.circle(b.offset, b.radius, col);
            break;
        case BoneShape::Capsule: {
            float r = b.size.y * 0.5f;
            float bar = std::max(0.0f, b.size.x - b.size.y);
            out.rect(b.offset, {bar, b.size.y}, col);
            out.circle(b.offset - Vec2{bar * 0.5f, 0}, r, col, 12);
            out.circle(b.offset + Vec2{bar * 0.5f, 0}, r, col, 12);
            break;
        }
        case BoneShape::Poly:
            out.polygon(b.points, col);
            break;
    }
}

}  // namespace

void SkeletonAnimation::setRig(std::shared_ptr<const Rig> rig) {
    rig_ = std::move(rig);
    clip_ = nullptr;
    playing_ = false;
    loop_ = false;
    time_ = 0;
    ++generation_;
    sample();
}

bool SkeletonAnimation::play(const std::string& clipName, bool loop) {
    const Clip* c = rig_ ? rig_->clip(clipName) : nullptr;
    if (!c) return false;
    clip_ = c;
    loop_ = loop;
    playing_ = true;
    time_ = 0;
    ++generation_;
    sample();
    return true;
}

bool SkeletonAnimation::play(const std::string& clipName) {
    const Clip* c = rig_ ? rig_->clip(clipName) : nullptr;
    return c && play(clipName, c->loop);
}

const std::string& SkeletonAnimation::currentClip() const {
    static const std::string none;
    return clip_ ? clip_->name : none;
}

const std::vector<BonePose>& SkeletonAnimation::pose() const {
    settlePose();
    return pose_;
}

const BonePose* SkeletonAnimation::bonePose(std::string_view boneName) const {
    int i = rig_ ? rig_->boneIndex(boneName) : -1;
    if (i < 0) return nullptr;
    settlePose();
    return &pose_[static_cast<size_t>(i)];
}

// The rig and the clip change only together with a sample(), so the time is all it must keep.
void SkeletonAnimation::sample() {
    poseTime_ = time_;
    poseStale_ = true;
}

void SkeletonAnimation::settlePose() const {
    if (!poseStale_) return;
    poseStale_ = false;
    if (!rig_)
        pose_.clear();
    else if (clip_)
        clip_->sample(*rig_, poseTime_, pose_);
    else
        rig_->setupPose(pose_);
}

bool SkeletonAnimation::fireEvent(const std::string& clip, const std::string& event) {
    if (onEvent.empty()) return true;
    auto life = lifeline();
    auto listeners = onEvent;  // a listener may add or remove listeners
    for (auto& f : listeners) {
        if (f) f(clip, event);
        if (!life->alive) return false;
    }
    return true;
}

bool SkeletonAnimation::fireComplete(const std::string& clip) {
    if (onComplete.empty()) return true;
    auto life = lifeline();
    auto listeners = onComplete;
    for (auto& f : listeners) {
        if (f) f(clip);
        if (!life->alive) return false;
    }
    return true;
}

void SkeletonAnimation::advance(float seconds) {
    if (!(seconds > 0) || !playing_ || !clip_) return;
    if (loop_ && clip_->duration <= kEndSlack) return;  // a looping still pose: nothing moves, nothing ends
    // Kept for the whole call: a listener may swap the rig or start another clip.
    std::shared_ptr<const Rig> keepRig = rig_;
    const Clip& clip = *clip_;
    const std::string name = clip.name;
    const unsigned gen = generation_;

    // Events in [from, to), or [from, to] when `to` is the end of the clip.
    auto passEvents = [&](float from, float to, bool toEnd) {
        auto it = std::lower_bound(clip.events.begin(), clip.events.end(), from,
                                   [](const ClipEvent& e, float t) { return e.time < t; });
        for (; it != clip.events.end() && (it->time < to || (toEnd && it->time <= to)); ++it) {
            time_ = it->time;
            std::string event = it->name;
            if (!fireEvent(name, event) || generation_ != gen) return false;
        }
        return true;
    };

    // Double, so that even a very long frame counts its loop ends exactly.
    double remaining = seconds;
    while (true) {
        const float end = clip.duration;
        const float from = time_;
        const double to = from + remaining;
        if (to < end - kEndSlack) {
            if (!passEvents(from, static_cast<float>(to), false)) return;
            time_ = static_cast<float>(to);
            break;
        }
        remaining = std::max(0.0, to - end);
        if (!passEvents(from, end, true)) return;
        time_ = end;
        if (!loop_) {
            playing_ = false;
            sample();
            fireComplete(name);
            return;
        }
        sample();  // listeners see the end pose
        if (!fireComplete(name) || generation_ != gen) return;
        time_ = 0;
        if (remaining <= 0) break;
    }
    sample();
}

void SkeletonAnimation::update() {
    advance(world().time().deltaTime() * std::max(0.0f, timeScale));
}

void SkeletonAnimation::draw(DrawList& out) {
    settlePose();
    if (!rig_ || pose_.size() != rig_->bones.size()) return;
    const Affine base = out.transform();
    Affine root;
    if (flipX) root.a = -1;
    boneMatrices_.resize(pose_.size());
    for (size_t i = 0; i < pose_.size(); ++i) {
        int parent = rig_->bones[i].parent;
        Affine local = poseMatrix(pose_[i]);
        boneMatrices_[i] = (parent < 0 ? root : boneMatrices_[static_cast<size_t>(parent)]) * local;
    }
    for (int i : rig_->drawOrder) {
        const Bone& b = rig_->bones[static_cast<size_t>(i)];
        if (b.shape == BoneShape::None) continue;
        out.setTransform(base * boneMatrices_[static_cast<size_t>(i)]);
        drawShape(out, b, multiply(pose_[static_cast<size_t>(i)].color, tint));
    }
    out.setTransform(base);
}

}  // namespace xh
