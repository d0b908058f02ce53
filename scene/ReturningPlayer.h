// Where most runs start: a player who has been through the first run (the agreement given, the
// battle tutorial and the hall's help seen), so that the game opens on the title with nothing to
// dismiss and, once past the title, is ready to go into a battle. The simulator, the benchmarks
// and the game-level tests start from here; HeadlessGame also serves runs from a fresh profile.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/core/World.h"
#include "platform/host/NativeHost.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scene/Game.h"

namespace xh {

class App;

struct ReturningPlayer {
    // The hall's help was read; false stores it unread, so the hub opens it on the first visit.
    bool helpSeen = true;
    // The game is taken past its title (as Start does, but without opening the hub), so that
    // App::startGame goes straight into a battle; false leaves the title up.
    bool pastTitle = true;

    // Before the game is built: the profile keys of a player who has seen the first run.
    void writeProfile(PlayerPrefs& prefs) const;
    // After the launch: past the title, when asked for.
    void enter(App& app) const;
};

// A whole game of its own: an in-memory profile, a seeded world, a scripted host and the scene,
// held so that the profile and the world outlive the scene built over them.
struct HeadlessGame {
    struct Options {
        unsigned seed = 0;
        std::string dataDir = XH_DEFAULT_DATA_DIR;
        std::string assetDir = XH_DEFAULT_ASSET_DIR;
        // Who plays; none starts from a fresh profile (the agreement first).
        std::optional<ReturningPlayer> player = ReturningPlayer{};
    };

    explicit HeadlessGame(Options o);
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Writes the player's profile and builds the scene; systems added to the world before this
    // come before the scene's.
    Game& build();
    // The launch (every start() runs, the first screens open), then past the title as asked.
    void launch();
    // Both.
    Game& start();

    Options options;
    std::unique_ptr<PlayerPrefs> prefs;
    World world;
    ScriptedHost host;
    std::unique_ptr<Game> game;
};

}  // namespace xh
