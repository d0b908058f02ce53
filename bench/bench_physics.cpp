// Physics cost of a crowd: N enemies (circles, r 0.4) chase a hero at the origin and pile up
// around it. The game moves them by setting their transforms every fixed step; the adapter
// turns those moves into velocities. Compared with a plain Box2D world whose bodies are
// driven by velocity, timing only b2World::Step there.
//   Adapter/N     the physics system's step: push moves, Box2D step, pull, callbacks
//   WorldStep/N   a whole World fixed step, the enemies moving themselves in fixedUpdate
//   RawStep/N     b2World::Step alone
//   AdapterShots/S, RawShots/S   the 1000 crowd plus S trigger shots flying out through it
//                 (shots touch enemies only, never each other)
// The crowd is formed (400 steps) before timing starts. Counters: p50/p99 step in ms and
// the number of Box2D contacts.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace {

using namespace xh;
using Clock = std::chrono::steady_clock;

// Each benchmark builds its world, lets the crowd pile up, then hands timeSteps() a step function
// that does the untimed moves and returns the seconds of the part under test; report() turns the
// collected times into counters. The adapter scenes and the plain Box2D world take their start
// positions, chase steps and shot paths from the same helpers, so their timings can be compared.
// Scene moves objects by transform, while rawWorld() drives bodies by velocity. In both, the
// warm-up has to come before the shots are added.
constexpr float kRadius = 0.4f;
constexpr float kSpeed = 3.0f;  // units per second
constexpr int kWarmupSteps = 400;
constexpr float kDt = Time::kFixedDeltaTime;

// Single-bit masks: 0x0002 & 0x0004 is 0, so a shot whose mask is the enemy layer cannot match
// another shot.
constexpr uint16_t kEnemyLayer = 0x0002, kShotLayer = 0x0004;
constexpr float kShotRadius = 0.2f, kShotSpeed = 10.0f, kShotRange = 30.0f;

// The fixed seed gives the same n positions on each call, so the benchmarks start from the same
// crowd. The spread grows with the square root of n to keep density similar: for n = 1000 it is
// about 39.9, giving radii from 2 to about 42. The 2 keeps enemies off the hero at the start.
std::vector<Vec2> startPositions(int n) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(0, 1);
    float spread = std::sqrt(static_cast<float>(n)) * 1.2f + 2;
    std::vector<Vec2> out;
    for (int i = 0; i < n; ++i) {
        // The square root pushes samples outward, since an even radius would bunch them near the
        // centre. The radius is drawn before the angle; swapping the draws would change the crowd.
        float r = 2 + spread * std::sqrt(u(rng)), a = u(rng) * 6.2831853f;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

// Displacement for one fixed step towards the origin. The min() stops the last step at the origin
// instead of overshooting, and the 1e-3 test avoids dividing by a length near zero. With a step
// length s below 5, an enemy at (3, 4) moves by (-0.6s, -0.8s).
Vec2 chaseStep(Vec2 at) {
    float l = at.length();
    return l > 1e-3f ? at * (-std::min(kSpeed * kDt, l) / l) : Vec2{};
}

// Neighbouring indices are turned by 137.508, the golden angle in degrees, so any number of shots
// fans out without lining up. A shot's direction comes from its index alone, so the index must
// stay the same for its whole life.
Vec2 shotDirection(int i) {
    return rotate({1, 0}, static_cast<float>(i) * 137.508f);
}
// Staggers the shots along their paths so they don't all leave the hero together: with 500 shots,
// shot 0 starts at the origin, shot 250 at distance 15 and shot 499 at 29.94.
Vec2 shotStart(int i, int shots) {
    return shotDirection(i) * (kShotRange * static_cast<float>(i) / static_cast<float>(shots));
}

// The same move as Scene::chase(), but made inside the world's step, so WorldStep times it too.
class Chaser : public Component {
public:
    void fixedUpdate() override {
        Transform& t = transform();
        Vec3 p = t.position();
        t.setPosition(p + Vec3(chaseStep(p.xy())));
    }
};

// Gives the trigger callbacks a receiver with almost no work of its own.
class HitCounter : public Component {
public:
    void onTriggerStay2D(Collider2D&) override { ++hits; }
    long long hits = 0;
};

// Sorts ms in place, so the step order is lost. With 1000 samples, p50 is element 500 and p99 is
// element 990. The contact count is a single reading taken after the last step, not an average.
void report(benchmark::State& state, std::vector<double>& ms, int contacts) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["contacts"] = contacts;
}

// step() returns the seconds to count, so whatever it does outside its own seconds() call stays
// out of the result. SetIterationTime() needs the benchmark to be registered with UseManualTime().
template <class StepFn>
void timeSteps(benchmark::State& state, StepFn&& step, std::vector<double>& ms) {
    for (auto _ : state) {
        double s = step();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
}

template <class Fn>
double seconds(Fn&& fn) {
    auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// ---- through the adapter -----------------------------------------------------------------

// The static hero, n enemies under an "enemies" container and optional shots.
struct Scene {
    // Owns the objects; the two vectors below only borrow their transforms.
    World world;
    std::vector<Transform*> enemies;
    std::vector<Transform*> shots;

    // With chasers the enemies move themselves; without, the caller must call chase() before each
    // step, as the warm-up loop does.
    Scene(int n, bool chasers, int shotCount = 0) {
        GameObject* hero = world.createObject("hero");
        hero->addComponent<Rigidbody2D>(BodyType::Static);
        hero->addComponent<CircleCollider2D>(0.5f);
        GameObject* layer = world.createObject("enemies");
        for (Vec2 p : startPositions(n)) {
            GameObject* e = world.createObject("enemy", layer);
            e->transform().setPosition(p);
            e->addComponent<Rigidbody2D>();
            // A variable named layer is in scope, but layer::kAll still finds the qualified name,
            // because lookup before :: ignores variables.
            e->addComponent<CircleCollider2D>(kRadius)->setLayer(kEnemyLayer, layer::kAll);
            if (chasers) e->addComponent<Chaser>();
            enemies.push_back(&e->transform());
        }
        for (int i = 0; i < kWarmupSteps; ++i) {
            if (!chasers) chase();
            world.fixedStepOnce();
        }
        // Added after the warm-up, so the shots are still at their staggered starts when timing
        // begins.
        for (int i = 0; i < shotCount; ++i) {
            GameObject* s = world.createObject("shot");
            s->transform().setPosition(shotStart(i, shotCount));
            s->addComponent<Rigidbody2D>();
            auto* c = s->addComponent<CircleCollider2D>(kShotRadius);
            c->setTrigger(true);
            c->setLayer(kShotLayer, kEnemyLayer);
            s->addComponent<HitCounter>();
            shots.push_back(&s->transform());
        }
    }
    void chase() {
        for (Transform* t : enemies) {
            Vec3 p = t->position();
            t->setPosition(p + Vec3(chaseStep(p.xy())));
        }
    }
    // The index must match the one shotStart() was given, or a shot would turn off its path. A
    // shot passing 30 units returns to the origin, which keeps the number in flight constant.
    void fly() {
        for (size_t i = 0; i < shots.size(); ++i) {
            Vec2 p = shots[i]->position().xy() + shotDirection(static_cast<int>(i)) * (kShotSpeed * kDt);
            shots[i]->setPosition(p.length() > kShotRange ? Vec2{} : p);
        }
    }
};

// Only physics.fixedStep() is timed; chase() runs before the clock starts. The warm-up used the
// whole fixedStepOnce() instead.
void Adapter(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), false);
    PhysicsSystem& physics = PhysicsSystem::of(scene.world);
    std::vector<double> ms;
    timeSteps(
        state,
        [&] {
            scene.chase();
            return seconds([&] { physics.fixedStep(scene.world); });
        },
        ms);
    report(state, ms, physics.box2d().GetContactCount());
}

void WorldStep(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    std::vector<double> ms;
    timeSteps(
        state, [&] { return seconds([&] { scene.world.fixedStepOnce(); }); }, ms);
    report(state, ms, PhysicsSystem::of(scene.world).box2d().GetContactCount());
}

void AdapterShots(benchmark::State& state) {
    Scene scene(1000, false, static_cast<int>(state.range(0)));
    PhysicsSystem& physics = PhysicsSystem::of(scene.world);
    std::vector<double> ms;
    timeSteps(
        state,
        [&] {
            scene.chase();
            scene.fly();
            return seconds([&] { physics.fixedStep(scene.world); });
        },
        ms);
    report(state, ms, physics.box2d().GetContactCount());
}

// ---- plain Box2D ---------------------------------------------------------------------------

void rawWorld(benchmark::State& state, int n, int shotCount) {
    b2World world(b2Vec2(0, 0));
    // Sleeping bodies would be skipped by the solver and make the packed crowd look cheaper.
    world.SetAllowSleeping(false);
    b2BodyDef heroDef;
    b2CircleShape heroShape;
    heroShape.m_radius = 0.5f;
    world.CreateBody(&heroDef)->CreateFixture(&heroShape, 0);

    // Shared by every add() call and captured by reference, so a change to fd affects the bodies
    // added after it and not the earlier ones.
    b2FixtureDef fd;
    fd.density = 1;
    fd.friction = 0.4f;
    auto add = [&](Vec2 p, const b2Shape& shape) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.fixedRotation = true;
        def.position.Set(p.x, p.y);
        b2Body* b = world.CreateBody(&def);
        fd.shape = &shape;
        b->CreateFixture(&fd);
        // Must follow CreateFixture(), which recomputes the mass from the density. It gives every
        // body mass 1 whatever its radius.
        b2MassData md{1.0f, b2Vec2(0, 0), 0};
        b->SetMassData(&md);
        return b;
    };
    b2CircleShape enemyShape;
    enemyShape.m_radius = kRadius;
    fd.filter.categoryBits = kEnemyLayer;
    std::vector<b2Body*> enemies;
    for (Vec2 p : startPositions(n)) enemies.push_back(add(p, enemyShape));
    auto chase = [&] {
        for (b2Body* b : enemies) {
            b2Vec2 at = b->GetPosition();
            // Dividing the step by its duration gives the velocity that covers it in one Step():
            // speed 3 far out, less on the last step to the origin.
            Vec2 v = chaseStep({at.x, at.y}) / kDt;
            b->SetLinearVelocity(b2Vec2(v.x, v.y));
        }
    };
    for (int i = 0; i < kWarmupSteps; ++i) {
        chase();
        world.Step(kDt, 8, 3);
    }

    b2CircleShape shotShape;
    shotShape.m_radius = kShotRadius;
    // Set only now, after the enemies exist, so they stay solid and just the shots become sensors.
    fd.isSensor = true;
    fd.filter.categoryBits = kShotLayer;
    fd.filter.maskBits = kEnemyLayer;
    std::vector<b2Body*> shots;
    for (int i = 0; i < shotCount; ++i) {
        b2Body* b = add(shotStart(i, shotCount), shotShape);
        Vec2 v = shotDirection(i) * kShotSpeed;
        // Set once: there is no gravity or damping and sensors are not pushed, so the velocity
        // lasts, even through the SetTransform() below.
        b->SetLinearVelocity(b2Vec2(v.x, v.y));
        shots.push_back(b);
    }

    std::vector<double> ms;
    timeSteps(
        state,
        [&] {
            chase();
            for (b2Body* b : shots)
                if (b->GetPosition().Length() > kShotRange) b->SetTransform(b2Vec2(0, 0), 0);
            return seconds([&] { world.Step(kDt, 8, 3); });
        },
        ms);
    report(state, ms, world.GetContactCount());
}

void RawStep(benchmark::State& state) {
    rawWorld(state, static_cast<int>(state.range(0)), 0);
}
void RawShots(benchmark::State& state) {
    rawWorld(state, 1000, static_cast<int>(state.range(0)));
}

// UseManualTime() makes the library use the times from timeSteps() instead of the whole loop,
// which includes the untimed moves.
#define XH_CROWD(fn) BENCHMARK(fn)->Arg(250)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)
XH_CROWD(Adapter);
XH_CROWD(RawStep);
XH_CROWD(WorldStep);
BENCHMARK(AdapterShots)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RawShots)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
