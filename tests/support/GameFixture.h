// A headless game built from the real scene and the shipped tables, with an in-memory
// profile and a scripted host; the base of the game-level tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Scripts/core/App.h"
#include "platform/core/World.h"
#include "platform/host/NativeHost.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scene/Game.h"
#include "scene/ReturningPlayer.h"
#include "scene/automation/Automation.h"

#ifndef XH_TEST_DIR
#define XH_TEST_DIR "tests"
#endif

namespace xh::test {

inline std::string dataDir() {
    return std::string(XH_TEST_DIR) + "/../data";
}
inline std::string assetDir() {
    return std::string(XH_TEST_DIR) + "/../assets";
}

class GameFixture : public ::testing::Test {
protected:
    // Builds and launches the game; call from the test (after presetting profile keys if needed).
    void boot(const std::string& data = dataDir()) {
        GameOptions o;
        o.dataDir = data;
        o.assetDir = assetDir();
        game = std::make_unique<Game>(world, *prefs, host, o);
        game->launch();
    }
    // A returning player (see ReturningPlayer): the profile keys written, the game built and
    // launched, then past the title unless asked otherwise.
    void bootReturning(const ReturningPlayer& who = {}, const std::string& data = dataDir()) {
        who.writeProfile(*prefs);
        boot(data);
        who.enter(*App::Instance());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game->frame();
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }
    // Runs automation lines; fails the test on a bad line.
    std::string run(const std::string& lines) {
        Automation a(*game);
        addGameCommands(*game, a);
        std::istringstream in(lines);
        std::ostringstream out, err;
        int code = a.run(in, out, err);
        EXPECT_EQ(code, 0) << err.str();
        return out.str();
    }
    void TearDown() override { game.reset(); }

    std::unique_ptr<PlayerPrefs> prefs = PlayerPrefs::open(":memory:");
    World world{1234};
    ScriptedHost host;
    std::unique_ptr<Game> game;
};

}  // namespace xh::test
