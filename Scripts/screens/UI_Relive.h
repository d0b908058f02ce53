// The revival offer after the hero falls: a rewarded video revives, refusing ends the battle.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Relive : public Component {
public:
    void show();
    void btnNo();
    void btnVideo();
    // The revival video was watched.
    void videoSuccess();
};

}  // namespace xh
