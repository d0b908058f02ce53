// The menus by keys alone: from the title to a running chore with arrows and Enter, the
// focus read from the state line at each step.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Scripts/screens/BtnValueUp.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

class MenuFocusTest : public test::ScreenFixture {
protected:
    nlohmann::json state() {
        const std::string out = run("state\n");
        return nlohmann::json::parse(out.substr(0, out.find('\n')));
    }
    void key(const std::string& k) { run("key down " + k + "\nkey up " + k + "\n"); }
};

}  // namespace

TEST_F(MenuFocusTest, FromTheTitleToAChoreByKeysAlone) {
    bootReturning({.helpSeen = true, .pastTitle = false});
    struct Step {
        const char* key;   // pressed, then the state read
        const char* wait;  // seconds let pass after it
        const char* focus;
        const char* screen;  // the topmost screen then
    };
    const Step steps[] = {
        {"down", "0", "UI_Cover.btnSet 0", "ui_cover"},  // the first press shows the focus
        {"down", "0", "UI_Cover.btnStart", "ui_cover"},
        {"return", "2", "UI_Settings.show", "ui_main"},  // a new screen: its first control
        {"down", "0", "UI_Main.btnMain 1", "ui_main"},
        {"left", "0", "UI_Main.btnMain 12", "ui_main"},
        {"left", "0", "UI_Main.btnMain 10", "ui_main"},
        {"down", "0", "UI_Main.btnMain 0", "ui_main"},
        {"return", "0.5", "BtnValueUp[0].btnPress", "ui_value_up"},
        {"return", "0.1", "UI_ValueUp.btnMake 0", "ui_value_up"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        key(s.key);
        run(std::string("wait ") + s.wait + "\n");
        const nlohmann::json j = state();
        EXPECT_EQ(j["focus"], s.focus);
        EXPECT_EQ(j["screens"].back(), s.screen);
    }
    EXPECT_EQ(app().ui_value_up->btn_value_up[0]->level_up_state, 1) << "the chore runs";
}
