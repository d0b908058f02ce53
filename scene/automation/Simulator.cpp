#include "scene/automation/Simulator.h"

#include <ostream>
#include <sstream>

#include "Scripts/App.h"
#include "Scripts/SpRole.h"
#include "Scripts/UI_End.h"
#include "Scripts/UI_Game.h"
#include "Scripts/UI_Relive.h"
#include "platform/host/NativeHost.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"

namespace xh {

namespace {

SimResult runOne(const SimOptions& o, unsigned seed, std::ostream& out) {
    World world(seed);
    auto prefs = PlayerPrefs::open(":memory:");
    ScriptedHost host;
    GameOptions go;
    go.dataDir = o.dataDir;
    go.assetDir = o.assetDir;
    Game game(world, *prefs, host, go);
    game.launch();
    Automation automation(game);
    game.addAutomationCommands(automation);

    std::ostringstream script;
    script << "call Logo.btnPress 1\nset first_game 1\nset first_help 1\n";
    for (const auto& [key, value] : o.profile) script << "set " << key << " " << value << "\n";
    script << "battle " << o.battle << "\nbot on\n";
    std::istringstream in(script.str());
    std::ostringstream sink, err;
    SimResult r;
    if (automation.run(in, sink, err) != 0) {
        out << "sim: " << err.str();
        r.outcome = "error";
        return r;
    }

    App* app = App::Instance();
    long long frames = static_cast<long long>(o.maxSeconds * 60);
    for (long long f = 0; f < frames; ++f) {
        game.frame();
        // The revival offer: watch the video (once per battle, as the game allows) or decline.
        if (host.videoPending()) host.answerVideo(true);
        if (app->ui_relive && app->ui_relive->gameObject().activeInHierarchy() && !host.videoPending()) {
            std::string ignored;
            game.handlers().call(o.revive ? "UI_Relive.btnVideo" : "UI_Relive.btnNo", std::nullopt, ignored);
        }
        if (app->ui_end && app->ui_end->gameObject().activeInHierarchy()) break;
    }
    UI_Game* g = app->ui_game.get();
    bool ended = app->ui_end && app->ui_end->gameObject().activeInHierarchy();
    r.outcome = !ended ? "unfinished" : App::game_result == App::Result_type::Win ? "win" : "lose";
    r.coins = App::game_get_money;
    r.seconds = world.time().time();
    r.timerLeft = g ? g->GameTime : 0;
    r.revivals = g && g->sp_role ? g->sp_role->can_relive : 0;
    return r;
}

}  // namespace

std::vector<SimResult> simulate(const SimOptions& o, std::ostream& out) {
    std::vector<SimResult> results;
    int wins = 0;
    long long coins = 0;
    out << "battle " << o.battle << ", " << o.runs << " runs\n";
    for (int i = 0; i < o.runs; ++i) {
        SimResult r = runOne(o, o.seed + static_cast<unsigned>(i), out);
        out << "run " << i + 1 << ": " << r.outcome << ", coins " << r.coins << ", " << static_cast<int>(r.seconds)
            << " s, timer " << r.timerLeft << ", revivals " << r.revivals << "\n";
        wins += r.outcome == "win";
        coins += r.coins;
        results.push_back(r);
    }
    if (o.runs > 0) out << "wins " << wins << "/" << o.runs << ", mean coins " << coins / o.runs << "\n";
    return results;
}

}  // namespace xh
