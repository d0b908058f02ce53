/*
 * Shows the title screen, keeps its sound controls in step with the stored setting, and leads on
 * to ui_main through the fade.
 */
#include "Scripts/screens/UI_Cover.h"

#include "Scripts/core/App.h"
#include "Scripts/screens/SoundSwitch.h"
#include "Scripts/screens/UI_Change.h"
#include "Scripts/screens/UI_Main.h"
#include "platform/audio/AudioSource.h"

namespace xh {

void UI_Cover::show() {
    gameObject().setActive(true);
    dealSet();
    App* app = App::Instance();
    if (App::is_sound() == 1 && app) app->as_main->play();
}

void UI_Cover::dealSet() {
    SoundSwitch::show(btn_set_on, btn_set_off);
}

void UI_Cover::btnSet(int index) {
    SoundSwitch::set(index);
    // The two controls are redrawn from the flag that set has just written.
    dealSet();
}

void UI_Cover::btnStart() {
    App* app = App::Instance();
    if (!app) return;
    Ref<UI_Cover> self = this;
    app->ui_change->Show([self] {
        // The fade calls this later, at full cover, so the screen may be gone by then; the swap to
        // ui_main is hidden from the player.
        if (!self) return;
        self->gameObject().setActive(false);
        if (App* a = App::Instance()) a->ui_main->show(false);
    });
}

}  // namespace xh
