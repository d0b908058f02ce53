// One-shot effects. (Placeholder bodies; the battle layer fills them in.)
#include "Scripts/Efx.h"

namespace xh {

void Efx::init() {}
void Efx::onClip(const std::string&) {}

}  // namespace xh
