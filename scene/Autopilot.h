// The autopilot: a simple player for tests and balance runs. It walks away from the nearest
// threats inside the map and attacks whenever an enemy is in range, only through the joystick
// and the attack control.
#pragma once

namespace xh {

class Game;
class Automation;

// Registers `bot on|off`.
void addAutopilot(Game& game, Automation& automation);

}  // namespace xh
