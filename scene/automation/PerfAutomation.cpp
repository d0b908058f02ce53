// The crowd keeper and the step figures of `state`.
#include "scene/automation/PerfAutomation.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "Scripts/battle/UI_Game.h"
#include "platform/core/World.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"
#include "scene/automation/BattleAutomation.h"
#include "scene/automation/ScriptParse.h"

namespace xh {

namespace {

constexpr int kMaxCrowd = 20000;

// Tops the battle up to its target every fixed step, at the spawn area as the waves would,
// and holds the waves meanwhile. Runs after the controller's step (created later).
class CrowdKeeper : public Component {
public:
    int target = 0;

    // Does nothing without a running, undecided battle. The hold is set again on each step, so a
    // battle that starts later is held too.
    void fixedUpdate() override {
        UI_Game* game = UI_Game::Instance();
        if (!game || !game->isActiveAndEnabled() || game->game_is_win != UI_Game::WinType::None) return;
        game->waves_held = true;
        // The live count is read once and n counts the additions, so the loop ends whatever
        // addGameEnemy does. With target 10 and 7 alive, n runs 7, 8, 9 and adds kinds 1, 0, 1.
        for (int n = game->liveEnemyCount(); n < target; ++n) game->addGameEnemy(n % 2, game->getRandomPosition());
    }
    void onDestroy() override {
        if (UI_Game* game = UI_Game::Instance()) game->waves_held = false;
    }
};

// Skipping objects under destruction matters when `crowd N` closely follows `crowd off`: the
// command then makes a new keeper instead of setting a target on a dying one.
CrowdKeeper* findKeeper(World& world) {
    for (GameObject* go : world.roots())
        if (go->name() == "crowd" && !go->isDestroying())
            if (auto* k = go->getComponent<CrowdKeeper>()) return k;
    return nullptr;
}

double round3(double v) {
    return std::round(v * 1000) / 1000;
}

}  // namespace

void addPerfAutomation(Game& game, Automation& automation) {
    Game* g = &game;
    automation.addCommand(
        "crowd N / crowd off", "keep N live ordinary enemies in the arena (waves and timer held), or stop",
        [g](const std::vector<std::string>& a, std::ostream&, std::string& error) {
            int n = 0;
            bool off = a.size() == 1 && a[0] == "off";
            if (!off) {
                const std::optional<long long> asked = a.size() == 1 ? parseScriptInt(a[0]) : std::nullopt;
                if (!asked || *asked < 0 || *asked > kMaxCrowd)
                    return error = "crowd: expected 'crowd N' with N from 0 to " + std::to_string(kMaxCrowd) +
                                   ", or 'crowd off'",
                           false;
                n = static_cast<int>(*asked);
            }
            // 0 is a crowd of none: an empty field with the waves and the timer held. Only off
            // gives the battle back to its waves.
            World& world = g->world();
            CrowdKeeper* keeper = findKeeper(world);
            UI_Game* battle = UI_Game::Instance();
            if (off) {
                if (keeper) world.destroy(&keeper->gameObject());
                if (battle) battle->waves_held = false;
                return true;
            }
            if (!keeper) keeper = world.createObject("crowd")->addComponent<CrowdKeeper>();
            keeper->target = n;
            // Held from the next step on: the controller steps before the keeper does.
            if (battle && battle->isActiveAndEnabled() && battle->game_is_win == UI_Game::WinType::None)
                battle->waves_held = true;
            return true;
        });
    game.stateExtras()["perf"] = [g](nlohmann::ordered_json& j) {
        World& world = g->world();
        std::vector<float> ms = world.recentStepMs();
        nlohmann::ordered_json p;
        p["steps"] = ms.size();
        if (ms.empty()) {
            p["step_ms_median"] = nullptr;
            p["step_ms_p99"] = nullptr;
        } else {
            std::sort(ms.begin(), ms.end());
            p["step_ms_median"] = round3(ms[ms.size() / 2]);
            p["step_ms_p99"] = round3(ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]);
        }
        // The whole update of the frames, steps and frame work together: what a frame costs
        // before it is drawn, and that cost shared out over the fixed steps the frames ran.
        std::vector<World::FrameWork> frames = world.recentFrameWork();
        p["frames"] = frames.size();
        if (frames.empty()) {
            p["update_ms_median"] = nullptr;
            p["update_ms_p99"] = nullptr;
            p["update_ms_per_step"] = nullptr;
        } else {
            double total = 0;
            long long steps = 0;
            std::vector<float> fm;
            for (const World::FrameWork& f : frames) total += f.ms, steps += f.steps, fm.push_back(f.ms);
            std::sort(fm.begin(), fm.end());
            p["update_ms_median"] = round3(fm[fm.size() / 2]);
            p["update_ms_p99"] = round3(fm[std::min(fm.size() - 1, fm.size() * 99 / 100)]);
            p["update_ms_per_step"] = steps > 0 ? nlohmann::ordered_json(round3(total / static_cast<double>(steps)))
                                                : nlohmann::ordered_json(nullptr);
        }
        UI_Game* game = UI_Game::Instance();
        p["enemies"] = game ? game->liveEnemyCount() : 0;
        p["shots"] = game ? countTagged(game->bullet_layer, "bullet") : 0;
        p["objects"] = world.objectCount();
        CrowdKeeper* keeper = findKeeper(world);
        p["crowd"] = keeper ? keeper->target : 0;
        j["perf"] = p;
    };
}

}  // namespace xh
