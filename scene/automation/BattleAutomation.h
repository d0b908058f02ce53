// Automation for battles: joystick, keys, starting a battle, debug switch, autopilot, and the
// battle in `state`.
#pragma once

namespace xh {

class Game;
class Automation;

void addBattleAutomation(Game& game, Automation& automation);

}  // namespace xh
