#include "Scripts/battle/SpItem.h"

#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"

namespace xh {

int32_t SpItem::coins() const {
    switch (item_index) {
        case ItemType::Money10:
            return 10;
        case ItemType::Money1:
            return App::game_battle_index == 101 ? 3 : 1;
        default:
            return 0;
    }
}

void SpItem::init(ItemType index) {
    item_index = index;
    for (auto& img : img_item) img->setActive(false);
    auto i = static_cast<size_t>(index);
    if (i < img_item.size()) img_item[i]->setActive(true);
}

void SpItem::fixedUpdate() {
    UI_Game* game = UI_Game::Instance();
    if (!game) return;
    Vec3 hero = game->sp_role->transform().position();
    if (!placeKnown_) {
        local_ = transform().localPosition();
        parent_ = transform().parent();
        placeKnown_ = true;
        setWatching(true);
    }
    const Vec3 at = parent_ ? parent_->childPosition(local_) : local_;
    // Nearer than 2, compared squared: the same test (the root is correctly rounded) without a
    // root for each of the hundreds of drops lying about.
    if ((at.xy() - hero.xy()).sqrLength() < 4) {
        flyTo(hero + Vec3{0, 0.3f, 0}, 0.2f);
        return;
    }
    // Lying still and out of reach: nothing to do until the hero comes near or this one moves.
    if (!move_.isActive()) game->restUntilNear(UI_Game::Resting::Drop, *this, rest_, at.xy(), parent_);
}

void SpItem::moveTo(Vec3 pos) {
    RestingField::lift(*this, rest_);
    flyTo(pos + Vec3{0, 0.4f, 0}, 0.1f);
}

void SpItem::flyTo(Vec3 target, float duration) {
    // A new move replaces the one in flight, so a homing coin follows a moving hero.
    move_.kill();
    move_ = xh::moveTo(Ref<GameObject>(&gameObject()), target, duration);
}

}  // namespace xh
