// The hero. (Placeholder bodies; the battle layer fills them in.)
#include "Scripts/SpRole.h"

namespace xh {

void SpRole::init() {}
void SpRole::initGameSkill() {}
void SpRole::makeEfxAct(int32_t) {}
void SpRole::turnLeft(bool) {}
void SpRole::makeAttack() {}
void SpRole::beAttack(int32_t, int32_t) {}
void SpRole::makeRelive() {}
void SpRole::makeWuDi(float) {}
void SpRole::fixedUpdate() {}

}  // namespace xh
