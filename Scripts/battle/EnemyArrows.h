// Arrows at the edge of the battle view pointing at the enemies left once the timer has run
// out and the boss waits for a clear field, hidden ambushers included, so the player can find
// what keeps the boss away.
#pragma once
#include <vector>

#include "platform/core/GameObject.h"

namespace xh {

class EnemyArrows : public Component {
public:
    struct Arrow {
        Vec2 at;      // from the view's centre, world units
        float angle;  // degrees about z, 0 pointing up
    };
    // Inset of the arrows from the view's edges.
    float margin = 0.7f;

    const std::vector<Arrow>& arrows() const { return arrows_; }
    void fixedUpdate() override;

private:
    std::vector<Arrow> arrows_;
};

}  // namespace xh
