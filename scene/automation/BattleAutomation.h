// Automation for battles: joystick, keys, starting a battle, debug switch, autopilot, and the
// battle in `state`.
#pragma once
#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"

namespace xh {

class Game;
class Automation;
struct BattleTally;

void addBattleAutomation(Game& game, Automation& automation);

// Children of a container with this tag that are not on their way out; "" counts them all.
int countTagged(const Ref<GameObject>& layer, const char* tag);

// The battle's tallies as `state` shows them (times in seconds to the hundredth).
nlohmann::ordered_json tallyJson(const BattleTally& t);

}  // namespace xh
