// The battle screen and controller of the battle in progress.
#pragma once
#include "_All/Scripts/SingletonBehaviour.h"
#include "platform/core/GameObject.h"

namespace xh {

class UI_Game : public SingletonBehaviour<UI_Game> {
public:
    enum class WinType : int32_t { None = 0, Win = 1, Lose = 2, Count = 3 };

    WinType game_is_win = WinType::None;

    void show();
    void btnClose();
    // Removes every transient battle object (enemies, projectiles, effects, drops, labels).
    void cleanGame();
    // After the revival offer: true revives the hero, false ends the battle lost.
    void gameRelive(bool is_success);
};

}  // namespace xh
