// The real game on the hub, with helpers to press controls as a player would and read what
// the screens show; the base of the menu screens' tests.
#pragma once
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Scripts/core/App.h"
#include "Scripts/screens/AdsManager.h"
#include "Scripts/screens/UI_TS.h"
#include "platform/ui/Text.h"
#include "tests/support/GameFixture.h"

namespace xh::test {

class ScreenFixture : public GameFixture {
protected:
    // A returning player (agreement given, battle tutorial and, unless `helpSeen` is false, the
    // hall's help seen) who has just come through the title to the hub.
    void bootToHub(bool helpSeen = true) {
        bootReturning({.helpSeen = helpSeen, .pastTitle = false});
        run("click UI_Cover.btnStart\nwait 1.2\n");
    }
    App& app() { return *App::Instance(); }

    static bool shown(const Component* c) { return c && c->gameObject().activeInHierarchy(); }
    static bool shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    static std::string text(const Ref<Text>& t) { return t ? t->text : std::string("<none>"); }

    // The open notice, or "" when none is up.
    std::string notice() {
        App* a = App::Instance();
        return a && shown(a->ui_ts.get()) ? a->ui_ts->txt_ts->text : std::string();
    }
    void closeNotice() { App::Instance()->ui_ts->btnClose(); }

    // The last `state` line.
    nlohmann::json state() {
        std::string out = run("state\n");
        return nlohmann::json::parse(out.substr(out.find('{')));
    }
    // Runs a script expected to stop at a bad line; returns its exit code and error output.
    int runFailing(const std::string& lines, std::string& err) {
        Automation a(*game);
        addGameCommands(*game, a);
        std::istringstream in(lines);
        std::ostringstream out, errs;
        int code = a.run(in, out, errs);
        err = errs.str();
        return code;
    }
    // The host reports the pending rewarded video; the callback arrives with the next frame.
    void finishVideo(bool success) {
        ASSERT_TRUE(host.answerVideo(success)) << "no video was requested";
        frames(1);
    }
    int hostCalls(const std::string& name) const {
        int n = 0;
        for (const auto& c : host.calls()) n += c == name;
        return n;
    }
};

}  // namespace xh::test
