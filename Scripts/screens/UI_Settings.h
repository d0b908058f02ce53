// The settings screen (设置): volumes, auto-attack, shake and flashes, fullscreen, the stick and
// the keyboard bindings. Every setting is a profile key, written and applied at once; opened
// from the hub and from the pause screen, over either.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Text;

class UI_Settings : public Component {
public:
    static constexpr int kToggleCount = 6;  // auto-attack, shake, flashes, fullscreen, fixed stick, left-handed
    std::array<Ref<Text>, 2> txt_volume;    // music, effects
    std::array<Ref<Text>, kToggleCount> txt_toggle;
    std::array<Ref<Text>, 2> txt_stick;  // size, dead zone
    std::array<Ref<Text>, 6> txt_bind;   // by KeyAction
    Ref<Text> txt_hint;                  // what a press of a key will do now
    void checkWiring(Wiring& w) const override {
        w.require("txt_volume", txt_volume);
        w.require("txt_toggle", txt_toggle);
        w.require("txt_stick", txt_stick);
        w.require("txt_bind", txt_bind);
        w.require("txt_hint", txt_hint);
    }

    // The scene's: puts the profile's settings into effect (sound, stick, window).
    std::function<void()> apply;

    void show();
    // 0/1 music down/up, 2/3 effects down/up, by 10.
    void btnVolume(int index);
    // Switches setting `index` (see kToggleCount).
    void btnToggle(int index);
    // 0/1 stick size down/up, 2/3 dead zone down/up.
    void btnStick(int index);
    // Waits for the next key, to bind it to action `index`.
    void btnBind(int index);
    // Every binding back to its default.
    void btnReset();
    void btnClose();

    // A key pressed while the screen waits for one; false when it is not waiting (the key is
    // then the game's as usual).
    bool takeKey(const std::string& windowKey);
    int waitingFor() const { return waiting_; }

private:
    void refresh();
    void changed();
    int waiting_ = -1;  // the action a key is awaited for
};

}  // namespace xh
