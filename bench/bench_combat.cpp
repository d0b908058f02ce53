// Cost of a crowded endless battle: the real scene, an invulnerable trained hero played by the
// autopilot (it walks and presses attack with every attack skill learnt), N live enemies that
// do not die, and about S hero projectiles kept in flight (the autopilot's volleys, topped up
// with circle volleys when they fall short). Waves are off so the crowd stays at N.
//   Battle/N/S   one 0.02 s frame holding one fixed step: every component's fixedUpdate, the
//                physics step with its contact callbacks (hits, numbers, effects), removals,
//                then the frame's clips and tweens
// Counters: step_ms, step_p99_ms (the whole frame), physics_ms (the physics system's step:
// adapter, Box2D and the contact callbacks), box2d_ms (Box2D's own step), ratio = step /
// physics, and what was alive: enemies, shots (hero projectiles), objects.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Scripts/App.h"
#include "Scripts/BulletGame.h"
#include "Scripts/SkillManager.h"
#include "Scripts/SpRole.h"
#include "Scripts/UI_Game.h"
#include "platform/core/World.h"
#include "platform/host/NativeHost.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scene/Autopilot.h"
#include "scene/Game.h"

namespace {

using namespace xh;
using Clock = std::chrono::steady_clock;

constexpr int kWarmupFrames = 300;
constexpr int kMeasuredFrames = 300;

// Marks the start and end of the systems' part of a fixed step: added before and after the
// scene is built, it brackets the physics step.
struct Mark : System {
    Clock::time_point at;
    void fixedStep(World&) override { at = Clock::now(); }
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int heroShots(const UI_Game& g) {
    int n = 0;
    for (Transform* t : g.bullet_layer->transform().children()) {
        auto* b = t->gameObject().getComponent<BulletGame>();
        n += b && b->bullet_us && !t->gameObject().isDestroying();
    }
    return n;
}

struct Battle {
    World world{20240601};
    std::unique_ptr<PlayerPrefs> prefs = PlayerPrefs::open(":memory:");
    ScriptedHost host;
    std::unique_ptr<Game> game;
    Mark* before = nullptr;
    Mark* after = nullptr;
    UI_Game* ui = nullptr;

    Battle(int enemies) {
        before = world.addSystem(std::make_unique<Mark>());
        prefs->setInt("has_agree", 1);
        prefs->setInt("first_game", 1);
        GameOptions o;
        o.dataDir = XH_DEFAULT_DATA_DIR;
        o.assetDir = XH_DEFAULT_ASSET_DIR;
        game = std::make_unique<Game>(world, *prefs, host, o);
        after = world.addSystem(std::make_unique<Mark>());
        game->launch();

        // A well-trained hero with every attack skill at level 4.
        const int values[8] = {5000, 3000, 40, 20, 0, 10, 45, 200};
        for (int i = 0; i < 8; ++i) App::setBaseValue(i, values[i]);
        for (int s = 0; s <= 8; ++s) App::setSkillLevel(s, 4);

        App* app = App::Instance();
        app->is_debug = true;  // no waves: the crowd is set up below
        App::game_battle_index = 100;
        app->startGame();
        ui = UI_Game::Instance();
        ui->sp_role->makeWuDi(0);
        ui->battleData.hp_bs = 1e7f;  // nobody dies, so the crowd stays
        for (int i = 0; i < enemies; ++i) ui->addGameEnemy(i % 2, ui->getRandomPosition());
        world.createObject("autopilot")->addComponent<Autopilot>();
    }

    void frame(int targetShots) {
        if (heroShots(*ui) < targetShots) {
            SkillAll ring;
            ring.sk_index = 4;
            ring.skill_value[0] = 24;
            ui->addSkill4_bullet(ring);
        }
        world.frame(Time::kFixedDeltaTime);
    }
};

void report(benchmark::State& state, std::vector<double>& v, const char* median, const char* p99) {
    std::sort(v.begin(), v.end());
    state.counters[median] = v[v.size() / 2];
    if (p99) state.counters[p99] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

void BM_Battle(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    const int shots = static_cast<int>(state.range(1));
    std::vector<double> step, physics, box2d;
    double liveShots = 0, liveEnemies = 0, objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<Battle>(enemies);
        for (int i = 0; i < kWarmupFrames; ++i) battle->frame(shots);
        b2World& b2 = PhysicsSystem::of(battle->world).box2d();
        state.ResumeTiming();
        for (int i = 0; i < kMeasuredFrames; ++i) {
            auto t0 = Clock::now();
            battle->frame(shots);
            step.push_back(ms(Clock::now() - t0));
            physics.push_back(ms(battle->after->at - battle->before->at));
            box2d.push_back(b2.GetProfile().step);
            liveShots += heroShots(*battle->ui);
            liveEnemies += battle->ui->liveEnemyCount();
            objects += static_cast<double>(battle->world.objectCount());
        }
        state.PauseTiming();
        battle.reset();
        App::resetBattleContext();
        state.ResumeTiming();
    }
    double n = static_cast<double>(step.size());
    state.counters["enemies"] = liveEnemies / n;
    state.counters["shots"] = liveShots / n;
    state.counters["objects"] = objects / n;
    double stepMean = 0, physicsMean = 0;
    for (double x : step) stepMean += x;
    for (double x : physics) physicsMean += x;
    state.counters["ratio"] = stepMean / physicsMean;
    report(state, step, "step_ms", "step_p99_ms");
    report(state, physics, "physics_ms", nullptr);
    report(state, box2d, "box2d_ms", nullptr);
}

BENCHMARK(BM_Battle)
    ->ArgNames({"enemies", "shots"})
    ->Args({500, 200})
    ->Args({500, 400})
    ->Args({1000, 200})
    ->Args({1000, 400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
