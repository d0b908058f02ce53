/*
 * Paints a shape by calling its callback with world time; unset, nothing is drawn.
 */
#include "scene/battle/CombatArt.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace xh {

void ShapeArt::draw(DrawList& out) {
    if (paint) paint(out, *this, static_cast<float>(world().time().time()));
}

}  // namespace xh
