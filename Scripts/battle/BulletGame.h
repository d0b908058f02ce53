// Every projectile, the hero's and the enemies': what its contacts do, by kind.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Collider2D;

class BulletGame : public Component {
public:
    bool bullet_us = true;
    int32_t bullet_index = 0;
    int32_t bullet_atk = 0;
    int32_t can_deal_efx = 0;
    int32_t can_through = 0;
    Ref<GameObject> img_bullet;
    // Only the spinning kind turns a picture of its own.
    void checkWiring(Wiring& w) const override {
        if (bullet_index == 11) w.require("img_bullet", img_bullet);
    }

    void init(bool is_us);
    void fixedUpdate() override;
    void onTriggerEnter2D(Collider2D& other) override;
    void onTriggerStay2D(Collider2D& other) override;
    bool spent() const { return can_deal == 1; }

private:
    void spend();
    int32_t can_deal = 0;
    float bullet_angle = 0;
    float counter_bullet = 0;
};

}  // namespace xh
