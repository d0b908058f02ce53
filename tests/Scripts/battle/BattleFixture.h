// The real game put straight into a battle, with helpers to step it one fixed step at a time
// (with the frame's updates, so clips play), place enemies and read the field; the base of
// the battle tests.
#pragma once
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/battle/Efx.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/core/CsvManager.h"
#include "Scripts/screens/UI_Cover.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "tests/support/GameFixture.h"

namespace xh::test {

class BattleFixture : public GameFixture {
protected:
    // A returning player (agreement, help and battle tutorial seen) in battle `index`; with
    // `quiet` the debug switch is on, so no wave disturbs what a test places itself. Called
    // again, it starts the next battle in the same game, as the hall would.
    void startBattle(int index, bool quiet = true, const std::string& data = dataDir()) {
        if (!game) bootReturning({}, data);
        world.time().setTimeScale(1);
        App::Instance()->is_debug = quiet;
        App::game_battle_index = index;
        App::Instance()->startGame();
    }

    // The tables the game loaded, for expectations that follow them rather than copy them.
    static const CsvManager& tables() {
        const CsvManager* csv = CsvManager::Instance();
        if (!csv) throw std::logic_error("the tables are read once the game is built");
        return *csv;
    }
    // A value's start (value.csv: 0 life, 1 soul power, 2 attack, 3 defence, 4 dodge, 5 critical
    // hit, 6 speed, 7 soul recovery), which a profile that stores none plays with.
    static int startValue(int index) { return cellInt(tables().value_data, 1, index); }

    UI_Game& battle() { return *UI_Game::Instance(); }
    SpRole& hero() { return *battle().sp_role; }
    App& app() { return *App::Instance(); }

    // One fixed step followed by the frame's updates (clips advance by one step too).
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world.advance(Time::kFixedDeltaTime);
            world.endFrame();
        }
    }
    // Fixed steps until a timer that adds the step length reaches `seconds` (>= or, with
    // strict, >), as the game's timers count them.
    static int stepsFor(float seconds, bool strict = false) {
        float t = 0;
        int n = 0;
        while (strict ? !(t > seconds) : !(t >= seconds)) {
            t += Time::kFixedDeltaTime;
            ++n;
        }
        return n;
    }

    // An enemy of spawn kind `kind` (0, 1, or 50 + level for a boss) created at `at` as its
    // spawn effect would create it.
    EnemyGame* place(int kind, Vec2 at) {
        battle().addGameEnemy(kind, {at.x, at.y, 0});
        const auto& kids = battle().sp_layer->transform().children();
        return kids.empty() ? nullptr : kids.back()->gameObject().getComponent<EnemyGame>();
    }
    std::vector<EnemyGame*> enemies() {
        std::vector<EnemyGame*> out;
        for (Transform* t : battle().sp_layer->transform().children())
            if (auto* e = t->gameObject().getComponent<EnemyGame>(); e && !t->gameObject().isDestroying())
                out.push_back(e);
        return out;
    }
    // Children of a container carrying an Efx playing this clip.
    std::vector<Efx*> effects(const Ref<GameObject>& layer, const std::string& clip) {
        std::vector<Efx*> out;
        for (Transform* t : layer->transform().children())
            if (auto* fx = t->gameObject().getComponent<Efx>();
                fx && fx->str_efx == clip && !t->gameObject().isDestroying())
                out.push_back(fx);
        return out;
    }
    int tagged(const Ref<GameObject>& layer, const std::string& tag) {
        int n = 0;
        for (Transform* t : layer->transform().children())
            n += t->gameObject().compareTag(tag) && !t->gameObject().isDestroying();
        return n;
    }
    // A hero nothing can hurt, for runs that are about something else.
    void shieldHero() { hero().makeWuDi(0); }
    // The hero with exact damage: no dodge, no defence.
    void plainHero() {
        App::base_shanbi = 0;
        App::base_def_add = 0;
    }

    nlohmann::json state() {
        std::string out = run("state\n");
        return nlohmann::json::parse(out.substr(out.find('{')));
    }
};

}  // namespace xh::test
