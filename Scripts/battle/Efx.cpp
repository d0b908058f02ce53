// One-shot effects: play the clip once, then go. The spawn effect creates its enemy and the
// death effect asks for the win check as they end.
#include "Scripts/battle/Efx.h"

#include "Scripts/battle/UI_Game.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/World.h"

namespace xh {

void Efx::init() {
    SkeletonAnimation* anim = sp_efx.get();
    if (!listening) {
        listening = true;
        Ref<Efx> self = this;
        anim->onComplete.push_back([self](const std::string& clip) {
            if (Efx* fx = self.get()) fx->onClip(clip);
        });
    }
    anim->play(str_efx, false);
}

void Efx::onClip(const std::string& clip) {
    if (clip != str_efx || gameObject().isDestroying()) return;
    if (UI_Game* game = UI_Game::Instance()) {
        if (str_efx == "efx_dead")
            game->dealWin();
        else if (str_efx == "efx_born")
            game->addGameEnemy(born_index, transform().position());
    }
    world().destroy(&gameObject());
}

}  // namespace xh
