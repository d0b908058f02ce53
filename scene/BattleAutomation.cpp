/*
 * Registers nothing with the automation interface and returns at once.
 */
#include "scene/BattleAutomation.h"

namespace xh {

void addBattleAutomation(Game&, Automation&) {}

}  // namespace xh
