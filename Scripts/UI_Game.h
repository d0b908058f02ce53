// The battle screen and controller of the battle in progress.
#pragma once
#include "platform/core/GameObject.h"
#include "_All/Scripts/SingletonBehaviour.h"

namespace xh {

class UI_Game : public SingletonBehaviour<UI_Game> {
public:
    void show();
    void btnClose();
    void gameRelive(bool is_success) { (void)is_success; }
};

}  // namespace xh
