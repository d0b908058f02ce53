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
#include <random>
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
#include "platform/physics/Rigidbody2D.h"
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double p99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// How solid a crowd is, measured as the swarm peer measures it: the overlap depth of every
// pair of discs (r_a + r_b - centre distance) deeper than 0.001, the pairs deeper than 0.01,
// and the discs overlapping the hero by more than 0.01.
struct Disc {
    Vec2 at;
    float r;
};

struct Overlaps {
    std::vector<double> depths;
    long long deep = 0, inHero = 0, discs = 0;  // summed over the samples taken
    int samples = 0;

    void sample(std::vector<Disc> d, Disc hero) {
        ++samples;
        discs += static_cast<long long>(d.size());
        float widest = 0;
        for (const Disc& x : d) {
            widest = std::max(widest, x.r);
            if (Vec2::distance(x.at, hero.at) < x.r + hero.r - 0.01f) ++inHero;
        }
        std::sort(d.begin(), d.end(), [](const Disc& a, const Disc& b) { return a.at.x < b.at.x; });
        for (size_t i = 0; i < d.size(); ++i)
            for (size_t j = i + 1; j < d.size() && d[j].at.x - d[i].at.x < 2 * widest; ++j) {
                const float depth = d[i].r + d[j].r - Vec2::distance(d[i].at, d[j].at);
                if (depth > 0.001f) {
                    depths.push_back(depth);
                    deep += depth > 0.01f;
                }
            }
    }
    // The depths' median and p99 (0 with no pair overlapping).
    double sink() const { return depths.empty() ? 0 : median(depths); }
    double sinkP99() const { return depths.empty() ? 0 : p99(depths); }
    // Deep pairs per disc, over all samples.
    double deepPerDisc() const { return discs ? static_cast<double>(deep) / static_cast<double>(discs) : 0; }
    double inHeroPerSample() const { return samples ? static_cast<double>(inHero) / samples : 0; }
};

// ---- the packed crowd, ours against raw Box2D ------------------------------------------------
//
// The workload other engines are measured on, played inside our game: N pure chasers (the
// first battle's two kinds, set to 2.5 u/s) spread over a 40 x 24 area inside battle 0's fence
// crowd a standing, invulnerable hero; piercing ring volleys (up to 24 spinning shots, 10 u/s,
// gone at the edges of the view) fired before each frame bring the shots back up to S. Enemies
// never die (hits take 1 of a huge life), so the crowd stays at N and every hit shows its number.
// The same crowd in raw Box2D 2.4, in the same process: one solid circle per enemy (same
// radius, mass and damping) given its chase velocity every step, the hero's heavy circle where
// our hero's body stands, a copy of our fence's fixtures, and S sensor circles that touch only
// enemies, fired in rings and recycled at the view's edges.
//   Packed/N/S/pass   pass 1: enemies kept apart by the physics' crowd pass, as the game plays;
//                     pass 0: by Box2D contacts (the crowd layer switched off).
//   counters (over the 250 timed frames, medians unless named p99 or mean):
//     step_ms, step_p99_ms   our whole fixed step (fixedUpdates, physics, contacts, numbers)
//                            plus the frame's updates, as one 0.02 s frame
//     raw_ms, raw_p99_ms     b2World::Step of the raw crowd, timed around the call
//     ratio                  step_ms / raw_ms (both medians): below 1 is ahead of raw Box2D
//     contacts, raw_contacts Box2D contacts held by our world / by the raw world, mean per frame
//     hits, raw_hits         shot-enemy contacts begun per frame, mean (ours: hits taken)
//     enemies, shots         alive in our battle after each frame, mean over the frames
//     fence                  fixtures of the fence copied into the raw world
//     sink, sink_p99, deep_pairs_per_enemy, in_hero (ours) and the same with raw_ (raw Box2D):
//                            as Swarm measures them, sampled every 50 frames outside the timed
//                            frame and pooled: depths of the pairs overlapping by more than
//                            0.001 (median, p99 over them), pairs deeper than 0.01 divided by
//                            N x samples, enemies overlapping the hero per sample

constexpr int kPackedWarmup = 150;
constexpr int kPackedMeasured = 250;
constexpr float kPackedSpeed = 2.5f;
constexpr float kAreaW = 40, kAreaH = 24;
constexpr float kShotSpeed = 10;
constexpr int kRing = 24;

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

    // How deep the crowd's bodies sink into one another and into the hero.
    void overlaps(Overlaps& out) const {
        std::vector<Disc> discs;
        for (EnemyGame* e : enemies) {
            auto* c = e->getComponent<CapsuleCollider2D>();
            const Vec3 p = e->transform().position(), sc = e->transform().localScale();
            discs.push_back({p.xy() + Vec2{c->offset().x * sc.x, c->offset().y * sc.y}, c->size().x * sc.x / 2});
        }
        Transform& hero = ui->sp_role->transform();
        const CircleCollider2D* body = ui->sp_role->getComponent<CircleCollider2D>();
        const float r = body ? body->radius() * std::fabs(hero.localScale().x) : 0;
        out.sample(std::move(discs), {hero.position().xy() + (body ? body->offset() : Vec2{}), r});
    }

    long long life() const {
        long long s = 0;
        for (EnemyGame* e : enemies) s += e->enemy_hp;
        return s;
    }
    // missing: shots to fire first, in rings of up to kRing, to bring the shots back up to the
    // target (counted before the frame is timed).
    void frame(int missing) {
        while (missing > 0) {
            SkillAll ring;
            ring.sk_index = 4;
            ring.skill_value[0] = static_cast<float>(std::min(missing, kRing));
            ui->addSkill4_bullet(ring);
            missing -= kRing;
        }
        world.frame(Time::kFixedDeltaTime);
    }
    int missingShots(int shots) const { return std::max(0, shots - heroShots(*ui)); }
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

    static constexpr uint16 kEnemy = 1, kHero = 2, kShot = 4, kWall = 8;
    int fenceFixtures = 0;

    // fence: the arena's fixed solids that enemies meet in our world, moved so that our hero
    // stands at the origin.
    RawCrowd(int n, int s, Random& rnd, b2World& fence, b2Vec2 origin) {
        world.SetAllowSleeping(false);
        world.SetContactListener(this);
        for (b2Body* b = fence.GetBodyList(); b; b = b->GetNext()) {
            if (b->GetType() != b2_staticBody) continue;
            b2BodyDef bd;
            bd.position = b->GetPosition() - origin;
            bd.angle = b->GetAngle();
            b2Body* copy = nullptr;
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                if (f->IsSensor() || !(f->GetFilterData().maskBits & layers::kEnemyBody)) continue;
                if (!copy) copy = world.CreateBody(&bd);
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.friction = f->GetFriction();
                fd.filter.categoryBits = kWall;
                fd.filter.maskBits = kEnemy;
                copy->CreateFixture(&fd);
                ++fenceFixtures;
            }
        }
        hero = circle(b2_dynamicBody, {0, 0}, 0.3f, 40, 12, false, kHero, kEnemy);
        for (int i = 0; i < n; ++i) {
            // The two kinds of the first battle, alternating, as in ours.
            float r = i % 2 ? 0.36f * 1.4f : 0.3f * 1.15f;
            float m = i % 2 ? 2.0f : 1.0f;
            b2Vec2 at(rnd.range(-kAreaW / 2, kAreaW / 2), rnd.range(-kAreaH / 2, kAreaH / 2));
            enemies.push_back(circle(b2_dynamicBody, at, r, m, 6, false, kEnemy, kEnemy | kHero | kShot | kWall));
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

    void overlaps(Overlaps& out) const {
        std::vector<Disc> discs;
        auto at = [](const b2Body* b) { return Vec2{b->GetPosition().x, b->GetPosition().y}; };
        for (b2Body* e : enemies) discs.push_back({at(e), e->GetFixtureList()->GetShape()->m_radius});
        out.sample(std::move(discs), {at(hero), hero->GetFixtureList()->GetShape()->m_radius});
    }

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
    std::vector<double> step, raw;
    Overlaps ours, theirs;
    double contacts = 0, rawContacts = 0, hits = 0, rawHits = 0, enemies = 0, shots = 0, fence = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<PackedBattle>(n, crowdPass);
        b2World& b2 = PhysicsSystem::of(battle->world).box2d();
        battle->frame(0);  // the fence is built in the first step
        {
            Random rnd(99);
            // The raw hero stands where our hero's body is.
            const Vec2 hero = battle->ui->sp_role->transform().position().xy() + Vec2{0, 0.3f};
            RawCrowd crowd(n, s, rnd, b2, b2Vec2(hero.x, hero.y));
            fence = crowd.fenceFixtures;
            for (int i = 0; i < kPackedWarmup; ++i) crowd.step();
            crowd.hits = 0;
            for (int i = 0; i < kPackedMeasured; ++i) {
                raw.push_back(crowd.step());
                rawContacts += crowd.world.GetContactCount();
                if (i % 50 == 49) crowd.overlaps(theirs);
            }
            rawHits += static_cast<double>(crowd.hits);
        }
        for (int i = 0; i < kPackedWarmup; ++i) battle->frame(battle->missingShots(s));
        state.ResumeTiming();
        for (int i = 0; i < kPackedMeasured; ++i) {
            long long before = battle->life();
            const int missing = battle->missingShots(s);
            auto t0 = Clock::now();
            battle->frame(missing);
            step.push_back(ms(Clock::now() - t0));
            hits += static_cast<double>(before - battle->life());
            contacts += b2.GetContactCount();
            enemies += battle->ui->liveEnemyCount();
            shots += heroShots(*battle->ui);
            if (i % 50 == 49) battle->overlaps(ours);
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
    state.counters["fence"] = fence;
    state.counters["sink"] = ours.sink();
    state.counters["sink_p99"] = ours.sinkP99();
    state.counters["deep_pairs_per_enemy"] = ours.deepPerDisc();
    state.counters["in_hero"] = ours.inHeroPerSample();
    state.counters["raw_sink"] = theirs.sink();
    state.counters["raw_sink_p99"] = theirs.sinkP99();
    state.counters["raw_deep_pairs_per_enemy"] = theirs.deepPerDisc();
    state.counters["raw_in_hero"] = theirs.inHeroPerSample();
}

BENCHMARK(Packed)
    ->ArgNames({"enemies", "shots", "pass"})
    ->Args({500, 250, 1})
    ->Args({1000, 500, 1})
    ->Args({2000, 1000, 1})
    ->Args({4000, 2000, 1})
    ->Args({500, 250, 0})
    ->Args({1000, 500, 0})
    ->Args({2000, 1000, 0})
    ->Args({4000, 2000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- the peers' swarm, through our engine --------------------------------------------------
//
// Exactly the raw Box2D peer's workload (box2d-swarm, run as `swarm N N/2 1 1 0`, and for 8,000
// and up as `swarm N N/2 1 1 0 1600 300 4`), built the way the game builds things: GameObjects
// with Rigidbody2D and Collider2D, enemies kept apart by the crowd pass, shots as trigger bodies
// whose onTriggerEnter2D marks a hit, spent shots destroyed and fired anew as new objects.
// N enemies (dynamic, r 0.3) start uniformly in the field (40 x 24, sides x 4 from 8,000) and
// chase the standing hero (static, r 0.5) at 2.5 u/s, given as velocity; N/2 sensor shots
// (r 0.15, 12 u/s, random heading from the hero) touch only enemies and are fired again when
// they hit one or leave the field. 100 warm-up steps and 300 timed (1,600 warm-up from 8,000,
// enough for the crowd to reach the hero).
//   Swarm/N   one 0.02 s frame holding one fixed step: every fixedUpdate (the chase, the
//             launcher), the physics step with its callbacks, the destroys, the frame's updates
//   counters:
//     step_ms, step_p99_ms   that frame's wall time, median / p99 over the 300 timed frames
//     us_per_enemy           step_ms * 1000 / N
//     shots                  shots in the world in each timed frame (spent ones are fired anew at
//                            the start of the next), mean over the frames
//     hits                   shots spent on an enemy per timed frame, mean
//     sink, sink_p99         after the last frame, as the peer measures it: overlap depth
//                            (0.6 - centre distance) of enemy pairs overlapping by more than
//                            0.001, median / p99 over those pairs
//     deep_pairs_per_enemy   enemy pairs overlapping by more than 0.01, divided by N
//     in_hero                enemies overlapping the hero (centre within 0.79 of it)

constexpr uint16_t kSwarmHero = 0x1, kSwarmEnemy = 0x2, kSwarmShot = 0x4;
constexpr float kSwarmEnemyRadius = 0.3f, kSwarmHeroRadius = 0.5f, kSwarmShotRadius = 0.15f;

class SwarmChaser : public Component {
public:
    void fixedUpdate() override {
        const Vec2 d = hero_ - body_->position();
        const float len = d.length();
        body_->setVelocity(len > 1e-5f ? d * (2.5f / len) : Vec2{});
    }
    Rigidbody2D* body_ = nullptr;
    Vec2 hero_{};
};

class SwarmShot : public Component {
public:
    void onTriggerEnter2D(Collider2D&) override { hit = true; }
    bool hit = false;
};

// Fires the shots and fires again those that hit or left the field.
class SwarmLauncher : public Component {
public:
    void fixedUpdate() override {
        for (size_t i = 0; i < shots.size(); ++i) {
            SwarmShot* s = shots[i];
            const Vec2 p = s->transform().position().xy();
            if (!s->hit && std::fabs(p.x) <= half.x && std::fabs(p.y) <= half.y) continue;
            hits += s->hit;
            world().destroy(&s->gameObject());
            shots[i] = fire();
        }
    }
    SwarmShot* fire() {
        const float a = heading(*rng);
        GameObject* go = world().createObject("shot", &gameObject());
        auto* rb = go->addComponent<Rigidbody2D>();
        auto* c = go->addComponent<CircleCollider2D>(kSwarmShotRadius);
        c->setTrigger(true);
        c->setLayer(kSwarmShot, kSwarmEnemy);
        rb->setVelocity({12 * std::cos(a), 12 * std::sin(a)});
        return go->addComponent<SwarmShot>();
    }
    // Shots in the world for the step just run, those spent in it included (fired anew in the
    // next step, as the peer does).
    int alive() const {
        int n = 0;
        for (const SwarmShot* s : shots) n += !s->gameObject().isDestroying();
        return n;
    }
    std::mt19937* rng = nullptr;  // the swarm's, shared with the spawns as in the peer
    std::uniform_real_distribution<float> heading{0, 6.2831853f};
    std::vector<SwarmShot*> shots;
    Vec2 half;
    long long hits = 0;
};

struct Swarm {
    World world{1};
    std::mt19937 rng{1};
    std::vector<Rigidbody2D*> enemies;
    SwarmLauncher* launcher = nullptr;

    Swarm(int n, int m, float scale) {
        PhysicsSystem::of(world).setCrowdLayers(kSwarmEnemy);
        GameObject* hero = world.createObject("hero");
        hero->addComponent<Rigidbody2D>(BodyType::Static);
        hero->addComponent<CircleCollider2D>(kSwarmHeroRadius)->setLayer(kSwarmHero, kSwarmEnemy);
        GameObject* layer = world.createObject("enemies");
        std::uniform_real_distribution<float> ux(-20 * scale, 20 * scale), uy(-12 * scale, 12 * scale);
        for (int i = 0; i < n; ++i) {
            GameObject* e = world.createObject("enemy", layer);
            const float x = ux(rng);
            e->transform().setPosition(Vec2{x, uy(rng)});
            enemies.push_back(e->addComponent<Rigidbody2D>());
            e->addComponent<CircleCollider2D>(kSwarmEnemyRadius)->setLayer(kSwarmEnemy, layer::kAll);
            e->addComponent<SwarmChaser>()->body_ = enemies.back();
        }
        GameObject* gun = world.createObject("shots");
        launcher = gun->addComponent<SwarmLauncher>();
        launcher->rng = &rng;
        launcher->half = {20 * scale, 12 * scale};
        for (int i = 0; i < m; ++i) launcher->shots.push_back(launcher->fire());
    }

    void solid(Overlaps& out) const {
        std::vector<Disc> discs;
        for (const Rigidbody2D* rb : enemies) discs.push_back({rb->position(), kSwarmEnemyRadius});
        out.sample(std::move(discs), {{0, 0}, kSwarmHeroRadius});
    }
};

void Swarm(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool big = n >= 8000;
    const int warm = big ? 1600 : 100, measured = 300;
    std::vector<double> step;
    double shots = 0, hits = 0;
    Overlaps solid;
    for (auto _ : state) {
        state.PauseTiming();
        auto swarm = std::make_unique<struct Swarm>(n, n / 2, big ? 4.0f : 1.0f);
        for (int i = 0; i < warm; ++i) swarm->world.frame(Time::kFixedDeltaTime);
        swarm->launcher->hits = 0;
        state.ResumeTiming();
        for (int i = 0; i < measured; ++i) {
            auto t0 = Clock::now();
            swarm->world.frame(Time::kFixedDeltaTime);
            step.push_back(ms(Clock::now() - t0));
            shots += swarm->launcher->alive();
        }
        hits += static_cast<double>(swarm->launcher->hits);
        state.PauseTiming();
        swarm->solid(solid);
        swarm.reset();
        state.ResumeTiming();
    }
    const double k = static_cast<double>(step.size());
    state.counters["step_ms"] = median(step);
    state.counters["step_p99_ms"] = p99(step);
    state.counters["us_per_enemy"] = median(step) * 1000 / n;
    state.counters["shots"] = shots / k;
    state.counters["hits"] = hits / k;
    state.counters["sink"] = solid.sink();
    state.counters["sink_p99"] = solid.sinkP99();
    state.counters["deep_pairs_per_enemy"] = solid.deepPerDisc();
    state.counters["in_hero"] = solid.inHeroPerSample();
}

BENCHMARK(Swarm)
    ->ArgName("enemies")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
