// A slowing zone: every enemy hit box that stays inside is slowed for a second at a time.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class Collider2D;

class SpArea : public Component {
public:
    void onTriggerStay2D(Collider2D& other) override;
};

}  // namespace xh
