// Frame time of the windowed renderer with 500 enemies on screen: simulate, draw and present
// one frame of a practice battle. Needs a display (run it under xvfb-run when there is none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

// Passes everything to the window's renderer and counts what a frame asks of it.
class Counting final : public xh::Renderer {
public:
    explicit Counting(xh::Renderer& r) : r_(r) {}
    long long triangles = 0, texts = 0;
    int width() const override { return r_.width(); }
    int height() const override { return r_.height(); }
    void beginFrame(xh::Color c) override { r_.beginFrame(c); }
    void drawTriangles(const xh::Vertex* v, int n, const int* idx, int ni) override {
        triangles += (idx ? ni : n) / 3;
        r_.drawTriangles(v, n, idx, ni);
    }
    void drawText(std::string_view t, float x, float y, int px, xh::Color c, xh::TextAlign a) override {
        ++texts;
        r_.drawText(t, x, y, px, c, a);
    }
    void drawTextGradient(std::string_view t, float x, float y, int px, xh::Color top, xh::Color bottom,
                          xh::TextAlign a) override {
        ++texts;
        r_.drawTextGradient(t, x, y, px, top, bottom, a);
    }
    xh::TextSize measureText(std::string_view t, int px) override { return r_.measureText(t, px); }
    void setClip(int x, int y, int w, int h) override { r_.setClip(x, y, w, h); }
    void endFrame() override { r_.endFrame(); }
    bool saveScreenshot(const std::string& p, std::string& e) override { return r_.saveScreenshot(p, e); }

private:
    xh::Renderer& r_;
};

void BM_WindowFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const int enemies = static_cast<int>(state.range(0));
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
    game.launch();
    world.time().setTargetFrameRate(0);  // measure, don't pace

    xh::Automation a(game);
    game.addAutomationCommands(a);
    std::string err;
    std::ostringstream out;
    for (const char* line : {"call Logo.btnPress 1", "set first_game 1", "debug on", "battle 100"})
        a.execute(line, out, err);
    xh::UI_Game* g = xh::UI_Game::Instance();
    // A crowd spread over the view, around the hero.
    for (int i = 0; i < enemies; ++i) {
        float x = -11.0f + 22.0f * static_cast<float>(i % 25) / 24.0f;
        float y = -6.0f + 12.0f * static_cast<float>(i / 25 % 20) / 19.0f;
        g->addGameEnemy(i % 2, {x, y, 0});
    }
    for (int i = 0; i < 30; ++i) game.frame();

    Counting counting(renderer);
    // The same frame as the runner's, timed in its two halves.
    std::vector<double> ms, sim, draw;
    using clock = std::chrono::steady_clock;
    auto since = [](clock::time_point t) {
        return std::chrono::duration<double, std::milli>(clock::now() - t).count();
    };
    for (auto _ : state) {
        auto t0 = clock::now();
        world.advance(1.0 / 60);
        sim.push_back(since(t0));
        auto t1 = clock::now();
        game.draw(counting);
        world.endFrame();
        draw.push_back(since(t1));
        ms.push_back(since(t0));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["sim_ms"] = median(sim);
    state.counters["draw_ms"] = median(draw);
    state.counters["enemies"] = g->liveEnemyCount();
    state.counters["triangles"] = static_cast<double>(counting.triangles) / static_cast<double>(ms.size());
    state.counters["texts"] = static_cast<double>(counting.texts) / static_cast<double>(ms.size());
}

}  // namespace

BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(500)->Iterations(600)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
