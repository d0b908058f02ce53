// Which enemies get an arrow and where it sits: an enemy off the view gets one on the edge on
// the line from the view's centre; a hidden ambusher in view gets one just above it.
#include "Scripts/battle/EnemyArrows.h"

#include <algorithm>
#include <cmath>

#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/UI_Game.h"
#include "platform/camera/Camera.h"

namespace xh {

void EnemyArrows::fixedUpdate() {
    arrows_.clear();
    UI_Game* game = UI_Game::Instance();
    if (!game || game->can_show_boss != 1 || game->game_is_win != UI_Game::WinType::None) return;
    const Camera* cam = game->main_camera.get();
    GameObject* layer = game->sp_layer.get();
    const Vec2 lo = cam->viewportToWorld({0, 0, 0}).xy(), hi = cam->viewportToWorld({1, 1, 0}).xy();
    const Vec2 centre = (lo + hi) * 0.5f;
    const Vec2 half{std::max(0.1f, (hi.x - lo.x) / 2 - margin), std::max(0.1f, (hi.y - lo.y) / 2 - margin)};
    for (Transform* ch : layer->transform().children()) {
        const GameObject& go = ch->gameObject();
        if (!go.compareTag("game_enemy") || go.isDestroying()) continue;
        const EnemyGame* e = go.getComponent<EnemyGame>();
        const Vec2 d = go.transform().position().xy() + Vec2{0, 0.4f} - centre;
        if (std::abs(d.x) <= half.x && std::abs(d.y) <= half.y) {
            // In view: only a hidden one needs showing.
            if (e && !e->can_be_attack) arrows_.push_back({d + Vec2{0, 1.0f}, 180});
            continue;
        }
        const float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                                 std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
        arrows_.push_back({d * t, std::atan2(-d.x, d.y) * kRadToDeg});
    }
}

}  // namespace xh
