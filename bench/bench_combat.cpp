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
#include <cmath>
#include <memory>
#include <vector>

#include "Scripts/battle/BulletGame.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SkillManager.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/core/SkillKinds.h"
#include "platform/core/World.h"
#include "platform/host/NativeHost.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scene/Game.h"
#include "scene/ReturningPlayer.h"
#include "scene/automation/Autopilot.h"
#include "scene/battle/CombatPrefabs.h"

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
    HeadlessGame run{{.seed = 20240601}};
    World& world = run.world;
    Mark* before = nullptr;
    Mark* after = nullptr;
    UI_Game* ui = nullptr;
    int target = 0;
    long long replaced = 0;

    Battle(int enemies, bool effects) {
        before = world.addSystem(std::make_unique<Mark>());
        run.build();
        after = world.addSystem(std::make_unique<Mark>());
        run.launch();

        // A well-trained hero with every attack skill at level 4.
        const int values[8] = {5000, 3000, 40, 20, 0, 10, 45, 200};
        for (int i = 0; i < 8; ++i) App::setBaseValue(i, values[i]);
        for (const SkillKind& k : kSkillKinds)
            App::setSkillLevel(k.id, !effects && k.trigger == SkillTrigger::FirstHit ? 0 : kSkillLevelsOffered);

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

    // topUp: fewer shots in flight than wanted (counted before the frame is timed).
    void frame(bool topUp) {
        refill();
        if (topUp) {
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
        for (int i = 0; i < kWarmupFrames; ++i) battle->frame(heroShots(*battle->ui) < shots);
        b2World& b2 = PhysicsSystem::of(battle->world).box2d();
        battle->replaced = 0;
        state.ResumeTiming();
        for (int i = 0; i < kMeasuredFrames; ++i) {
            const bool topUp = heroShots(*battle->ui) < shots;
            auto t0 = Clock::now();
            battle->frame(topUp);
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
    ->Args({1000, 500, 0})
    ->Args({2000, 1000, 0})
    ->Args({4000, 2000, 0})
    ->Args({500, 200, 1})
    ->Args({1000, 400, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- the packed crowd, ours against raw Box2D ------------------------------------------------
//
// The workload other engines are measured on, played inside our game: N pure chasers (the
// first battle's two kinds, set to 2.5 u/s) spread over a 40 x 24 area crowd a standing,
// invulnerable hero; piercing ring volleys (24 spinning shots, 10 u/s, gone at the edges of
// the view) keep about S shots in flight. Enemies never die (hits take 1 of a huge life), so
// the crowd stays at N and every hit shows its number.
// The same crowd in raw Box2D 2.4, in the same process: one solid circle per enemy (same
// radius, mass and damping) given its chase velocity every step, the hero's heavy circle, and
// S sensor circles that touch only enemies, fired in rings and recycled at the view's edges.
//   Packed/N/S/pass   pass 1: enemies kept apart by the physics' crowd pass, as the game plays;
//                     pass 0: by Box2D contacts (the crowd layer switched off).
//   counters (medians unless named p99):
//     step_ms, step_p99_ms   our whole fixed step (fixedUpdates, physics, contacts, numbers)
//                            plus the frame's updates, as one 0.02 s frame
//     raw_ms, raw_p99_ms     b2World::Step of the raw crowd, timed around the call
//     ratio                  step_ms / raw_ms (both medians): below 1 is ahead of raw Box2D
//     contacts, raw_contacts Box2D contacts held by our world / by the raw world, mean
//     hits, raw_hits         shot-enemy contacts begun per step, mean (ours: hits taken)
//     enemies, shots         alive in our battle, mean
//     sink, sink_p99         depth of enemy pairs overlapping by more than 0.01 (median, p99 over
//                            the pairs), sampled every 50 steps outside the timed frame

constexpr int kPackedWarmup = 150;
constexpr int kPackedMeasured = 250;
constexpr float kPackedSpeed = 2.5f;
constexpr float kAreaW = 40, kAreaH = 24;
constexpr float kShotSpeed = 10;
constexpr int kRing = 24;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double p99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

struct PackedBattle {
    HeadlessGame run{{.seed = 777}};
    World& world = run.world;
    UI_Game* ui = nullptr;
    std::vector<EnemyGame*> enemies;

    PackedBattle(int n, bool crowdPass) {
        run.start();
        PhysicsSystem::of(world).setCrowdLayers(crowdPass ? layers::kEnemyBody : 0);
        App* app = App::Instance();
        app->is_debug = true;  // no waves, no timer's boss: the crowd stays at N
        App::game_battle_index = 0;
        app->startGame();
        App::base_atk_add = 1;
        App::base_baoji = 0;
        ui = UI_Game::Instance();
        ui->sp_role->makeWuDi(0);
        ui->battleData.hp_bs = 1e6f;
        for (EnemyData& d : ui->enemyDataList) d.speed = kPackedSpeed;
        const Vec3 hero = ui->sp_role->transform().position();
        Random& rnd = world.random();
        for (int i = 0; i < n; ++i) {
            Vec3 at{hero.x + rnd.range(-kAreaW / 2, kAreaW / 2), hero.y + rnd.range(-kAreaH / 2, kAreaH / 2), 0};
            ui->addGameEnemy(i % 2, at);
        }
        for (Transform* t : ui->sp_layer->transform().children())
            if (auto* e = t->gameObject().getComponent<EnemyGame>()) enemies.push_back(e);
    }

    // How deep the crowd's bodies sink into one another: depths of the overlapping pairs.
    void overlaps(std::vector<double>& depths) const {
        struct Body {
            Vec2 at;
            float r;
        };
        std::vector<Body> bodies;
        for (EnemyGame* e : enemies) {
            auto* c = e->getComponent<CapsuleCollider2D>();
            const Vec3 p = e->transform().position(), sc = e->transform().localScale();
            bodies.push_back({p.xy() + Vec2{c->offset().x * sc.x, c->offset().y * sc.y}, c->size().x * sc.x / 2});
        }
        std::sort(bodies.begin(), bodies.end(), [](const Body& a, const Body& b) { return a.at.x < b.at.x; });
        for (size_t i = 0; i < bodies.size(); ++i)
            for (size_t j = i + 1; j < bodies.size() && bodies[j].at.x - bodies[i].at.x < 1.2f; ++j) {
                const float d = bodies[i].r + bodies[j].r - Vec2::distance(bodies[i].at, bodies[j].at);
                if (d > 0.01f) depths.push_back(d);
            }
    }

    long long life() const {
        long long s = 0;
        for (EnemyGame* e : enemies) s += e->enemy_hp;
        return s;
    }
    // fire: room for another ring (counted before the frame is timed).
    void frame(bool fire) {
        if (fire) {
            SkillAll ring;
            ring.sk_index = 4;
            ring.skill_value[0] = kRing;
            ui->addSkill4_bullet(ring);
        }
        world.frame(Time::kFixedDeltaTime);
    }
};

// Raw Box2D: the same crowd with nothing of ours around it.
struct RawCrowd : b2ContactListener {
    b2World world{b2Vec2(0, 0)};
    b2Body* hero = nullptr;
    std::vector<b2Body*> enemies, shots;
    std::vector<b2Vec2> shotVelocity;
    long long hits = 0;
    int fired = 0;
    Vec2 view{12.5f, 7};  // half the view: shots leaving it are fired again

    static constexpr uint16 kEnemy = 1, kHero = 2, kShot = 4;

    RawCrowd(int n, int s, Random& rnd) {
        world.SetAllowSleeping(false);
        world.SetContactListener(this);
        hero = circle(b2_dynamicBody, {0, 0}, 0.3f, 40, 12, false, kHero, kEnemy);
        for (int i = 0; i < n; ++i) {
            // The two kinds of the first battle, alternating, as in ours.
            float r = i % 2 ? 0.36f * 1.4f : 0.3f * 1.15f;
            float m = i % 2 ? 2.0f : 1.0f;
            b2Vec2 at(rnd.range(-kAreaW / 2, kAreaW / 2), rnd.range(-kAreaH / 2, kAreaH / 2));
            enemies.push_back(circle(b2_dynamicBody, at, r, m, 6, false, kEnemy, kEnemy | kHero | kShot));
        }
        for (int i = 0; i < s; ++i) {
            shots.push_back(circle(b2_dynamicBody, {0, 0}, 0.24f, 1, 0, true, kShot, kEnemy));
            shotVelocity.push_back(b2Vec2(0, 0));
            fire(i);
        }
    }

    b2Body* circle(b2BodyType type, b2Vec2 at, float radius, float mass, float damping, bool sensor, uint16 cat,
                   uint16 mask) {
        b2BodyDef bd;
        bd.type = type;
        bd.position = at;
        bd.fixedRotation = true;
        bd.linearDamping = damping;
        b2Body* b = world.CreateBody(&bd);
        b2CircleShape c;
        c.m_radius = radius;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.density = 1;
        fd.friction = 0.4f;
        fd.isSensor = sensor;
        fd.filter.categoryBits = cat;
        fd.filter.maskBits = mask;
        b->CreateFixture(&fd);
        b2MassData md;
        b->GetMassData(&md);
        md.mass = mass;
        b->SetMassData(&md);
        return b;
    }

    void fire(int i) {
        float a = static_cast<float>(fired++ % kRing) * (360.0f / kRing) * kDegToRad;
        b2Vec2 v(-std::sin(a) * kShotSpeed, std::cos(a) * kShotSpeed);
        shots[static_cast<size_t>(i)]->SetTransform(hero->GetPosition() + b2Vec2(0, 0.5f), 0);
        shots[static_cast<size_t>(i)]->SetLinearVelocity(v);
    }

    void BeginContact(b2Contact* c) override { hits += c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor(); }

    double step() {
        b2Vec2 h = hero->GetPosition();
        for (b2Body* e : enemies) {
            b2Vec2 d = h - e->GetPosition();
            float len = d.Length();
            e->SetLinearVelocity(len > 1e-5f ? (kPackedSpeed / len) * d : b2Vec2(0, 0));
        }
        hero->SetLinearVelocity(b2Vec2(0, 0));  // stands
        for (size_t i = 0; i < shots.size(); ++i) {
            b2Vec2 p = shots[i]->GetPosition() - h;
            if (std::fabs(p.x) > view.x || std::fabs(p.y) > view.y) fire(static_cast<int>(i));
        }
        auto t0 = Clock::now();
        world.Step(Time::kFixedDeltaTime, 8, 3);
        return ms(Clock::now() - t0);
    }
};

void Packed(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int s = static_cast<int>(state.range(1));
    const bool crowdPass = state.range(2) != 0;
    std::vector<double> step, raw, depths;
    double contacts = 0, rawContacts = 0, hits = 0, rawHits = 0, enemies = 0, shots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Random rnd(99);
            RawCrowd crowd(n, s, rnd);
            for (int i = 0; i < kPackedWarmup; ++i) crowd.step();
            crowd.hits = 0;
            for (int i = 0; i < kPackedMeasured; ++i) {
                raw.push_back(crowd.step());
                rawContacts += crowd.world.GetContactCount();
            }
            rawHits += static_cast<double>(crowd.hits);
        }
        auto battle = std::make_unique<PackedBattle>(n, crowdPass);
        for (int i = 0; i < kPackedWarmup; ++i) battle->frame(heroShots(*battle->ui) + kRing <= s);
        b2World& b2 = PhysicsSystem::of(battle->world).box2d();
        state.ResumeTiming();
        for (int i = 0; i < kPackedMeasured; ++i) {
            long long before = battle->life();
            const bool fire = heroShots(*battle->ui) + kRing <= s;
            auto t0 = Clock::now();
            battle->frame(fire);
            step.push_back(ms(Clock::now() - t0));
            hits += static_cast<double>(before - battle->life());
            contacts += b2.GetContactCount();
            enemies += battle->ui->liveEnemyCount();
            shots += heroShots(*battle->ui);
            if (i % 50 == 49) battle->overlaps(depths);
        }
        state.PauseTiming();
        battle.reset();
        App::resetBattleContext();
        state.ResumeTiming();
    }
    double k = static_cast<double>(step.size());
    state.counters["step_ms"] = median(step);
    state.counters["step_p99_ms"] = p99(step);
    state.counters["raw_ms"] = median(raw);
    state.counters["raw_p99_ms"] = p99(raw);
    state.counters["ratio"] = median(step) / median(raw);
    state.counters["contacts"] = contacts / k;
    state.counters["raw_contacts"] = rawContacts / k;
    state.counters["hits"] = hits / k;
    state.counters["raw_hits"] = rawHits / k;
    state.counters["enemies"] = enemies / k;
    state.counters["shots"] = shots / k;
    if (!depths.empty()) {
        state.counters["sink"] = median(depths);
        state.counters["sink_p99"] = p99(depths);
    }
}

BENCHMARK(Packed)
    ->ArgNames({"enemies", "shots", "pass"})
    ->Args({500, 200, 1})
    ->Args({1000, 500, 1})
    ->Args({2000, 1000, 1})
    ->Args({4000, 2000, 1})
    ->Args({500, 200, 0})
    ->Args({1000, 500, 0})
    ->Args({2000, 1000, 0})
    ->Args({4000, 2000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
