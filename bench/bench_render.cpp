// Frame time of the windowed renderer in a practice battle with 0, 500 and 2,000 enemies on
// screen, firing hero and all: simulate, draw and present one frame, with vsync off and on. And
// the same battle with 0 and 500 enemies played by the runner as a player's window plays it,
// paced at 60 Hz, for a minute: how evenly the frames come. Needs a display (run it under xvfb-run
// when there is none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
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

// A practice battle in a window, the autopilot firing into `enemies` enemies spread over the view.
struct WindowBattle {
    xh::World world{7};
    std::unique_ptr<xh::PlayerPrefs> prefs = xh::PlayerPrefs::open(":memory:");
    xh::ScriptedHost host;
    xh::SdlWindow window;
    xh::SdlRenderer renderer{window.handle(), xh::FontLocator::find()};
    std::unique_ptr<xh::Game> game;
    std::unique_ptr<xh::Runner> runner;
    xh::UI_Game* ui = nullptr;

    // Empty when all is set, else what went wrong.
    std::string start(int enemies) {
        xh::GameOptions o;
        o.dataDir = XH_DEFAULT_DATA_DIR;
        o.assetDir = XH_DEFAULT_ASSET_DIR;
        o.headless = false;
        game = std::make_unique<xh::Game>(world, *prefs, host, o);
        runner = std::make_unique<xh::Runner>(world, renderer, &window);
        game->attach(*runner, &window);
        runner->fixedFrames = true;  // the way there takes the same game time however fast frames go
        game->launch();
        world.time().setTargetFrameRate(0);  // no pacing on the way

        xh::Automation a(*game);
        addGameCommands(*game, a);
        std::string err;
        std::ostringstream out;
        // Through the cover and the hub's help into a practice battle, as a player gets there.
        for (const char* line :
             {"call Logo.btnPress 1", "set first_game 1", "set value_game2 30", "click UI_Cover.btnStart", "frames 90",
              "click UI_Help.btnClose", "frames 20", "debug on", "battle 100"})
            if (!a.execute(line, out, err)) return std::string(line) + ": " + err;
        ui = xh::UI_Game::Instance();
        // A crowd spread over the view, around the hero.
        for (int i = 0; i < enemies; ++i) {
            float x = -11.0f + 22.0f * static_cast<float>(i % 25) / 24.0f;
            float y = -6.0f + 12.0f * static_cast<float>(i / 25 % 20) / 19.0f;
            ui->addGameEnemy(i % 2, {x, y, 0});
        }
        // The autopilot fires, so shots, hits, numbers and coins are in the picture.
        a.execute("bot on", out, err);
        for (int i = 0; i < 60; ++i) game->frame();
        return {};
    }
};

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
    WindowBattle b;
    if (std::string err = b.start(enemies); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    xh::World& world = b.world;
    xh::SdlRenderer& renderer = b.renderer;
    xh::Game& game = *b.game;
    xh::UI_Game* g = b.ui;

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
    // What the last frame filled, in screens (the window's pixels): in all, blended, textured.
    const double screen = double(renderer.width()) * renderer.height();
    state.counters["fill_screens"] = last.pixels / screen;
    state.counters["blended_screens"] = last.blendedPixels / screen;
    state.counters["textured_screens"] = last.texturedPixels / screen;
}

}  // namespace

// As a player's window plays: real frame times, paced to 60 Hz by the runner (no vsync on a
// display without vblank). Counters: `hz` frames per second over the run; `interval_ms` /
// `interval_p99_ms` median and 99th percentile of the time from one frame's start to the next's;
// `over_17_5` the share of those intervals over 17.5 ms (a frame a player sees late).
void BM_PacedBattle(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    setenv("SDL_RENDER_VSYNC", "0", 1);
    WindowBattle b;
    if (std::string err = b.start(static_cast<int>(state.range(0))); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    b.runner->fixedFrames = false;
    b.world.time().setTargetFrameRate(60);
    using clock = std::chrono::steady_clock;
    std::vector<double> intervals;
    // XH_FRAME_LOG names a file for one line a frame: where its time went.
    std::unique_ptr<FILE, int (*)(FILE*)> log(nullptr, fclose);
    if (const char* path = std::getenv("XH_FRAME_LOG")) {
        log.reset(std::fopen(path, "w"));
        if (log)
            std::fprintf(log.get(),
                         "interval_ms frame_ms update_ms steps present_ms triangles draw_calls screens blended "
                         "textured enemies\n");
    }
    // XH_FRAME_SHOTS names frames (comma-separated) to save as shot-N.png in the working directory.
    std::vector<long> shots;
    if (const char* list = std::getenv("XH_FRAME_SHOTS"))
        for (std::istringstream in(list); in.good();) {
            long n = 0;
            if (in >> n) shots.push_back(n);
            in.ignore(1);
        }
    b.runner->frame();
    const auto first = clock::now();
    auto last = first;
    for (auto _ : state) {
        b.runner->frame();
        const auto now = clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (log) {
            const xh::World::FrameWork w = b.world.recentFrameWork().back();
            const xh::FrameStats& f = b.renderer.lastFrameStats();
            const double screen = double(b.renderer.width()) * b.renderer.height();
            std::fprintf(log.get(), "%.3f %.3f %.3f %d %.3f %d %d %.2f %.2f %.2f %d\n", intervals.back(),
                         b.runner->frameTimes().back(), w.ms, w.steps, f.presentMs, f.triangles, f.drawCalls,
                         f.pixels / screen, f.blendedPixels / screen, f.texturedPixels / screen,
                         b.ui->liveEnemyCount());
        }
        if (std::find(shots.begin(), shots.end(), static_cast<long>(intervals.size())) != shots.end()) {
            std::string err;
            b.runner->screenshot("shot-" + std::to_string(intervals.size()) + ".png", err);
            last = clock::now();  // the shot is not the frame's time
        }
    }
    const double seconds = std::chrono::duration<double>(last - first).count();
    state.counters["hz"] = seconds > 0 ? static_cast<double>(intervals.size()) / seconds : 0;
    state.counters["interval_ms"] = percentile(intervals, 50);
    state.counters["interval_p99_ms"] = percentile(intervals, 99);
    state.counters["over_17_5"] =
        static_cast<double>(std::count_if(intervals.begin(), intervals.end(), [](double v) { return v > 17.5; })) /
        static_cast<double>(std::max<size_t>(1, intervals.size()));
    state.counters["enemies"] = b.ui->liveEnemyCount();
}

// 600 frames: ten seconds at 60 Hz.
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"enemies", "vsync"})
    ->ArgsProduct({{0, 500, 2000}, {0, 1}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// 3,600 frames: a minute at 60 Hz.
BENCHMARK(BM_PacedBattle)->ArgName("enemies")->Arg(0)->Arg(500)->Iterations(3600)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
