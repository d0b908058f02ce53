// The hub: currency, sound switch, sign-in marker and the way to every other menu screen.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Text;

class UI_Main : public Component {
public:
    Ref<Text> txt_money;
    Ref<GameObject> btn_set_on;
    Ref<GameObject> btn_set_off;
    Ref<GameObject> img_sign_new;
    // Where the sign-in marker leads; none in this game, so the marker never shows.
    Ref<GameObject> sign_in_screen;
    void checkWiring(Wiring& w) const override {
        w.require("txt_money", txt_money);
        w.require("btn_set_on", btn_set_on);
        w.require("btn_set_off", btn_set_off);
        w.require("img_sign_new", img_sign_new);
        w.optional("sign_in_screen", sign_in_screen, "no sign-in screen, so the sign-in marker stays hidden");
    }

    // is_sound: true when coming back from a battle (switches the music back).
    void show(bool is_sound);
    void dealMoney();
    void dealMain() { dealMoney(); }
    void dealSet();
    void btnSet(int index);
    void dealNewPoint();
    void btnMain(int index);
};

}  // namespace xh
