#include "platform/anim/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/render/Picture.h"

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

// The pose of `clip` at time t; the setup pose without a clip.
void samplePose(const Rig& rig, const Clip* clip, float t, std::vector<BonePose>& out) {
    if (clip)
        clip->sample(rig, t, out);
    else
        rig.setupPose(out);
}

// Each bone's matrix: its parent's, or `root` for a bone without one, times its own pose.
void chainMatrices(const Rig& rig, const std::vector<BonePose>& pose, const Affine& root, std::vector<Affine>& out) {
    out.resize(pose.size());
    for (size_t i = 0; i < pose.size(); ++i) {
        int parent = rig.bones[i].parent;
        out[i] = (parent < 0 ? root : out[static_cast<size_t>(parent)]) * poseMatrix(pose[i]);
    }
}

Color multiply(Color a, Color b) {
    auto ch = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// A bone's shape as the boxes, discs and polygon it is made of, in drawing order. `sides` is the
// number of sides where a disc is drawn as a polygon: 20 for a circle, 12 for a capsule's ends.
template <class BoxFn, class DiscFn, class PolyFn>
void forEachPart(const Bone& b, BoxFn box, DiscFn disc, PolyFn poly) {
    switch (b.shape) {
        case BoneShape::None:
            break;
        case BoneShape::Box:
            box(b.offset, b.size);
            break;
        case BoneShape::Circle:
            disc(b.offset, b.radius, 20);
            break;
        case BoneShape::Capsule: {
            float r = b.size.y * 0.5f;
            float bar = std::max(0.0f, b.size.x - b.size.y);
            box(b.offset, Vec2{bar, b.size.y});
            disc(b.offset - Vec2{bar * 0.5f, 0}, r, 12);
            disc(b.offset + Vec2{bar * 0.5f, 0}, r, 12);
            break;
        }
        case BoneShape::Poly:
            poly(b.points);
            break;
    }
}

void drawShape(DrawList& out, const Bone& b, Color col) {
    forEachPart(
        b, [&](Vec2 center, Vec2 size) { out.rect(center, size, col); },
        [&](Vec2 center, float r, int sides) { out.circle(center, r, col, sides); },
        [&](const std::vector<Vec2>& points) { out.polygon(points, col); });
}

// Poses are pictured at this many steps per second of clip time (a clip played at normal speed
// is sampled every other step), at sizes this many steps per doubling, up to this many pixels
// across; larger figures (bosses) are drawn from their shapes.
constexpr int kPoseSteps = 120;
constexpr int kScaleSteps = 16;
constexpr int kLargestPicture = 160;

Vec2 apply(const Affine& m, Vec2 p) {
    Vec3 w = m.apply(Vec3{p});
    return {w.x, w.y};
}

// The same shapes as drawShape(), painted onto a canvas; m maps the bone's space to its pixels.
void paintShape(PictureCanvas& canvas, const Affine& m, const Bone& b, Color col) {
    auto box = [&](Vec2 center, Vec2 size) {
        Vec2 h = size * 0.5f;
        Vec2 bl = apply(m, center + Vec2{-h.x, -h.y}), br = apply(m, center + Vec2{h.x, -h.y});
        Vec2 tr = apply(m, center + Vec2{h.x, h.y}), tl = apply(m, center + Vec2{-h.x, h.y});
        canvas.triangle(bl, br, tr, col);
        canvas.triangle(bl, tr, tl, col);
    };
    auto disc = [&](Vec2 center, float r, int) {
        Affine unit;
        unit.a = r;
        unit.d = r;
        unit.tx = center.x;
        unit.ty = center.y;
        canvas.disc(m * unit, col);
    };
    auto poly = [&](const std::vector<Vec2>& points) {
        if (points.size() < 3) return;
        Vec2 c{};
        for (Vec2 p : points) c += p;
        c = apply(m, c / static_cast<float>(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            canvas.triangle(c, apply(m, points[i]), apply(m, points[(i + 1) % points.size()]), col);
    };
    forEachPart(b, box, disc, poly);
}

struct Bounds {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void add(Vec2 p, float rx = 0, float ry = 0) {
        x0 = std::min(x0, p.x - rx), x1 = std::max(x1, p.x + rx);
        y0 = std::min(y0, p.y - ry), y1 = std::max(y1, p.y + ry);
    }
};

void extend(Bounds& bounds, const Affine& m, const Bone& b) {
    auto box = [&](Vec2 center, Vec2 size) {
        Vec2 h = size * 0.5f;
        for (Vec2 corner : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}})
            bounds.add(apply(m, center + corner));
    };
    auto disc = [&](Vec2 center, float r, int) {
        // Half a pixel more for the soft rim.
        bounds.add(apply(m, center), r * std::hypot(m.a, m.c) + 0.5f, r * std::hypot(m.b, m.d) + 0.5f);
    };
    auto poly = [&](const std::vector<Vec2>& points) {
        for (Vec2 p : points) bounds.add(apply(m, p));
    };
    forEachPart(b, box, disc, poly);
}

// Paints the rig in the pose of `clip` at the key's step (the setup pose without a clip), at
// `scale` pixels per rig unit; a silhouette paints every shape white, keeping its alpha. Null
// when it cannot be painted this frame.
const PictureCache::Entry* paintPose(PictureCache& cache, const PictureCache::Key& key,
                                     const std::shared_ptr<const Rig>& rig, const Clip* clip, float scale,
                                     bool silhouette) {
    std::vector<BonePose> pose;
    samplePose(*rig, clip, static_cast<float>(key.a) / kPoseSteps, pose);
    if (pose.size() != rig->bones.size()) return nullptr;
    std::vector<Affine> mats;
    Affine pixels;
    pixels.a = scale;
    pixels.d = scale;
    chainMatrices(*rig, pose, pixels, mats);
    Bounds bounds;
    for (int i : rig->drawOrder) extend(bounds, mats[static_cast<size_t>(i)], rig->bones[static_cast<size_t>(i)]);
    // Whole pixels around what is covered (every drawn pixel costs, seen or not). Rig x = 0
    // falls on a pixel edge, so the mirrored picture is the picture of the mirrored pose.
    const float px0 = std::floor(bounds.x0), px1 = std::ceil(bounds.x1);
    const float py0 = std::floor(bounds.y0), py1 = std::ceil(bounds.y1);
    const float w = px1 - px0, h = py1 - py0;
    if (!(w > 0 && h > 0 && w <= kLargestPicture && h <= kLargestPicture)) {
        cache.refuse(key, rig);
        return cache.find(key);
    }
    if (!cache.mayPaint(static_cast<int>(w), static_cast<int>(h))) return nullptr;
    PictureCanvas canvas(static_cast<int>(w), static_cast<int>(h));
    Affine toCanvas;  // y down from the top row
    toCanvas.d = -1;
    toCanvas.tx = -px0;
    toCanvas.ty = py1;
    for (int i : rig->drawOrder) {
        const auto at = static_cast<size_t>(i);
        Color col = pose[at].color;
        if (silhouette) col = {255, 255, 255, col.a};
        paintShape(canvas, toCanvas * mats[at], rig->bones[at], col);
    }
    return &cache.add(key, rig, canvas, {px0 / scale, py0 / scale}, {px1 / scale, py1 / scale});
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
    else
        samplePose(*rig_, clip_, poseTime_, pose_);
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
    {
        // Most frames reach neither an event nor the end: nothing is told, only the time moves
        // (the same sums as below).
        const Clip& clip = *clip_;
        const double to = time_ + static_cast<double>(seconds);
        if (to < clip.duration - kEndSlack) {
            const auto next = std::lower_bound(clip.events.begin(), clip.events.end(), time_,
                                               [](const ClipEvent& e, float t) { return e.time < t; });
            if (next == clip.events.end() || !(next->time < static_cast<float>(to))) {
                time_ = static_cast<float>(to);
                sample();
                return;
            }
        }
    }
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

bool SkeletonAnimation::washing() const {
    return tintStyle == TintStyle::Wash && washStrength > 0 && (tint.r != 255 || tint.g != 255 || tint.b != 255);
}

Color SkeletonAnimation::artColour(Color c) const {
    switch (tintStyle) {
        case TintStyle::Multiply:
            return multiply(c, tint);
        case TintStyle::Wash:
            if (washing()) {
                const float s = std::min(washStrength, 1.0f);
                auto mix = [s](uint8_t from, uint8_t to) {
                    return static_cast<uint8_t>(std::lround(from + (to - from) * s));
                };
                c = {mix(c.r, tint.r), mix(c.g, tint.g), mix(c.b, tint.b), c.a};
            }
            break;
        case TintStyle::None:
            break;
    }
    return multiply(c, Color::rgba(255, 255, 255, tint.a));
}

std::vector<Vec2> SkeletonAnimation::rimOffsets(const DrawList& out) const {
    if (outline.a == 0 || !(outlineWidth > 0) || !(out.pixelsPerUnit() > 0)) return {};
    const float r = outlineWidth / out.pixelsPerUnit(), d = r * 0.7071f;
    return {{r, 0}, {-r, 0}, {0, r}, {0, -r}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
}

bool SkeletonAnimation::drawAsPicture(DrawList& out) {
    PictureCache* cache = out.pictures();
    // A fading figure fades shape by shape (what lies behind shows through what is in front),
    // which one picture cannot do.
    if (!cache || tint.a != 255 || out.alpha() < 1) return false;
    const Affine base = out.transform();
    const float ppu = std::max(std::hypot(base.a, base.b), std::hypot(base.c, base.d)) * out.pixelsPerUnit();
    if (!(ppu > 0)) return false;
    const int size = static_cast<int>(std::lround(std::log2(ppu) * kScaleSteps));
    const int step = clip_ ? static_cast<int>(std::lround(poseTime_ * kPoseSteps)) : -1;
    // The pose's picture, and its silhouette for a wash or a rim.
    const PictureCache::Key artKey{rig_.get(), clip_, step, size, 0}, shapeKey{rig_.get(), clip_, step, size, 1};
    auto pictured = [&](const PictureCache::Key& key) -> const PictureCache::Entry* {
        const PictureCache::Entry* e = cache->find(key);
        if (!e) e = paintPose(*cache, key, rig_, clip_, std::exp2(static_cast<float>(size) / kScaleSteps), key.c == 1);
        return e && e->uv.valid() ? e : nullptr;
    };
    const std::vector<Vec2> rim = rimOffsets(out);
    const bool wash = washing();
    const bool needShape = wash || !rim.empty();
    if (needShape && !pictured(shapeKey)) return false;
    const PictureCache::Entry* art = pictured(artKey);
    if (!art) return false;
    // Painting the art may have started the atlas afresh, losing the silhouette.
    const PictureCache::Entry* shape = needShape ? cache->find(shapeKey) : nullptr;
    if (needShape && !(shape && shape->uv.valid())) return false;
    Affine root;
    if (flipX) root.a = -1;
    const Affine figure = base * root;
    for (Vec2 o : rim) {
        Affine m = figure;
        m.tx += o.x;
        m.ty += o.y;
        out.setTransform(m);
        out.picture(shape->lo, shape->hi, shape->uv, outline, shape->outline.data(), shape->outlineCount);
    }
    out.setTransform(figure);
    out.picture(art->lo, art->hi, art->uv, tintStyle == TintStyle::Multiply ? tint : Color{}, art->outline.data(),
                art->outlineCount);
    if (wash)
        out.picture(shape->lo, shape->hi, shape->uv,
                    {tint.r, tint.g, tint.b, static_cast<uint8_t>(std::lround(255 * std::min(washStrength, 1.0f)))},
                    shape->outline.data(), shape->outlineCount);
    out.setTransform(base);
    return true;
}

void SkeletonAnimation::draw(DrawList& out) {
    // A pictured pose need not be worked out at all.
    if (!rig_ || drawAsPicture(out)) return;
    settlePose();
    if (pose_.size() != rig_->bones.size()) return;
    const Affine base = out.transform();
    Affine root;
    if (flipX) root.a = -1;
    chainMatrices(*rig_, pose_, root, boneMatrices_);
    // The rim: the whole figure in its colour, moved round it, behind it.
    for (Vec2 o : rimOffsets(out)) {
        Affine shifted = base;
        shifted.tx += o.x;
        shifted.ty += o.y;
        for (int i : rig_->drawOrder) {
            const auto at = static_cast<size_t>(i);
            const Bone& b = rig_->bones[at];
            if (b.shape == BoneShape::None) continue;
            out.setTransform(shifted * boneMatrices_[at]);
            drawShape(out, b, multiply(outline, Color::rgba(255, 255, 255, multiply(pose_[at].color, tint).a)));
        }
    }
    for (int i : rig_->drawOrder) {
        const Bone& b = rig_->bones[static_cast<size_t>(i)];
        if (b.shape == BoneShape::None) continue;
        out.setTransform(base * boneMatrices_[static_cast<size_t>(i)]);
        drawShape(out, b, artColour(pose_[static_cast<size_t>(i)].color));
    }
    out.setTransform(base);
}

}  // namespace xh
