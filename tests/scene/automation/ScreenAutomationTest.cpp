// The `click` command and the screens' part of `state`.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

class ScreenAutomationTest : public test::ScreenFixture {};

// Looks for an exact match among the array's entries. A null value has no entries and gives false,
// so an EXPECT_FALSE on this also passes when the key is absent.
bool has(const nlohmann::json& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST_F(ScreenAutomationTest, ClickReachesOnlyWhatAPlayerCouldPress) {
    bootToHub();
    struct Case {
        std::function<void()> setup;
        const char* script;
        const char* error;
    };
    // The first three setups open something over the hub or leave a control's screen closed. The
    // setups run inside the loop, one before each script, not when the table is built.
    const Case cases[] = {
        {[&] { app().ui_ts->show("提示"); }, "click UI_Main.btnMain 0\n",
         "line 1: no visible control for UI_Main.btnMain 0"},
        {[&] { app().ui_main->btnMain(0); }, "click UI_Main.btnMain 1\n",
         "line 1: no visible control for UI_Main.btnMain 1"},
        {[&] { app().ui_main->btnMain(10); }, "click UI_DaDian.btnInfo\n",
         "line 1: no visible control for UI_DaDian.btnInfo"},
        {[] {}, "click Nobody.btnPress\n", "line 1: no visible control for Nobody.btnPress"},
        {[] {}, "state\nclick UI_Main.btnMain\n", "line 2: no visible control for UI_Main.btnMain"},
        {[] {}, "click UI_Main.btnMain two\n", "line 1: click: bad integer 'two'"},
        {[] {}, "click\n", "line 1: click: wrong number of arguments"},
    };
    for (const Case& c : cases) {
        c.setup();
        std::string err;
        EXPECT_EQ(runFailing(c.script, err), 2) << c.script;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.script << " -> " << err;
        // Puts the hub back for the next case by hiding the other screens; one left open could
        // cover the control the next case names. An entry may hold no object, hence the test of
        // obj.
        for (auto& [name, obj] : game->screenObjects())
            if (name != "ui_main" && obj) obj->setActive(false);
    }
    // Once nothing covers it, the same control is pressed.
    run("click UI_Main.btnMain 0\n");
    EXPECT_TRUE(shown(app().ui_value_up.get()));
}

TEST_F(ScreenAutomationTest, ClickGoesThroughThePointerAndReachesListEntries) {
    bootToHub();
    // The first click opens the screen that the second one needs, so their order matters.
    run("click UI_Main.btnMain 0\nclick BtnValueUp[3].btnPress\n");
    auto d = state()["screens_detail"];
    EXPECT_EQ(d["ui_value_up"]["buttons"][3]["level_up_state"], 1);
    EXPECT_EQ(d["ui_value_up"]["buttons"][3]["current_time"], 10);
    EXPECT_EQ(d["ui_value_up"]["buttons"][0]["level_up_state"], 0);
    // The running chore's layer now covers the other chores.
    std::string err;
    EXPECT_EQ(runFailing("click BtnValueUp[0].btnPress\n", err), 2);
    // The count drops by whole seconds: after 3.2 s three have gone, 10 - 3 = 7. The extra 0.2 s
    // keeps the reading clear of the moment the third one falls.
    run("wait 3.2\n");
    EXPECT_EQ(state()["screens_detail"]["ui_value_up"]["buttons"][3]["current_time"], 7);
}

TEST_F(ScreenAutomationTest, StateTellsWhatEachOpenScreenShows) {
    bootToHub();
    auto hub = state()["screens_detail"]["ui_main"];
    EXPECT_EQ(hub["texts"]["txt_money"], "200");
    EXPECT_TRUE(has(hub["controls"], "UI_Main.btnMain 10"));
    EXPECT_TRUE(has(hub["controls"], "UI_Main.btnSet 0"));
    EXPECT_FALSE(has(hub["controls"], "UI_Main.btnSet 1")) << "the hidden sound control is not offered";

    run("click UI_Main.btnMain 0\n");
    auto d = state()["screens_detail"];
    EXPECT_EQ(d["ui_value_up"]["texts"]["BtnValueUp[2].txt_time"], "耗时10秒");
    EXPECT_EQ(d["ui_value_up"]["texts"]["BtnValueUp[2].txt_value"], "当前攻击: 10");
    EXPECT_TRUE(has(d["ui_value_up"]["controls"], "BtnValueUp[1].btnPress"));
    EXPECT_TRUE(d["ui_main"]["controls"].empty()) << "the hub is covered";
    EXPECT_FALSE(d["ui_value_up"]["texts"].contains("txt_end[0]")) << "the hidden result layer shows nothing";

    // The screen is closed first, because the hub's controls cannot be clicked while it is
    // covered.
    run("click UI_ValueUp.btnClose\nclick UI_Main.btnMain 10\nwait 2\n");
    auto hall = state()["screens_detail"]["ui_dadian"];
    EXPECT_EQ(hall["talk_index"], 0);
    EXPECT_EQ(hall["texts"]["txt_talk"], "要想成为玄衡王者，你要刻苦练习。");
    EXPECT_TRUE(has(hall["controls"], "UI_DaDian.btnTalk"));
    run("click UI_DaDian.btnTalk\n");
    EXPECT_EQ(state()["screens_detail"]["ui_dadian"]["talk_index"], 1);

    // Set before resultGame(), since the result screen takes its figures from it: with end_get_bs
    // at 1, the 6 coins show as a total of 6.
    App::game_get_money = 6;
    app().resultGame(App::Result_type::Win);
    auto end = state()["screens_detail"]["ui_end"];
    EXPECT_EQ(end["end_get_bs"], 1);
    EXPECT_EQ(end["end_total"], 6);
    EXPECT_EQ(end["texts"]["txt_money"], "+ 6");
    // The whole list is compared, so an extra control or another order fails too.
    EXPECT_EQ(end["controls"], nlohmann::json({"UI_End.btnVideo", "UI_End.btnOK"}));
}

// `call` reaches a handler of an open screen only: on the hub, the revival offer's "no" would
// open a result with no battle behind it.
TEST_F(ScreenAutomationTest, CallRefusesAHandlerWhoseScreenIsNotOpen) {
    bootToHub();
    std::string err;
    EXPECT_EQ(runFailing("call UI_Relive.btnNo\n", err), 2);
    EXPECT_NE(err.find("line 1: call: UI_Relive.btnNo is on ui_relive, which is not open"), std::string::npos) << err;
    // The refusal must come before the handler runs: no result screen may have opened.
    EXPECT_FALSE(shown(app().ui_end.get()));
    // A list entry's control lies on its screen too.
    EXPECT_EQ(runFailing("call BtnValueUp[3].btnPress\n", err), 2);
    EXPECT_NE(err.find("is on ui_value_up, which is not open"), std::string::npos) << err;
    // The counterpart of the refusal: once its screen is open, the same call goes through.
    run("call UI_Main.btnMain 0\ncall BtnValueUp[3].btnPress\n");
    EXPECT_EQ(state()["screens_detail"]["ui_value_up"]["buttons"][3]["level_up_state"], 1);
}

// A bad line is echoed with its control bytes written out, so it cannot drive the terminal.
TEST_F(ScreenAutomationTest, ABadLineIsEchoedWithItsControlBytesEscaped) {
    bootToHub();
    std::string err;
    // A hex escape in a literal takes in every hex digit that follows, so each one here is
    // followed by a character that is not one. The command's name ends at the space, so the echo
    // stops after \x07.
    EXPECT_EQ(runFailing("state\nwa\x1b[2Jit\x07 1\x7f\n", err), 2);
    EXPECT_NE(err.find("line 2: unknown command 'wa\\x1b[2Jit\\x07'"), std::string::npos) << err;
    // No raw escape byte may be left anywhere in the output, not only in the quoted name.
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    // Tab and carriage return are escaped as well, while the bytes of UTF-8 text and `~`, the last
    // printable ASCII character, pass unchanged.
    EXPECT_EQ(escapeControls("魂力\t\r\x01~"), "魂力\\x09\\x0d\\x01~");
}

// A text without line ends (/dev/zero, say) is refused at the cap instead of read without end;
// a line of exactly the cap is still a line.
TEST_F(ScreenAutomationTest, AScriptLineLongerThanTheCapStopsTheScript) {
    bootToHub();
    std::string err;
    EXPECT_EQ(runFailing("state\n" + std::string(kMaxScriptLine + 1, '\0'), err), 2);
    EXPECT_NE(err.find("line 2: longer than " + std::to_string(kMaxScriptLine) + " bytes"), std::string::npos) << err;
    // `#` and kMaxScriptLine - 1 letters make exactly the cap, so the line end is not counted.
    // Status 0 shows that the script went on past that line.
    EXPECT_EQ(runFailing("#" + std::string(kMaxScriptLine - 1, 'x') + "\nstate\n", err), 0) << err;
}
