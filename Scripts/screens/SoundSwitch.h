// The sound switch shared by the title screen and the hub.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

struct SoundSwitch {
    // Shows the "on" control while sound is on, the "off" control otherwise.
    static void show(const Ref<GameObject>& on, const Ref<GameObject>& off);
    // 1 turns sound on and starts the menu music, 0 turns it off; other values change nothing.
    static void set(int index);
};

}  // namespace xh
