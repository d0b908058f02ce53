/*
 * Both functions work on the flag kept by App::is_sound. set changes the flag and the music but
 * not the controls, so a caller follows it with show.
 */
#include "Scripts/screens/SoundSwitch.h"

#include "Scripts/core/App.h"
#include "platform/audio/AudioSource.h"

namespace xh {

void SoundSwitch::show(const Ref<GameObject>& on, const Ref<GameObject>& off) {
    bool sound = App::is_sound() == 1;
    on->setActive(sound);
    off->setActive(!sound);
}

void SoundSwitch::set(int index) {
    App* app = App::Instance();
    if (index == 1) {
        App::is_sound(1);
        if (app) app->as_main->play();
    } else if (index == 0) {
        App::is_sound(0);
        if (app) app->as_main->stop();
    }
}

}  // namespace xh
