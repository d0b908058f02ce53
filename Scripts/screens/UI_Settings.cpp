/*
 * Turns button presses into writes to profile keys and redraws the captions from what is stored.
 * The volume, toggle, stick and reset buttons end in changed, which lets the scene apply the
 * settings and then refreshes the screen. Binding a key takes two steps: btnBind records the
 * action in waiting_, and takeKey consumes key presses until one is accepted or Esc cancels.
 */
#include "Scripts/screens/UI_Settings.h"

#include <algorithm>

#include "Scripts/core/App.h"
#include "Scripts/core/Settings.h"
#include "Scripts/screens/UI_TS.h"
#include "platform/ui/Text.h"

namespace xh {

namespace {

struct Toggle {
    const char* key;
    const char* on;
    const char* off;
};
// The position here is both btnToggle's index and the element of txt_toggle, so the order must
// match the scene's buttons.
constexpr std::array<Toggle, UI_Settings::kToggleCount> kToggles = {{
    {"auto_attack", "开", "关"},
    {"screen_shake", "开", "关"},
    {"flashes", "开", "关"},
    {"fullscreen", "开", "关"},
    {"stick_fixed", "固定", "浮动"},
    {"left_handed", "开", "关"},
}};

// The key must be one that App::profileKey finds, as its result is dereferenced directly.
int32_t read(const char* key) {
    return App::readProfile(*App::profileKey(key));
}
// Written through the key's range, so a step past an end stays at the end.
void write(const char* key, int32_t v) {
    App::writeProfile(*App::profileKey(key), v);
}

void notice(const std::string& text) {
    if (App* app = App::Instance()) app->ui_ts->show(text);
}

const char* const kHintIdle = "点击按键设置后，按下新的按键。";

}  // namespace

void UI_Settings::show() {
    waiting_ = -1;
    gameObject().setActive(true);
    refresh();
}

void UI_Settings::refresh() {
    txt_volume[0]->text = std::to_string(App::music_volume());
    txt_volume[1]->text = std::to_string(App::effects_volume());
    for (size_t i = 0; i < kToggles.size(); ++i)
        txt_toggle[i]->text = read(kToggles[i].key) != 0 ? kToggles[i].on : kToggles[i].off;
    txt_stick[0]->text = std::to_string(App::stick_size());
    txt_stick[1]->text = std::to_string(App::stick_dead_zone()) + "%";
    const KeyBindings b = KeyBindings::current();
    for (size_t i = 0; i < txt_bind.size(); ++i)
        txt_bind[i]->text = std::string(bindingCaption(static_cast<KeyAction>(i))) + "：" + keyLabel(b.codes[i]);
    if (waiting_ >= 0)
        txt_hint->text =
            std::string("请按下新的「") + bindingCaption(static_cast<KeyAction>(waiting_)) + "」键（Esc 取消）";
    else
        txt_hint->text = kHintIdle;
}

// apply may be unset; the values are then stored and shown without being put into effect here.
void UI_Settings::changed() {
    if (apply) apply();
    refresh();
}

void UI_Settings::btnVolume(int index) {
    if (index < 0 || index > 3) return;
    const char* key = index < 2 ? "music_volume" : "effects_volume";
    // Even indexes lower and odd ones raise: index 3 adds 10 to effects_volume.
    write(key, read(key) + (index % 2 == 0 ? -10 : 10));
    changed();
}

void UI_Settings::btnToggle(int index) {
    if (index < 0 || index >= kToggleCount) return;
    const char* key = kToggles[static_cast<size_t>(index)].key;
    write(key, read(key) != 0 ? 0 : 1);
    changed();
}

void UI_Settings::btnStick(int index) {
    if (index < 0 || index > 3) return;
    if (index < 2)
        write("stick_size", App::stick_size() + (index == 0 ? -20 : 20));
    else
        write("stick_dead_zone", App::stick_dead_zone() + (index == 2 ? -4 : 4));
    changed();
}

// Nothing is stored yet; refresh only changes the hint to ask for the new key.
void UI_Settings::btnBind(int index) {
    if (index < 0 || index >= kKeyActionCount) return;
    waiting_ = index;
    refresh();
}

void UI_Settings::btnReset() {
    waiting_ = -1;
    KeyBindings::defaults().store();
    changed();
}

void UI_Settings::btnClose() {
    waiting_ = -1;
    gameObject().setActive(false);
}

// A refused key also returns true, so the game does not act on it, and waiting_ stays set so that
// the player can try another at once.
bool UI_Settings::takeKey(const std::string& k) {
    if (waiting_ < 0 || !gameObject().activeInHierarchy()) return false;
    if (k == "escape") {
        waiting_ = -1;
        refresh();
        return true;
    }
    const int32_t code = keyCode(k);
    // Tested before the zero code, so a reserved key gets its own message whatever its code.
    if (reservedKey(k)) {
        notice("Esc、Enter、空格、F11 和 F3 为游戏所用，不能设置。");
        return true;
    }
    if (code == 0) {
        notice("这个键不能设置，请换一个。");
        return true;
    }
    KeyBindings b = KeyBindings::current();
    // Pressing the action's present key again is accepted; a key held by another action is
    // refused, which keeps two actions from sharing one.
    if (const int other = b.actionOf(code); other >= 0 && other != waiting_) {
        notice(keyLabel(code) + " 已用于「" + bindingCaption(static_cast<KeyAction>(other)) + "」，请换一个。");
        return true;
    }
    b.codes[static_cast<size_t>(waiting_)] = code;
    b.store();
    waiting_ = -1;
    changed();
    return true;
}

}  // namespace xh
