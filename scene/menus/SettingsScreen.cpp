// The settings screen's layout: two columns of settings, the key bindings below them.
#include "Scripts/core/App.h"
#include "Scripts/core/Settings.h"
#include "Scripts/screens/UI_Settings.h"
#include "scene/kit/MenuKit.h"
#include "scene/menus/BackKey.h"
#include "scene/menus/MenuScreens.h"

namespace xh {

using namespace menu;

namespace {

constexpr Color kCaption = Color::hex(0x6B5A3AFF);

// One row: its caption at the left of the column, the control(s) to its right.
struct Row {
    // The sheet itself; captions and controls become its direct children, and there is no object
    // for the row.
    GameObject* frame;
    float x, y;  // the column's left edge and the row's centre, on the sheet
};

Text* rowCaption(World& w, const Row& r, const char* name, const char* caption) {
    // The label is placed by its centre, so adding 80, half its width, makes the text start
    // exactly at the column's left edge.
    return label(w, r.frame, name, caption, 28, kInk, Anchor::Center, {r.x + 80, r.y}, {160, 50}, TextAlign::Left);
}

// [-] value [+] bound to handler indexes `down` and `down` + 1.
Text* stepper(World& w, const Row& r, const std::string& name, Handlers& h, const char* handlerName, int down) {
    // Measured from r.x, the minus button covers 178 to 242, the value 250 to 350 and the plus
    // button 358 to 422. The caption ends at 160, so nothing overlaps.
    button(w, r.frame, name + "_down", "－", h, handlerName, down, Anchor::Center, {r.x + 210, r.y}, {64, 52}, kInk);
    Text* value = label(w, r.frame, name, "", 28, kInk, Anchor::Center, {r.x + 300, r.y}, {100, 50});
    button(w, r.frame, name + "_up", "＋", h, handlerName, down + 1, Anchor::Center, {r.x + 390, r.y}, {64, 52}, kInk);
    return value;
}

// A switch: the button shows the current state as its caption.
Text* toggle(World& w, const Row& r, const std::string& name, Handlers& h, int index) {
    Button* b = button(w, r.frame, name, "", h, "UI_Settings.btnToggle", index, Anchor::Center, {r.x + 300, r.y},
                       {180, 52}, kJade);
    // The button keeps its text in a child named "caption". If there is none the result is null,
    // and buildSettings stores that null in txt_toggle.
    GameObject* cap = b->gameObject().findChild("caption");
    return cap ? cap->getComponent<Text>() : nullptr;
}

}  // namespace

UI_Settings* buildSettings(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = ui::screen(w, canvas, "ui_settings", kShade);
    GameObject* f = sheet(w, s, "设置", h, "UI_Settings.btnClose", {1160, 680});
    // The close button is looked up by name on the sheet, so the sheet has to be built first.
    goesBackBy(s, f, "btn_close");
    auto* st = s->addComponent<UI_Settings>();

    // The sheet is 1160 wide, so its left edge is at -580 and the column keeps a margin of 40.
    // Steppers on the left end at -540 + 422 = -118, well short of the right column.
    const float left = -540, right = 20;
    // Rows are 60 apart and the controls 52 high, which leaves 8 units between neighbours.
    const float rows[5] = {225, 165, 105, 45, -15};
    auto at = [&](float x, int i) { return Row{f, x, rows[i]}; };

    rowCaption(w, at(left, 0), "music_tag", "音乐音量");
    // Each stepper takes two handler indexes: music uses 0 and 1, effects 2 and 3. The txt_volume
    // slot is therefore the index divided by two.
    st->txt_volume[0] = stepper(w, at(left, 0), "txt_music", h, "UI_Settings.btnVolume", 0);
    rowCaption(w, at(left, 1), "effects_tag", "音效音量");
    st->txt_volume[1] = stepper(w, at(left, 1), "txt_effects", h, "UI_Settings.btnVolume", 2);
    rowCaption(w, at(left, 2), "stick_size_tag", "摇杆大小");
    st->txt_stick[0] = stepper(w, at(left, 2), "txt_stick_size", h, "UI_Settings.btnStick", 0);
    rowCaption(w, at(left, 3), "dead_zone_tag", "摇杆死区");
    st->txt_stick[1] = stepper(w, at(left, 3), "txt_dead_zone", h, "UI_Settings.btnStick", 2);
    rowCaption(w, at(left, 4), "stick_mode_tag", "摇杆位置");
    // Switch 4 stands here with the other stick settings, which is why the right column's list
    // jumps from 3 to 5.
    st->txt_toggle[4] = toggle(w, at(left, 4), "btn_stick_fixed", h, 4);

    const char* toggles[5] = {"自动攻击", "屏幕震动", "闪光效果", "全屏", "左手布局"};
    // The number is both the handler's argument and the txt_toggle slot, while i only picks the
    // row. The last entry, i = 4, stands in row 4 but drives switch 5.
    const int toggleIndex[5] = {0, 1, 2, 3, 5};
    for (int i = 0; i < 5; ++i) {
        const std::string n = "toggle" + std::to_string(toggleIndex[i]);
        rowCaption(w, at(right, i), (n + "_tag").c_str(), toggles[i]);
        st->txt_toggle[static_cast<size_t>(toggleIndex[i])] = toggle(w, at(right, i), "btn_" + n, h, toggleIndex[i]);
    }

    label(w, f, "keys_tag", "键盘按键", 28, kInk, Anchor::Center, {left + 80, -85}, {160, 50}, TextAlign::Left);
    for (int i = 0; i < kKeyActionCount; ++i) {
        // Three columns at -300, -100 and 100. Action 4 gets column 1 of the second row, at (-100,
        // -145). There are only two rows, so the grid holds six actions; a seventh would land on
        // top of action 3.
        const float x = -300 + 200.0f * static_cast<float>(i % 3);
        const float y = i < 3 ? -85.0f : -145.0f;
        Button* b = button(w, f, "btn_bind" + std::to_string(i), "", h, "UI_Settings.btnBind", i, Anchor::Center,
                           {x, y}, {190, 52}, Color::hex(0x2E5E6EFF));
        GameObject* cap = b->gameObject().findChild("caption");
        // The slot matches the index passed to btnBind, so a press and its caption refer to the
        // same action.
        st->txt_bind[static_cast<size_t>(i)] = cap ? cap->getComponent<Text>() : nullptr;
    }
    button(w, f, "btn_reset", "恢复默认", h, "UI_Settings.btnReset", -1, Anchor::Center, {390, -115}, {180, 52}, kInk);
    st->txt_hint = label(w, f, "txt_hint", "", 24, kCaption, Anchor::Center, {0, -200}, {900, 40});

    XH_HANDLER(h, st, UI_Settings, show);
    XH_HANDLER(h, st, UI_Settings, btnVolume);
    XH_HANDLER(h, st, UI_Settings, btnToggle);
    XH_HANDLER(h, st, UI_Settings, btnStick);
    XH_HANDLER(h, st, UI_Settings, btnBind);
    XH_HANDLER(h, st, UI_Settings, btnReset);
    XH_HANDLER(h, st, UI_Settings, btnClose);
    // Hidden last, once its fields and handlers are set; the pause screen's settings button opens
    // it through UI_Settings.show.
    s->setActive(false);
    return st;
}

}  // namespace xh
