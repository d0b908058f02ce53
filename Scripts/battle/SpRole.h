// The hero: walks by the joystick, attacks, takes hits with dodge and defence, revives.
#pragma once
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class VirtualJoystick;
class SkeletonAnimation;

class SpRole : public Component {
public:
    Ref<VirtualJoystick> joysk;
    Ref<SkeletonAnimation> sp_efx;
    Ref<GameObject> img_wudi;
    void checkWiring(Wiring& w) const override {
        w.require("joysk", joysk);
        w.require("sp_efx", sp_efx);
        w.require("img_wudi", img_wudi);
    }
    int32_t can_relive = 0;
    int32_t attacks = 0;  // attacks launched this battle
    // Told the life lost at each hurt (the picture's feedback; the battle does not listen).
    std::function<void(int32_t)> onHurt;

    void init();
    void initGameSkill();
    void makeEfxAct(int32_t index);
    void turnLeft(bool is_left);
    void makeAttack();
    void beAttack(int32_t t_atk, int32_t type = 0);
    void makeRelive();
    void makeWuDi(float time);
    void fixedUpdate() override;

    bool isInvulnerable() const { return wudi_state == 1 || counter_relive > 0; }
    // Whether the hero is drawn faint now (it blinks while the revival protects it).
    bool isBlinking() const;

private:
    void dealBlink();
    int32_t act_index = -1;
    int32_t wudi_state = 0;
    float counter_relive = 0;
    float move_speed = 0;  // world units per second, from the speed value at battle start
};

}  // namespace xh
