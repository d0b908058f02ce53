// The hall: the master's talks and the level list.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_DaDian : public Component {
public:
    void show();
    void btnClose();

};

}  // namespace xh
