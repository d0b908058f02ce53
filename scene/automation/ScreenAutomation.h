// Automation for the menu screens: `click` and the screens' details in `state`.
#pragma once

namespace xh {

class Game;
class Automation;

void addScreenAutomation(Game& game, Automation& automation);

}  // namespace xh
