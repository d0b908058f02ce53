// Keeps its object on the hero's position (carries the hero's collection range).
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class PointLayer : public Component {
public:
    void fixedUpdate() override;
};

}  // namespace xh
