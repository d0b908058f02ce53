/*
 * Handles a pickup's touch: the collider's object must be tagged "item", the SpItem found on it or
 * above it decides the effect, and the pickup is then destroyed. Coins go through bookMoney, which
 * updates the total, the tally, the display and the sound.
 */
#include "Scripts/battle/RoleGetWide.h"

#include "Scripts/battle/SpItem.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"

namespace xh {

namespace {

void bookMoney(int32_t amount) {
    App::game_get_money += amount;
    // The total above grows even without a running battle; only the tally and display need one.
    if (UI_Game* game = UI_Game::Instance()) {
        game->tally.picked(amount);
        game->dealUI();
    }
    App* app = App::Instance();
    if (app && App::is_sound() == 1) app->as_get_money->play();
}

}  // namespace

void RoleGetWide::onTriggerEnter2D(Collider2D& other) {
    GameObject& go = other.gameObject();
    if (!go.compareTag("item")) return;
    SpItem* item = go.getComponentInParent<SpItem>();
    if (item) {
        switch (item->item_index) {
            case ItemType::Magnet:
                if (UI_Game* game = UI_Game::Instance()) game->dealPullItem();
                break;
            case ItemType::Money10:
            case ItemType::Money1:
                bookMoney(item->coins());
                break;
            case ItemType::Bomb:
            case ItemType::Book:
                break;
        }
    }
    // Destroys the SpItem's object, as the touched collider may sit on a child of it.
    world().destroy(item ? &item->gameObject() : &go);
}

}  // namespace xh
