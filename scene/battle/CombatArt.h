// Drawables of the combat templates: procedural shapes, and the
// sorting layers the battlefield's shots, effects, pickups and labels use.
#pragma once
#include <functional>

#include "platform/render/Graphic.h"

namespace xh {

class Text;

namespace sorting {
constexpr int kGroundEffect = 4;  // lock sigils, dropped coins: on the ground, under the actors
constexpr int kShot = 20;         // projectiles and blades, over the actors
constexpr int kBlast = 6;         // bombs and thunder: under the actors, so a blast never hides the hero
constexpr int kLabel = 40;        // floating numbers and texts, over everything in the world
}  // namespace sorting

// A shape drawn by a callback in its object's local space; `t` is the world's time in seconds.
class ShapeArt : public Graphic {
public:
    using Paint = std::function<void(DrawList& out, const ShapeArt& self, float t)>;
    Paint paint;
    void draw(DrawList& out) override;
};

}  // namespace xh
