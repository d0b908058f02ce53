// A panel that stops the game's clock while it is up: shown, time stands still; closed, it runs
// again at the normal rate.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace xh {

class PausingPanel : public Component {
public:
    void show() {
        gameObject().setActive(true);
        world().time().setTimeScale(0);
    }

protected:
    void closePanel() {
        gameObject().setActive(false);
        world().time().setTimeScale(1);
    }
};

}  // namespace xh
