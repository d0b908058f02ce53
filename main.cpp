// 玄衡学院: command line, then the game in a window or headless.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "Scripts/CsvTable.h"
#include "platform/anim/AssetError.h"
#include "platform/app/Runner.h"
#include "platform/app/SdlWindow.h"
#include "platform/audio/SdlAudio.h"
#include "platform/core/World.h"
#include "platform/host/DesktopHost.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/FontLocator.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderError.h"
#include "platform/render/SdlRenderer.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"
#include "scene/automation/Simulator.h"

namespace {

struct Options {
    bool headless = false;
    long long frames = -1;
    std::string screenshot;
    std::string profile;
    uint32_t seed = 0;
    bool seeded = false;
    std::string data = XH_DEFAULT_DATA_DIR;
    std::string assets = XH_DEFAULT_ASSET_DIR;
    std::string script;
};

int play(const Options& opt) {
    std::unique_ptr<xh::PlayerPrefs> prefs =
        xh::PlayerPrefs::open(opt.profile.empty() ? xh::PlayerPrefs::defaultPath() : opt.profile);

    xh::World world(opt.seeded ? opt.seed : std::random_device{}());
    world.log().setSink([](const std::string& line) { std::cerr << line << "\n"; });

    std::unique_ptr<xh::SdlWindow> window;
    std::unique_ptr<xh::Renderer> renderer;
    std::unique_ptr<xh::NativeHost> host;
    if (opt.headless) {
        renderer = std::make_unique<xh::NullRenderer>();
        host = std::make_unique<xh::ScriptedHost>();
    } else {
        window = std::make_unique<xh::SdlWindow>();
        renderer = std::make_unique<xh::SdlRenderer>(window->handle(), xh::FontLocator::find());
        host = std::make_unique<xh::DesktopHost>();
        // No sound device is not an error: the game plays silently.
        if (auto audio = xh::openSdlAudio()) xh::AudioSystem::of(world).setBackend(std::move(audio));
    }

    xh::GameOptions gopt;
    gopt.dataDir = opt.data;
    gopt.assetDir = opt.assets;
    gopt.headless = opt.headless;
    xh::Game game(world, *prefs, *host, gopt);
    xh::Runner runner(world, *renderer, window.get());
    game.attach(runner, window.get());
    game.launch();

    int code = 0;
    if (!opt.script.empty()) {
        xh::Automation automation(game);
        game.addAutomationCommands(automation);
        if (opt.script == "-") {
            code = automation.run(std::cin, std::cout, std::cerr);
        } else {
            std::ifstream in(opt.script);
            if (!in) {
                std::cerr << "xuanheng: cannot read script " << opt.script << "\n";
                return 2;
            }
            code = automation.run(in, std::cout, std::cerr);
        }
    } else {
        runner.run(opt.frames);
    }
    if (!opt.screenshot.empty()) {
        std::string error;
        if (opt.headless || !renderer->saveScreenshot(opt.screenshot, error)) {
            std::cerr << "xuanheng: cannot save " << opt.screenshot << ": "
                      << (opt.headless ? "no frame is drawn in headless mode" : error) << "\n";
            return code ? code : 1;
        }
    }
    return code;
}

}  // namespace

static int run(int argc, char** argv) {
    CLI::App cli{"玄衡学院 — raise a disciple of the academy and fight"};
    cli.set_version_flag("--version", std::string("xuanheng ") + XH_VERSION);
    Options opt;
    cli.add_flag("--headless", opt.headless, "Run without a window or sound, 1/60 s frames as fast as possible");
    cli.add_option("--frames", opt.frames, "Run this many frames, then exit")->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot", opt.screenshot, "Save the last frame as PNG when exiting (windowed)");
    cli.add_option("--profile", opt.profile, "Profile file (default: $XDG_DATA_HOME/xuanheng/profile.db)");
    auto* seed = cli.add_option("--seed", opt.seed, "Seed of the random numbers, for reproducible runs");
    cli.add_option("--data", opt.data, "Folder of the game tables")->check(CLI::ExistingDirectory);
    cli.add_option("--assets", opt.assets, "Folder of the rigs and other assets")->check(CLI::ExistingDirectory);
    cli.add_option("--script", opt.script, "Drive the game from an automation script (- for standard input)");
    xh::SimOptions sim;
    std::vector<std::string> simSets;
    CLI::App* simCmd = cli.add_subcommand("sim", "Play battles headless with the autopilot and report the outcomes");
    simCmd->add_option("--battle", sim.battle, "Battle index: 0-2 story, 100/101 practice")
        ->check(CLI::IsMember({0, 1, 2, 100, 101}));
    simCmd->add_option("--runs", sim.runs, "How many battles")->check(CLI::Range(1, 1000));
    simCmd->add_option("--seed", sim.seed, "Seed of the first run (each run adds 1)");
    double simMinutes = 20;
    simCmd->add_option("--minutes", simMinutes, "Give up on a practice battle after this many minutes of game time")
        ->check(CLI::Range(0.1, 600.0));
    simCmd
        ->add_option("--grace", sim.graceSeconds,
                     "Seconds a story battle may run past its timer before it counts as unfinished")
        ->check(CLI::Range(0.0, 36000.0));
    simCmd->add_flag("!--no-revive", sim.revive, "Decline the revival offer");
    simCmd->add_option("--jobs", sim.jobs, "Battles played at once, each in a process of its own (default: every core)")
        ->check(CLI::Range(1, 1024));
    simCmd->add_flag("--json", sim.json, "One JSON object per run instead of text lines");
    simCmd->add_option("--set", simSets, "Profile key before the battle, e.g. --set value_game2=40 (repeatable)");
    CLI11_PARSE(cli, argc, argv);
    opt.seeded = seed->count() > 0;
    if (*simCmd) {
        for (const std::string& kv : simSets) {
            auto eq = kv.find('=');
            if (eq == std::string::npos) {
                std::cerr << "xuanheng sim: --set wants KEY=VALUE, got " << kv << "\n";
                return 2;
            }
            try {
                sim.profile.emplace_back(kv.substr(0, eq), std::stoi(kv.substr(eq + 1)));
            } catch (const std::exception&) {
                std::cerr << "xuanheng sim: not an integer in " << kv << "\n";
                return 2;
            }
        }
        sim.maxSeconds = simMinutes * 60;
        sim.dataDir = opt.data;
        sim.assetDir = opt.assets;
        try {
            auto results = xh::simulate(sim, std::cout);
            int code = 0;
            for (const auto& r : results) {
                if (r.outcome == "error") return 2;
                if (r.outcome == "unfinished") code = 3;
            }
            return code;
        } catch (const std::exception& e) {
            std::cerr << "xuanheng sim: " << e.what() << "\n";
            return 1;
        }
    }

    try {
        return play(opt);
    } catch (const xh::PrefsError& e) {
        std::cerr << "xuanheng: " << e.what() << "\n";
    } catch (const xh::DataError& e) {
        std::cerr << "xuanheng: broken game data: " << e.what() << "\n";
    } catch (const xh::AssetError& e) {
        std::cerr << "xuanheng: broken asset: " << e.what() << "\n";
    } catch (const xh::RenderError& e) {
        std::cerr << "xuanheng: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "xuanheng: " << e.what() << "\n";
    }
    return 1;
}

// Anything that escapes (a failed allocation while setting up, say) still ends with a message.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "xuanheng: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "xuanheng: unexpected error\n";
    }
    return 1;
}
