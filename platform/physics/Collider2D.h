// Collision shapes. A collider becomes fixtures on the nearest Rigidbody2D at or above its
// object, or on the shared static body when there is none. Triggers need no solver: they stay
// out of Box2D and are matched by the physics' own grid with Box2D's overlap tests.
// Shapes follow the object's scale; reshaping (size, offset, scale, moving a collider that
// has no rigidbody) keeps the contacts it still has, so a growing trigger does not enter
// again. Disabling the component, or deactivating / destroying the object, ends its contacts
// without callbacks.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsState.h"

namespace xh {

class PhysicsSystem;
class Rigidbody2D;

// Collision layers: two colliders touch when each one's category is in the other's mask.
namespace layer {
constexpr uint16_t kDefault = 0x0001;
constexpr uint16_t kAll = 0xFFFF;
}  // namespace layer

// What a collider describes its outline to; the physics maps it onto the body.
class ShapeSink {
public:
    virtual ~ShapeSink() = default;
    // Absolute scale of the collider (its object's lossy scale).
    virtual Vec2 scale() const = 0;
    // A circle around a local point; the radius is already scaled.
    virtual void circle(Vec2 center, float radius) = 0;
    // A convex outline around a local point, in the collider's axes and already scaled.
    virtual void outline(Vec2 center, const Vec2* points, int count) = 0;
    // A convex polygon in local coordinates (scaled and mirrored with the object).
    virtual void polygon(const Vec2* points, int count) = 0;
};

class Collider2D : public Component {
public:
    void awake() override;
    void onDestroy() override;

    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);

    // Shape centre in the object's local space.
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);

    uint16_t category() const { return category_; }
    uint16_t mask() const { return mask_; }
    void setLayer(uint16_t category, uint16_t mask);

    // The body this collider belongs to, or null for a static collider.
    Rigidbody2D* attachedRigidbody() const { return state_.rb; }

    // Describes the shape; the physics calls it when the fixtures are (re)built.
    virtual void describe(ShapeSink& out) const = 0;

protected:
    Collider2D() = default;
    // Rebuilds the fixtures at the next step.
    void reshape() {
        state_.dirty = true;
        if (state_.rest == ColliderState::kLying) restless();
    }
    void onWatchedChange() override;

private:
    friend struct PhysicsAccess;  // the physics' one way to state_

    PhysicsSystem* system_ = nullptr;
    bool trigger_ = false;
    Vec2 offset_{};
    uint16_t category_ = layer::kDefault;
    uint16_t mask_ = layer::kAll;
    ColliderState state_;  // the physics' (see PhysicsState.h)
    void restless();       // back into the step's passes
};

class BoxCollider2D : public Collider2D {
public:
    explicit BoxCollider2D(Vec2 size = {1, 1}) : size_(size) {}
    Vec2 size() const { return size_; }
    void setSize(Vec2 size) {
        size_ = size;
        reshape();
    }
    void describe(ShapeSink& out) const override;

private:
    Vec2 size_;
};

class CircleCollider2D : public Collider2D {
public:
    explicit CircleCollider2D(float radius = 0.5f) : radius_(radius) {}
    float radius() const { return radius_; }
    void setRadius(float radius) {
        radius_ = radius;
        reshape();
    }
    // Scaled by the larger of the object's x and y scale.
    void describe(ShapeSink& out) const override;

private:
    float radius_;
};

enum class CapsuleDirection { Vertical, Horizontal };

// One fixture: a circle when the capsule is no longer than it is wide, otherwise an
// eight-sided polygon whose caps stay within 9% of the radius of the true round ends.
// A box and two circles would be exact but cost about 2.5 times as much in a crowd.
class CapsuleCollider2D : public Collider2D {
public:
    explicit CapsuleCollider2D(Vec2 size = {0.5f, 1.0f}, CapsuleDirection direction = CapsuleDirection::Vertical)
        : size_(size), direction_(direction) {}
    Vec2 size() const { return size_; }
    void setSize(Vec2 size) {
        size_ = size;
        reshape();
    }
    CapsuleDirection direction() const { return direction_; }
    void setDirection(CapsuleDirection d) {
        direction_ = d;
        reshape();
    }
    void describe(ShapeSink& out) const override;

private:
    Vec2 size_;
    CapsuleDirection direction_;
};

// A closed outline in the object's local space. Convex outlines of up to eight points are
// one fixture; others are split into convex pieces.
class PolygonCollider2D : public Collider2D {
public:
    explicit PolygonCollider2D(std::vector<Vec2> points = {}) : points_(std::move(points)) {}
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points) {
        points_ = std::move(points);
        reshape();
    }
    // The outline (offset included) in world space, as it stands now.
    std::vector<Vec2> worldPoints() const;
    void describe(ShapeSink& out) const override;

private:
    std::vector<Vec2> points_;
};

}  // namespace xh
