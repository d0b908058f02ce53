// Collision shapes. A collider becomes fixtures on the nearest Rigidbody2D at or above its
// object, or on the shared static body when there is none. Triggers need no solver: they stay
// out of Box2D and are matched by the physics' own grid with Box2D's overlap tests.
// Shapes follow the object's scale; reshaping (size, offset, scale, moving a collider that
// has no rigidbody) keeps the contacts it still has, so a growing trigger does not enter
// again. Disabling the component, or deactivating / destroying the object, ends its contacts
// without callbacks.
#pragma once
#include <box2d/b2_collision.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

class b2Fixture;
class b2Shape;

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
    Rigidbody2D* attachedRigidbody() const { return rb_; }

    // Describes the shape; the physics calls it when the fixtures are (re)built.
    virtual void describe(ShapeSink& out) const = 0;

protected:
    Collider2D() = default;
    // Rebuilds the fixtures at the next step.
    void reshape() {
        dirty_ = true;
        if (rest_ == kLying) restless();
    }
    void onWatchedChange() override;

private:
    friend class PhysicsSystem;
    friend class Rigidbody2D;
    template <class T>
    friend class RestGroups;

    PhysicsSystem* system_ = nullptr;
    Rigidbody2D* rb_ = nullptr;
    std::vector<b2Fixture*> fixtures_;  // solid colliders: Box2D fixtures
    uint32_t sensor_ = 0;               // triggers: their shapes in the physics' sensor store (0: none)
    uint32_t id_ = 0;                   // creation serial: pair order that does not hang on addresses
    size_t slot_ = 0;                   // place in the physics' list of colliders
    uint32_t tableSlot_ = 0;            // slot in its per-collider tables, held while it lives

    bool trigger_ = false;
    Vec2 offset_{};
    uint16_t category_ = layer::kDefault;
    uint16_t mask_ = layer::kAll;

    bool built_ = false;
    bool dirty_ = true;
    bool round_ = false;  // solid, one circle on a body that moves
    bool crowd_ = false;  // and kept apart from the rest of the crowd by the crowd pass
    Vec2 roundCenter_{};  // that circle in body space
    float roundRadius_ = 0;
    uint64_t chainStamp_ = 0;  // transform versions below the body at the last build
    // Where the trigger matching last placed it, to tell whether its pairs still hold.
    uint64_t gridRound_ = 0;  // 0: shapes rebuilt or dropped since
    float gridPose_[4] = {};  // its body's position and rotation then
    const void* gridBody_ = nullptr;
    uint16_t gridCategory_ = 0, gridMask_ = 0;
    bool gridTrigger_ = false, gridDynamic_ = false;
    // A trigger of one shape: that shape and its box then, which hold while it stands still.
    const b2Shape* gridShape_ = nullptr;
    b2AABB gridBox_{};
    Affine frame_{};  // collider space to body space at the last build
    // Out of the step's passes until it changes: a trigger with no body lying still, or a
    // disabled collider with nothing built.
    enum Rest : uint8_t { kAwake, kLying, kOff };
    Rest rest_ = kAwake;
    uint32_t restPlace_ = 0;                 // lying: its place among the grid's resting entries
    uint32_t groupPlace_ = 0;                // and among those lying under the same parent
    const Transform* restParent_ = nullptr;  // that parent
    void restless();                         // back into the step's passes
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
