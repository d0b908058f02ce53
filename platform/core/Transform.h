// Position, rotation about z and scale of a GameObject, relative to its parent.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace xh {

class GameObject;

// A 2D affine map (2x2 linear part + translation); z is carried additively.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
    Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine operator*(const Affine& o) const;
    Affine inverse() const;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    float localRotation() const { return localRot_; }  // degrees about z
    void setLocalRotation(float deg);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    Vec3 position() const;  // world position
    // The world position of a child of this transform placed at `local`: what that child's
    // position() gives, for one that keeps its own placement at hand.
    Vec3 childPosition(Vec3 local) const;
    void setPosition(Vec3 world);
    float rotation() const;  // world rotation about z, degrees
    void setRotation(float worldDeg);
    Vec3 lossyScale() const;

    // Unit axes of this transform in world space.
    Vec2 up() const;
    Vec2 right() const;

    Affine localToWorld() const;
    Vec3 transformPoint(Vec3 local) const { return localToWorld().apply(local); }
    Vec3 inverseTransformPoint(Vec3 world) const { return localToWorld().inverse().apply(world); }

    Transform* parent() const { return parent_; }
    // keepWorld: keep the world placement (position, rotation, scale) rather than the local one.
    void setParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_[static_cast<size_t>(i)]; }
    bool isChildOf(const Transform* ancestor) const;

    // Bumped by every change of this transform's own local placement.
    uint32_t version() const { return version_; }

    // Pose at the previous fixed step, for drawing between steps.
    Vec3 previousPosition() const { return prevPos_; }
    float previousRotation() const { return prevRot_; }
    bool hasPreviousPose() const { return hasPrev_; }
    void snapshotPose();

    // Asks the memory for what position() reads, for a scan that will come to this one soon.
    void prefetchPosition() const {
        __builtin_prefetch(&parent_);
        __builtin_prefetch(&localPos_);
    }

private:
    friend class GameObject;
    friend class World;
    void detachChild(Transform* t);
    void placementChanged();

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPos_{};
    float localRot_ = 0;
    Vec3 localScale_{1, 1, 1};
    uint32_t version_ = 0;
    bool identity_ = true;  // at the parent's origin, unturned and unscaled (most layers are)
    Vec3 prevPos_{};
    float prevRot_ = 0;
    bool hasPrev_ = false;
};

}  // namespace xh
