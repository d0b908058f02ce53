// Frame time of the windowed renderer in a practice battle with 0, 500 and 2,000 enemies on
// screen, firing hero and all: simulate, draw and present one frame, with vsync off and on.
// Needs a display (run it under xvfb-run when there is none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "Scripts/App.h"
#include "Scripts/UI_Game.h"
#include "platform/app/Runner.h"
#include "platform/app/SdlWindow.h"
#include "platform/core/World.h"
#include "platform/host/NativeHost.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/FontLocator.h"
#include "platform/render/SdlRenderer.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"

namespace {

double percentile(std::vector<double> v, int pct) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<size_t>(pct) / 100)];
}

// range(0): enemies; range(1): 1 with vsync, 0 without.
void BM_WindowFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const int enemies = static_cast<int>(state.range(0));
    const bool vsync = state.range(1) != 0;
    // Read when the renderer is made; overrides the renderer's own preference.
    setenv("SDL_RENDER_VSYNC", vsync ? "1" : "0", 1);
    xh::World world(7);
    auto prefs = xh::PlayerPrefs::open(":memory:");
    xh::ScriptedHost host;
    xh::SdlWindow window;
    xh::SdlRenderer renderer(window.handle(), xh::FontLocator::find());
    xh::GameOptions o;
    o.dataDir = XH_DEFAULT_DATA_DIR;
    o.assetDir = XH_DEFAULT_ASSET_DIR;
    o.headless = false;
    xh::Game game(world, *prefs, host, o);
    xh::Runner runner(world, renderer, &window);
    game.attach(runner, &window);
    runner.fixedFrames = true;  // the way there takes the same game time however fast frames go
    game.launch();
    world.time().setTargetFrameRate(0);  // measure, don't pace

    xh::Automation a(game);
    addGameCommands(game, a);
    std::string err;
    std::ostringstream out;
    // Through the cover and the hub's help into a practice battle, as a player gets there.
    for (const char* line :
         {"call Logo.btnPress 1", "set first_game 1", "set value_game2 30", "click UI_Cover.btnStart", "frames 90",
          "click UI_Help.btnClose", "frames 20", "debug on", "battle 100"})
        if (!a.execute(line, out, err)) {
            state.SkipWithError((std::string(line) + ": " + err).c_str());
            return;
        }
    xh::UI_Game* g = xh::UI_Game::Instance();
    // A crowd spread over the view, around the hero.
    for (int i = 0; i < enemies; ++i) {
        float x = -11.0f + 22.0f * static_cast<float>(i % 25) / 24.0f;
        float y = -6.0f + 12.0f * static_cast<float>(i / 25 % 20) / 19.0f;
        g->addGameEnemy(i % 2, {x, y, 0});
    }
    // The autopilot fires, so shots, hits, numbers and coins are in the picture.
    a.execute("bot on", out, err);
    for (int i = 0; i < 60; ++i) game.frame();

    std::vector<double> ms, cpu, sim;
    using clock = std::chrono::steady_clock;
    auto since = [](clock::time_point t) {
        return std::chrono::duration<double, std::milli>(clock::now() - t).count();
    };
    for (auto _ : state) {
        // The runner's frame, with the simulation timed on its own.
        auto t0 = clock::now();
        world.advance(1.0 / 60);
        sim.push_back(since(t0));
        game.draw(renderer);
        world.endFrame();
        ms.push_back(since(t0));
        cpu.push_back(ms.back() - renderer.lastFrameStats().presentMs);
    }
    const xh::FrameStats& last = renderer.lastFrameStats();
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p99_ms"] = percentile(ms, 99);
    state.counters["cpu_ms"] = percentile(cpu, 50);
    state.counters["sim_ms"] = percentile(sim, 50);
    state.counters["enemies"] = g->liveEnemyCount();
    state.counters["triangles"] = last.triangles;
    state.counters["draw_calls"] = last.drawCalls;
}

}  // namespace

// 600 frames: ten seconds at 60 Hz.
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"enemies", "vsync"})
    ->ArgsProduct({{0, 500, 2000}, {0, 1}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
