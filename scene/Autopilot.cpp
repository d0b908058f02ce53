#include "scene/Autopilot.h"

namespace xh {

void addAutopilot(Game&, Automation&) {}

}  // namespace xh
