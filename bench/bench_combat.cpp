// Cost of a crowded endless battle: the real scene, an invulnerable trained hero played by the
// autopilot (it walks and presses attack about six times a second), N live enemies of some ten
// hits each, replaced where the waves would put them as they fall, and about S hero projectiles
// kept in flight (the autopilot's volleys, topped up with circle volleys when they fall short).
// The waves themselves are off so the crowd stays at N.
//   Battle/N/S/fx   one 0.02 s frame holding one fixed step. fx 0: the volley skills (more
//                   targets, piercing, aimed and circle volleys, thunder, the cheaper attack);
//                   fx 1: also the on-hit blade rings, bombs and locks, which sit in the crowd.
// Counters (medians unless named p99):
//   step_ms      the whole frame: every component's fixedUpdate, the physics step with its
//                contact callbacks (hits, numbers, effects), removals, then clips and tweens
//   step_p99_ms
//   physics_ms   the physics system's step alone: adapter, Box2D, contact callbacks
//   box2d_ms     Box2D's own step
//   scripts_ms   the step before physics: new components start, every fixedUpdate runs
//                (enemies, shots, effects, pickups, the controller, the autopilot)
//   ratio        mean step / mean physics
//   enemies, shots (hero projectiles in flight), objects: what was alive, on average
//   kills        enemies killed per step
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
#include "scene/Game.h"
#include "scene/automation/Autopilot.h"

namespace {

using namespace xh;
using Clock = std::chrono::steady_clock;

constexpr int kWarmupFrames = 300;
constexpr int kMeasuredFrames = 300;

// Marks the start and end of the systems' part of a fixed step: added before and after the
// scene is built, it brackets the physics step.
struct Mark : System {
    Clock::time_point begin, at;
    void beginFixedStep(World&) override { begin = Clock::now(); }
    void fixedStep(World&) override { at = Clock::now(); }
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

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
    int target = 0;
    long long replaced = 0;

    Battle(int enemies, bool effects) {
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
        for (int s = 0; s <= 8; ++s) App::setSkillLevel(s, !effects && (s == 1 || s == 2 || s == 6) ? 0 : 4);

        App* app = App::Instance();
        app->is_debug = true;  // no waves: the crowd is set up below
        App::game_battle_index = 100;
        app->startGame();
        ui = UI_Game::Instance();
        ui->sp_role->makeWuDi(0);
        ui->battleData.hp_bs = 300;  // some ten hits each
        target = enemies;
        refill();
        world.createObject("autopilot")->addComponent<Autopilot>();
    }

    // The fallen are replaced at random points of the spawn area, as the waves would.
    void refill() {
        for (int n = ui->liveEnemyCount(); n < target; ++n) {
            ui->addGameEnemy(n % 2, ui->getRandomPosition());
            ++replaced;
        }
    }

    void frame(int targetShots) {
        refill();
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
    const bool effects = state.range(2) != 0;
    std::vector<double> step, physics, box2d, scripts;
    double liveShots = 0, liveEnemies = 0, objects = 0, kills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<Battle>(enemies, effects);
        for (int i = 0; i < kWarmupFrames; ++i) battle->frame(shots);
        b2World& b2 = PhysicsSystem::of(battle->world).box2d();
        battle->replaced = 0;
        state.ResumeTiming();
        for (int i = 0; i < kMeasuredFrames; ++i) {
            auto t0 = Clock::now();
            battle->frame(shots);
            step.push_back(ms(Clock::now() - t0));
            physics.push_back(ms(battle->after->at - battle->before->at));
            scripts.push_back(ms(battle->before->at - battle->before->begin));
            box2d.push_back(b2.GetProfile().step);
            liveShots += heroShots(*battle->ui);
            liveEnemies += battle->ui->liveEnemyCount();
            objects += static_cast<double>(battle->world.objectCount());
        }
        kills += static_cast<double>(battle->replaced);
        state.PauseTiming();
        battle.reset();
        App::resetBattleContext();
        state.ResumeTiming();
    }
    double n = static_cast<double>(step.size());
    state.counters["enemies"] = liveEnemies / n;
    state.counters["shots"] = liveShots / n;
    state.counters["objects"] = objects / n;
    state.counters["kills"] = kills / n;
    double stepMean = 0, physicsMean = 0;
    for (double x : step) stepMean += x;
    for (double x : physics) physicsMean += x;
    state.counters["ratio"] = stepMean / physicsMean;
    report(state, step, "step_ms", "step_p99_ms");
    report(state, physics, "physics_ms", nullptr);
    report(state, box2d, "box2d_ms", nullptr);
    report(state, scripts, "scripts_ms", nullptr);
}

BENCHMARK(BM_Battle)
    ->ArgNames({"enemies", "shots", "fx"})
    ->Args({500, 200, 0})
    ->Args({500, 400, 0})
    ->Args({1000, 200, 0})
    ->Args({1000, 400, 0})
    ->Args({500, 200, 1})
    ->Args({1000, 400, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
