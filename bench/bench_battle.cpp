// Cost of the battle at scale: a practice battle in the real game (headless) with N live
// enemies of every kind crowding an invulnerable hero, waves held (debug switch) so N stays.
//   BattleStep/N    one whole fixed step: every component's fixedUpdate (controller, hero,
//                   enemies, shots), the physics adapter, Box2D, the contact callbacks;
//                   box2d_ms is b2World::Step inside those same steps (Box2D's own timer)
//                   and whole_per_box2d the ratio of the two
//   BattleFrame/N   one frame that runs one fixed step, with the frame's updates (clips,
//                   tweens, routines) on top
//   Box2DStep/N     b2World::Step alone on the same kind of world: the same bodies, each
//                   enemy given the velocity its chase asks for
// The crowd forms over 400 steps before timing starts. Counters: p50/p99 in ms, live enemies,
// Box2D contacts, projectiles in flight.
//   Practice/N      the practice battle (101) as played: the autopilot plays a trained,
//                   invulnerable hero; N ordinary enemies are kept alive as `crowd N` keeps
//                   them (the fallen replaced at the spawn area, the waves held), and the rest
//                   of the battle runs as it would. 600 frames of 0.02 s played first, 300 timed.
//     step_ms, step_p99_ms  one 0.02 s frame holding one fixed step (every fixedUpdate, the
//                           physics, the callbacks, the frame's updates), median / p99
//     enemies     live enemies after each timed frame, mean over the frames
//     awake       of those, the ones with their solid body on (not ambushers lying hidden)
//     pressing    of those awake, the ones within 3 units of the hero
//     per_awake_us  step_ms * 1000 / awake
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SkillManager.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/core/SkillKinds.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/World.h"
#include "platform/host/NativeHost.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scene/Game.h"
#include "scene/ReturningPlayer.h"
#include "scene/automation/Autopilot.h"

namespace {

using namespace xh;
using Clock = std::chrono::steady_clock;

constexpr int kWarmupSteps = 400;
constexpr float kDt = Time::kFixedDeltaTime;

struct Crowd {
    HeadlessGame run{{.seed = 2024}};
    World& world = run.world;
    std::vector<EnemyGame*> enemies;

    explicit Crowd(int n) {
        run.start();
        App* app = App::Instance();
        app->is_debug = true;
        App::game_battle_index = 100;
        app->startGame();
        UI_Game& battle = *UI_Game::Instance();
        battle.sp_role->makeWuDi(0);
        // Spread over the spawn area, as the waves would bring them, then let them close in.
        for (int i = 0; i < n; ++i) battle.addGameEnemy(world.random().range(0, 2), battle.getRandomPosition());
        for (Transform* t : battle.sp_layer->transform().children())
            if (auto* e = t->gameObject().getComponent<EnemyGame>()) enemies.push_back(e);
        for (int i = 0; i < kWarmupSteps; ++i) frame();
    }

    void frame() {
        world.advance(kDt);
        world.endFrame();
    }
    // The frame's clip updates, which shooters and bosses wait on between volleys.
    void animate() {
        for (EnemyGame* e : enemies)
            if (e->sp_efx) e->sp_efx->advance(kDt);
    }
    b2World& box2d() { return PhysicsSystem::of(world).box2d(); }
    int projectiles() {
        int n = 0;
        for (Transform* t : UI_Game::Instance()->bullet_layer->transform().children())
            n += t->gameObject().compareTag("bullet");
        return n;
    }
};

template <class Fn>
double seconds(Fn&& fn) {
    auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void report(benchmark::State& state, std::vector<double>& ms, Crowd& crowd) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["enemies"] = UI_Game::Instance()->liveEnemyCount();
    state.counters["contacts"] = crowd.box2d().GetContactCount();
    state.counters["shots"] = crowd.projectiles();
}

void BattleStep(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    std::vector<double> ms, box2dMs;
    for (auto _ : state) {
        double s = seconds([&] { crowd.world.fixedStepOnce(); });
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
        // Box2D times its own step: the same bodies in the same step.
        box2dMs.push_back(crowd.box2d().GetProfile().step);
        crowd.animate();
    }
    double whole = 0, box2d = 0;
    for (size_t i = 0; i < ms.size(); ++i) {
        whole += ms[i];
        box2d += box2dMs[i];
    }
    report(state, ms, crowd);
    if (box2d > 0) {
        state.counters["box2d_ms"] = box2d / static_cast<double>(ms.size());
        state.counters["whole_per_box2d"] = whole / box2d;
    }
}

void BattleFrame(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    std::vector<double> ms;
    for (auto _ : state) {
        double s = seconds([&] { crowd.frame(); });
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    report(state, ms, crowd);
}

void Box2DStep(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    b2World& world = crowd.box2d();
    const Vec2 hero = UI_Game::Instance()->sp_role->transform().position().xy();
    std::vector<std::pair<b2Body*, float>> bodies;  // enemy bodies with their chase speed
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        auto* rb = reinterpret_cast<Rigidbody2D*>(b->GetUserData().pointer);
        EnemyGame* e = rb ? rb->getComponent<EnemyGame>() : nullptr;
        if (e) bodies.emplace_back(b, e->enemy_index == EnemyType::Boss ? 0.0f : 2.5f);
    }
    std::vector<double> ms;
    for (auto _ : state) {
        for (auto& [b, speed] : bodies) {
            b2Vec2 p = b->GetPosition();
            Vec2 u = (hero - Vec2{p.x, p.y}).normalized() * speed;
            b->SetLinearVelocity(b2Vec2(u.x, u.y));
        }
        double s = seconds([&] { world.Step(kDt, 8, 3); });
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    report(state, ms, crowd);
}

#define XH_CROWD(fn) BENCHMARK(fn)->Arg(250)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)
XH_CROWD(BattleStep);
XH_CROWD(BattleFrame);
XH_CROWD(Box2DStep);

// ---- the practice battle as played ------------------------------------------------------------

struct Practice {
    HeadlessGame run{{.seed = 4242}};
    World& world = run.world;
    UI_Game* ui = nullptr;
    int target;

    explicit Practice(int n) : target(n) {
        run.start();
        // A well-trained hero with every attack skill at level 4, as bench_combat's battles.
        const int values[8] = {5000, 3000, 40, 20, 0, 10, 45, 200};
        for (int i = 0; i < 8; ++i) App::setBaseValue(i, values[i]);
        for (const SkillKind& k : kSkillKinds) App::setSkillLevel(k.id, kSkillLevelsOffered);
        App::game_battle_index = 101;
        App::Instance()->startGame();
        ui = UI_Game::Instance();
        ui->sp_role->makeWuDi(0);
        world.createObject("autopilot")->addComponent<Autopilot>();
    }

    // As `crowd N` keeps the field: the waves held, the fallen replaced at the spawn area.
    void frame() {
        ui->waves_held = true;
        for (int n = ui->liveEnemyCount(); n < target; ++n) ui->addGameEnemy(n % 2, ui->getRandomPosition());
        world.frame(kDt);
    }

    void count(double& enemies, double& awake, double& pressing) const {
        const Vec2 hero = ui->sp_role->transform().position().xy();
        for (Transform* t : ui->sp_layer->transform().children()) {
            GameObject& go = t->gameObject();
            auto* e = go.getComponent<EnemyGame>();
            if (!e || go.isDestroying() || !go.activeInHierarchy()) continue;
            enemies += 1;
            auto* body = go.getComponent<CapsuleCollider2D>();
            if (!body || !body->enabled()) continue;
            awake += 1;
            pressing += Vec2::distance(t->position().xy(), hero) < 3;
        }
    }
};

void PracticeAsPlayed(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> ms;
    double enemies = 0, awake = 0, pressing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto practice = std::make_unique<Practice>(n);
        for (int i = 0; i < 600; ++i) practice->frame();
        state.ResumeTiming();
        for (int i = 0; i < 300; ++i) {
            ms.push_back(seconds([&] { practice->frame(); }) * 1e3);
            practice->count(enemies, awake, pressing);
        }
        state.PauseTiming();
        practice.reset();
        App::resetBattleContext();
        state.ResumeTiming();
    }
    const double k = static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    state.counters["step_ms"] = ms[ms.size() / 2];
    state.counters["step_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["enemies"] = enemies / k;
    state.counters["awake"] = awake / k;
    state.counters["pressing"] = pressing / k;
    state.counters["per_awake_us"] = awake > 0 ? ms[ms.size() / 2] * 1000 / (awake / k) : 0;
}

BENCHMARK(PracticeAsPlayed)
    ->Name("Practice")
    ->ArgName("enemies")
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
