// The hero's collection range: a trigger that books whatever pickup touches it.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class Collider2D;

class RoleGetWide : public Component {
public:
    void onTriggerEnter2D(Collider2D& other) override;
};

}  // namespace xh
