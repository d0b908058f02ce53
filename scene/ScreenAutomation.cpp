/*
 * Adds no commands: calling it leaves the game and automation unchanged.
 */
#include "scene/ScreenAutomation.h"

namespace xh {

void addScreenAutomation(Game&, Automation&) {}

}  // namespace xh
