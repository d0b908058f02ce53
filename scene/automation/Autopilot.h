// The autopilot: a simple player for tests and balance runs. It walks away from the nearest
// threats inside the map and attacks whenever an enemy is in range, only through the joystick
// and the attack control.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class Game;
class Automation;
class UI_Game;
class VirtualJoystick;

// Registers `bot on|off` (and a "bot" part of the `state` line).
void addAutopilot(Game& game, Automation& automation);

// Drives the battle controller's hero while it lives: put it on any active object.
class Autopilot : public Component {
public:
    void fixedUpdate() override;
    void onDestroy() override { release(); }

    // Attack presses made so far.
    long long presses() const { return presses_; }

private:
    void release();
    bool mapBox(const UI_Game& game, Vec2& lo, Vec2& hi) const;

    Ref<VirtualJoystick> stick_;
    int cooldown_ = 0;
    long long presses_ = 0;
    float orbit_ = 1;  // which way to slip round a threat pinned against an edge
};

}  // namespace xh
