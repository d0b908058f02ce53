// Automation for battles: joystick, keys, starting a battle, debug switch, autopilot, and the
// battle in `state`.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class Game;
class Automation;

void addBattleAutomation(Game& game, Automation& automation);

// Children of a container with this tag that are not on their way out; "" counts them all.
int countTagged(const Ref<GameObject>& layer, const char* tag);

}  // namespace xh
