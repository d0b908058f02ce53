// Transform hierarchy maths.
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace xh {

// Placement maths for a tree of transforms. Each node stores its local position, angle and scale,
// and world values are worked out on demand by walking the parent chain. Setters of world values
// convert through the parent and end in the local setters, which go through placementChanged() to
// bump the version, notify the owner and refresh the identity flag that lets childPosition() skip
// the matrix product. Moving an ancestor therefore needs no update of its descendants, but doesn't
// bump their versions either.
Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.tz = tz + o.tz;
    return r;
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    Affine r;
    // A map flattened by a zero scale has no inverse; this fallback only undoes the translation,
    // which avoids dividing by zero below.
    if (std::fabs(det) < 1e-12f) {
        r.tx = -tx;
        r.ty = -ty;
        r.tz = -tz;
        return r;
    }
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.tz = -tz;
    return r;
}

// Scales first, then turns, then moves: with 90 degrees and scale.x 2, a is about 0 and b is 2, so
// local (1, 0) lands 2 along y from pos. scale.z plays no part.
static Affine localAffine(Vec3 pos, float rotDeg, Vec3 scale) {
    float cs = std::cos(rotDeg * kDegToRad), sn = std::sin(rotDeg * kDegToRad);
    Affine m;
    m.a = cs * scale.x;
    m.b = sn * scale.x;
    m.c = -sn * scale.y;
    m.d = cs * scale.y;
    m.tx = pos.x;
    m.ty = pos.y;
    m.tz = pos.z;
    return m;
}

void Transform::placementChanged() {
    ++version_;
    owner_.noteChange();
    // Positive zeros only: a -0 would leave its sign in the products that position() skips.
    auto zero = [](float v) { return v == 0 && !std::signbit(v); };
    identity_ = zero(localPos_.x) && zero(localPos_.y) && zero(localPos_.z) && zero(localRot_) && localScale_.x == 1 &&
                localScale_.y == 1 && localScale_.z == 1;
}

void Transform::setLocalPosition(Vec3 p) {
    localPos_ = p;
    placementChanged();
}

void Transform::setLocalRotation(float deg) {
    localRot_ = deg;
    placementChanged();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    placementChanged();
}

Affine Transform::localToWorld() const {
    Affine m = localAffine(localPos_, localRot_, localScale_);
    // Ancestors multiply on the left because the right-hand map applies first: the node's own,
    // then outward to the root.
    for (Transform* p = parent_; p; p = p->parent_) m = localAffine(p->localPos_, p->localRot_, p->localScale_) * m;
    return m;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->childPosition(localPos_) : localPos_;
}

Vec3 Transform::childPosition(Vec3 local) const {
    // Under ancestors that all sit at their parents' origins unturned and unscaled (the battle's
    // layers), the matrix product below is the identity; adding zero gives exactly what applying
    // it does, down to the sign of a zero.
    const Transform* p = this;
    while (p && p->identity_) p = p->parent_;
    if (!p) return {local.x + 0.0f, local.y + 0.0f, local.z + 0.0f};
    return localToWorld().apply(local);
}

void Transform::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->localToWorld().inverse().apply(world) : world);
}

// A plain sum, not wrapped: 270 under a parent at 180 reads 450.
float Transform::rotation() const {
    float r = localRot_;
    for (Transform* p = parent_; p; p = p->parent_) r += p->localRot_;
    return r;
}

void Transform::setRotation(float worldDeg) {
    setLocalRotation(worldDeg - (parent_ ? parent_->rotation() : 0.0f));
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    return s;
}

Vec2 Transform::up() const {
    return rotate({0, 1}, rotation());
}
Vec2 Transform::right() const {
    return rotate({1, 0}, rotation());
}

bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

void Transform::detachChild(Transform* t) {
    auto it = std::find(children_.begin(), children_.end(), t);
    if (it != children_.end()) children_.erase(it);
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    // isChildOf() starts at the node itself, so this also refuses a transform as its own parent.
    if (parent && parent->isChildOf(this)) return;  // would make a cycle
    // Read before parent_ changes, since all three walk the old parent chain.
    Vec3 wpos = position();
    float wrot = rotation();
    Vec3 wscale = lossyScale();
    bool wasRoot = parent_ == nullptr;
    if (parent_) parent_->detachChild(this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(wpos);
        setRotation(wrot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent scale of 2 gives local 3; a parent axis near zero can't be
        // divided out, so the world value becomes the local one.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        setLocalScale({div(wscale.x, ps.x), div(wscale.y, ps.y), div(wscale.z, ps.z)});
    }
    // Without keepWorld no local setter has run, so the version is bumped here.
    ++version_;
    owner_.invalidateActivity();
    // Moving between two parents leaves the set of roots as it was.
    if (wasRoot != (parent_ == nullptr)) owner_.world().markRootsDirty();
}

void Transform::snapshotPose() {
    prevPos_ = position();
    prevRot_ = rotation();
    hasPrev_ = true;
}

}  // namespace xh
