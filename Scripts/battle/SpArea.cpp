#include "Scripts/battle/SpArea.h"

#include "Scripts/battle/EnemyGame.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"

namespace xh {

void SpArea::onTriggerStay2D(Collider2D& other) {
    if (!other.gameObject().compareTag("enemy_body")) return;
    // The mark is not extended while the enemy stays: it runs out and the next report sets it again.
    if (EnemyGame* enemy = other.gameObject().getComponentInParent<EnemyGame>()) enemy->addHit_area(0);
}

}  // namespace xh
