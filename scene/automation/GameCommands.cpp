// The automation attaches itself to a game: each layer adds its commands and state parts.
#include "scene/automation/Automation.h"
#include "scene/automation/Autopilot.h"
#include "scene/automation/BattleAutomation.h"
#include "scene/automation/InputAutomation.h"
#include "scene/automation/PerfAutomation.h"
#include "scene/automation/ScreenAutomation.h"

namespace xh {

void addGameCommands(Game& game, Automation& automation) {
    addScreenAutomation(game, automation);
    addBattleAutomation(game, automation);
    addAutopilot(game, automation);
    addInputAutomation(game, automation);
    addPerfAutomation(game, automation);
}

}  // namespace xh
