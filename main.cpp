// 玄衡学院: command line, then the game in a window or headless.
#include <CLI/CLI.hpp>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "Scripts/core/CsvTable.h"
#include "platform/anim/AssetError.h"
#include "platform/app/InstallDirs.h"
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
#include "scene/automation/Campaign.h"
#include "scene/automation/Recorder.h"
#include "scene/automation/Simulator.h"

namespace {

// Filled by run(): defaults first, then whatever the command line gives, since the CLI library
// writes straight into these fields. play() gets it const and reads it as settled. The sim and
// campaign subcommands have option structs of their own and take just the two folders from here.
struct Options {
    bool headless = false;
    // Negative means no limit. The option's range check starts at 0, so -1 can come from this
    // default alone and a user can't type it.
    long long frames = -1;
    std::string screenshot;
    std::string profile;
    uint32_t seed = 0;
    // Set from whether --seed was given, not from its value: 0 is a valid seed, so the number
    // alone could not tell "none given" from "--seed 0".
    bool seeded = false;
    std::string data;    // default: data/ in the game's files (see gameFiles)
    std::string assets;  // default: assets/ there
    // Empty for no script, "-" for standard input, otherwise a path.
    std::string script;
    std::string record;
    bool unpaced = false;
    bool verbose = false;
    double startedAt = 0;  // steady-clock seconds when main() began
};

// The game's tables and art: PREFIX/share/xuanheng for an installed game, the source tree for
// one run from its build tree.
std::string gameFiles() {
    return xh::shareFolder(xh::executableFolder(), "xuanheng", XH_BUILD_DIR, XH_SOURCE_DIR);
}

// Refuses what is not a finite number: a range lets NaN through (every comparison with it is
// false), and no option means anything by an infinity.
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
        // To the CLI library an empty result means accepted and other text is the error shown.
        // stod reads a leading number and reports how far it got, so the length check is what
        // refuses a tail: "5x" gives used 1 against a size of 2. Text with no number, or one too
        // large for a double, throws and falls through to the same message.
        try {
            size_t used = 0;
            const double v = std::stod(text, &used);
            if (used == text.size() && std::isfinite(v)) return {};
        } catch (const std::exception&) {
        }
        return "not a finite number: " + text;
    },
    "FINITE");

// Why PATH cannot be the profile, or "" when it can: an empty path (which would quietly mean the
// player's own profile), and anything there but a plain file, on which the store would hang (a
// FIFO), read without end (a device) or fail obscurely (a folder).
std::string profileProblem(const std::string& path) {
    if (path.empty()) return "--profile needs a file name, not an empty one";
    // With an error code passed in, status() reports trouble through the returned type instead of
    // throwing. It follows links, so a link to a plain file counts as a plain file.
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    using std::filesystem::file_type;
    // A path with nothing there yet passes, so a new profile can be named. ":memory:" is compared
    // as text and passes whatever the file system says about that name.
    if (type == file_type::not_found || type == file_type::regular || path == ":memory:") return {};
    const char* what = type == file_type::directory                               ? "a folder"
                       : type == file_type::fifo                                  ? "a FIFO"
                       : type == file_type::character || type == file_type::block ? "a device"
                                                                                  : "not a plain file";
    return "the profile " + path + " is " + what + ", not a profile file";
}

// Covers the four signals that run() resets for sim and campaign; SIGTERM is the one left to the
// default branch. The caller tests for 0 first, so "no signal" does not get a name here.
const char* signalName(int sig) {
    switch (sig) {
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        default:
            return "SIGTERM";
    }
}

// Only the difference of two readings means anything, as the clock's zero point is arbitrary. It
// suits measuring start-up because a change of the wall clock does not move it.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The automation script's commands, a line each, from the one table the scripts run by.
int scriptHelp(const Options& opt, std::ostream& out) {
    // An in-memory profile keeps a request for help away from the player's saved one. The game
    // below is built because the commands are registered against it, but it is not launched. If
    // building it throws, run() prints the message and exits with 1.
    std::unique_ptr<xh::PlayerPrefs> prefs = xh::PlayerPrefs::open(":memory:");
    xh::World world(0);
    xh::ScriptedHost host;
    xh::GameOptions gopt;
    gopt.dataDir = opt.data;
    gopt.assetDir = opt.assets;
    xh::Game game(world, *prefs, host, gopt);
    xh::Automation automation(game);
    addGameCommands(game, automation);
    out << "Script commands (xuanheng --script FILE), one a line:\n";
    automation.printHelp(out);
    return 0;
}

// Plays one session and returns the exit code: the script's own when there is one, 2 when the
// recording or script cannot be opened, 1 when a screenshot fails after an otherwise good run.
// Exceptions are left to run(), which turns them into messages. The locals are destroyed in
// reverse order, so each is declared after what it refers to; keep that order when adding one.
int play(const Options& opt) {
    // Comes before the window is made, so a profile that cannot be opened ends the run without a
    // window flashing up.
    std::unique_ptr<xh::PlayerPrefs> prefs =
        xh::PlayerPrefs::open(opt.profile.empty() ? xh::PlayerPrefs::defaultPath(xh::kSaveFolder) : opt.profile);

    // Drawn once and kept in a variable because two places need the same number: the world, and
    // the recorder, which gets it whether it was given or random.
    const uint32_t seed = opt.seeded ? opt.seed : std::random_device{}();
    xh::World world(seed);
    // The log goes to standard error, apart from the output of a script, which run() of the
    // automation is given standard output for.
    world.log().setSink([](const std::string& line) { std::cerr << line << "\n"; });

    // The renderer is built on the window's handle. Declared after the window, it is destroyed
    // before it.
    std::unique_ptr<xh::SdlWindow> window;
    std::unique_ptr<xh::Renderer> renderer;
    std::unique_ptr<xh::NativeHost> host;
    // Stays 0 in headless mode, where no window or renderer is opened to be timed.
    double deviceSeconds = 0;
    if (opt.headless) {
        renderer = std::make_unique<xh::NullRenderer>();
        host = std::make_unique<xh::ScriptedHost>();
    } else {
        const double windowFrom = steadySeconds();
        // Unpaced, the renderer must not wait for the display either.
        if (opt.unpaced) setenv("SDL_RENDER_VSYNC", "0", 1);
        window = std::make_unique<xh::SdlWindow>(xh::WindowOptions{.title = xh::kWindowTitle});
        // SDL takes the vsync setting when a renderer is created, so the environment variable has
        // to be set before this line; setting it later would leave an unpaced run waiting for the
        // display.
        renderer = std::make_unique<xh::SdlRenderer>(window->handle(), xh::FontLocator::find());
        host = std::make_unique<xh::DesktopHost>();
        deviceSeconds = steadySeconds() - windowFrom;
    }

    xh::GameOptions gopt;
    gopt.dataDir = opt.data;
    gopt.assetDir = opt.assets;
    gopt.headless = opt.headless;
    gopt.verbose = opt.verbose;
    gopt.startedAt = opt.startedAt;
    gopt.deviceSeconds = deviceSeconds;
    xh::Game game(world, *prefs, *host, gopt);
    // window is null in headless mode, so the runner and the game are both handed a null pointer
    // then.
    xh::Runner runner(world, *renderer, window.get());
    game.attach(runner, window.get());
    // The window's icon and the sound device come once the first frame is on screen, so the
    // window never waits for them (nor for a machine without sound to be probed). No sound device
    // is not an error: the game plays silently.
    if (window)
        runner.afterFirstPresent = [&world, &window, &opt] {
            // The lambda holds references to locals and the parameter of play(). That works
            // because the runner storing it is a local of play() too and is destroyed before them.
            window->setIcon(opt.assets + "/icons/256.png");
            if (auto audio = xh::openSdlAudio()) xh::AudioSystem::of(world).setBackend(std::move(audio));
        };
    if (opt.unpaced) {
        // Two separate switches: the first fixes how much game time a frame takes, the second
        // drops the wait between frames. Recording below sets the first alone, so a recorded
        // session still runs at a speed a person can play.
        runner.fixedFrames = true;
        runner.paced = false;
    }

    // Recording: fixed frames, every event written down before the game sees it.
    std::ofstream recordFile;
    std::unique_ptr<xh::SessionRecorder> recorder;
    if (!opt.record.empty()) {
        // Opened before the game is launched, so a path that cannot be written is reported at once
        // and not after a whole session has been played.
        recordFile.open(opt.record);
        if (!recordFile) {
            std::cerr << "xuanheng: cannot write the recording " << opt.record << "\n";
            return 2;
        }
        // A replay runs headless with frames of 1/60 s. With frames of varying length here, the
        // same inputs would fall at other moments of game time when replayed.
        runner.fixedFrames = true;
        // The recorder writes to recordFile, which is declared earlier and so outlives it. Seed,
        // date and picture size are handed over at this point, before the first frame.
        recorder = std::make_unique<xh::SessionRecorder>(game, *prefs, recordFile, seed, world.clock().today(),
                                                         renderer->width(), renderer->height());
        // The callbacks below keep this plain pointer while the unique_ptr stays the owner. It is
        // good as long as recorder lives, which covers the frame loop further down.
        xh::SessionRecorder* rec = recorder.get();
        // Wraps the handler already in place: the init-capture copies runner.onEvent before the
        // assignment replaces it. Whatever sets that handler must therefore run earlier, and a
        // handler assigned later would cut the recorder out. The begin and end calls bracket the
        // game's own handling of the event.
        runner.onEvent = [rec, handle = runner.onEvent](const xh::InputEvent& e) {
            rec->beginEvent(e);
            handle(e);
            rec->endEvent();
        };
        // host is held as a NativeHost, so the cast is needed to reach the desktop host's
        // callback. run() refuses --record with --headless, so a recording has the desktop host
        // made above.
        if (auto* desktop = dynamic_cast<xh::DesktopHost*>(host.get()))
            desktop->onFinished = [rec](bool watched) { rec->videoFinished(watched); };
    }

    int code = 0;
    // Three ways to drive the game: a script, a recorded session, or plain play. The script branch
    // does not call launch() itself; the automation does it at the first command. A script and a
    // recorder cannot both be present, as run() refuses the pair.
    if (!opt.script.empty()) {
        // The script's first lines may set the seed and the profile the game starts with.
        xh::Automation automation(game);
        addGameCommands(game, automation);
        automation.launchOnFirstCommand();
        if (opt.script == "-") {
            code = automation.run(std::cin, std::cout, std::cerr);
        } else {
            // A folder opens as a stream that reads nothing; a pipe or /dev/stdin reads as usual.
            std::error_code ec;
            // If the check itself fails, the error code swallows it and the path counts as no
            // folder; the open below then decides.
            if (std::filesystem::is_directory(opt.script, ec)) {
                std::cerr << "xuanheng: the script " << opt.script << " is a folder\n";
                return 2;
            }
            std::ifstream in(opt.script);
            if (!in) {
                std::cerr << "xuanheng: cannot read script " << opt.script << "\n";
                return 2;
            }
            code = automation.run(in, std::cout, std::cerr);
        }
    } else if (recorder) {
        game.launch();
        // Steps frame by frame instead of calling runner.run(), because the recorder must be told
        // after each one. frameDone() comes before the break so that the last frame is counted
        // too. With --frames 3 the loop runs for i = 0, 1 and 2; without a limit it ends when
        // frame() returns false.
        for (long long i = 0; opt.frames < 0 || i < opt.frames; ++i) {
            bool more = runner.frame();
            recorder->frameDone();
            if (!more) break;
        }
        // finish() is called inside this message, after the last frame. Removing or silencing the
        // message would drop the call as well.
        std::cerr << "xuanheng: recorded " << recorder->frames() << " frames in " << opt.record << ", state hash "
                  << recorder->finish() << "\n";
    } else {
        game.launch();
        runner.run(opt.frames);
    }
    if (!opt.screenshot.empty()) {
        std::string error;
        // Headless is tested first, so the runner is not asked for a picture in that mode, and the
        // message below picks its reason by the same test.
        if (opt.headless || !runner.screenshot(opt.screenshot, error)) {
            std::cerr << "xuanheng: cannot save " << opt.screenshot << ": "
                      << (opt.headless ? "no frame is drawn in headless mode" : error) << "\n";
            // A failed script keeps its own code: 3 stays 3, while 0 becomes 1 for the missing
            // picture.
            return code ? code : 1;
        }
    }
    // A stop by signal is reported but does not change the exit code.
    if (int sig = xh::Runner::terminationSignal()) std::cerr << "xuanheng: stopped by " << signalName(sig) << "\n";
    return code;
}

}  // namespace

// Declares the options, parses them, then takes the first mode that applies: script help,
// campaign, sim, or play. Values a range check cannot judge, such as word-or-number options and
// KEY=VALUE pairs, are bound as text and converted after parsing. Bad usage gives 2 and most other
// failures 1; sim adds 3 for a battle left unfinished.
static int run(int argc, char** argv) {
    CLI::App cli{"玄衡学院 — raise a disciple of the academy and fight", "xuanheng"};
    cli.set_version_flag("--version", std::string("xuanheng ") + XH_VERSION);
    Options opt;
    opt.startedAt = steadySeconds();
    // The defaults must be in place before parse(), which overwrites just the options that were
    // given.
    opt.data = gameFiles() + "/data";
    opt.assets = gameFiles() + "/assets";
    cli.add_flag("--headless", opt.headless, "Run without a window or sound, 1/60 s frames as fast as possible");
    cli.add_flag("--unpaced", opt.unpaced,
                 "Windowed: every frame advances 1/60 s and the next follows at once, with no wait for the "
                 "display (for tests)");
    cli.add_flag("--verbose", opt.verbose, "Also log start-up notes, such as optional scene parts left out");
    bool wantScriptHelp = false;
    cli.add_flag("--script-help", wantScriptHelp, "List the automation script's commands");
    cli.add_option("--frames", opt.frames, "Run this many frames, then exit")->check(CLI::Range(0, INT_MAX));
    cli.add_option("--screenshot", opt.screenshot, "Save the last frame as PNG when exiting (windowed)");
    auto* profile =
        cli.add_option("--profile", opt.profile, "Profile file (default: $XDG_DATA_HOME/xuanheng/profile.db)");
    auto* seed = cli.add_option("--seed", opt.seed, "Seed of the random numbers, for reproducible runs");
    cli.add_option("--data", opt.data, "Folder of the game tables")->check(CLI::ExistingDirectory);
    cli.add_option("--assets", opt.assets, "Folder of the rigs and other assets")->check(CLI::ExistingDirectory);
    cli.add_option("--script", opt.script, "Drive the game from an automation script (- for standard input)");
    cli.add_option("--record", opt.record,
                   "(windowed) Write the session's inputs to FILE as a script that --headless --script replays");
    xh::SimOptions sim;
    std::vector<std::string> simSets;
    CLI::App* simCmd = cli.add_subcommand("sim", "Play battles headless with the autopilot and report the outcomes");
    simCmd->add_option("--battle", sim.battle, "Battle index: 0-2 story, 100/101 practice")
        ->check(CLI::IsMember({0, 1, 2, 100, 101}));
    simCmd->add_option("--runs", sim.runs, "How many battles")->check(CLI::Range(1, 1000));
    simCmd->add_option("--seed", sim.seed, "Seed of the first run (each run adds 1)");
    double simMinutes = 20;
    simCmd->add_option("--minutes", simMinutes, "Give up on a practice battle after this many minutes of game time")
        ->check(kFinite)
        ->check(CLI::Range(0.1, 600.0));
    simCmd
        ->add_option("--grace", sim.graceSeconds,
                     "Seconds a story battle may run past its timer before it counts as unfinished")
        ->check(kFinite)
        ->check(CLI::Range(0.0, 36000.0));
    // The leading "!" makes the flag store false when it is present, so --no-revive switches
    // sim.revive off.
    simCmd->add_flag("!--no-revive", sim.revive, "Decline the revival offer");
    simCmd->add_option("--jobs", sim.jobs, "Battles played at once, each in a process of its own (default: every core)")
        ->check(CLI::Range(1, 1024));
    simCmd->add_flag("--json", sim.json, "One JSON object per run instead of text lines");
    simCmd->add_option("--set", simSets, "Profile key before the battle, e.g. --set value_game2=40 (repeatable)");
    std::string simPlayers;
    simCmd->add_option("--player", simPlayers,
                       "Who plays: idle, masher, casual or skilled (default), or a comma-separated list");
    simCmd->add_option("--chart", sim.chartPath, "Write the falls and damage-taken chart to FILE.svg");
    simCmd->add_flag("--auto-attack", sim.autoAttack, "Play with the auto-attack setting on");
    xh::CampaignOptions camp;
    std::string campVideos = "never", campChart;
    bool campJson = false;
    CLI::App* campCmd = cli.add_subcommand(
        "campaign", "Play the whole game from a fresh profile many times over and report the progress");
    campCmd->add_option("--runs", camp.runs, "How many runs")->check(CLI::Range(1, 10000));
    campCmd->add_option("--jobs", camp.jobs, "Runs played at once, each in a process of its own (default: every core)")
        ->check(CLI::Range(1, 1024));
    campCmd->add_option("--seed", camp.seed, "Seed of the first run (each run adds 1)");
    campCmd->add_option("--videos", campVideos, "Rewarded-video offers: never, always, or a chance P from 0 to 1");
    campCmd->add_option("--budget", camp.budgetHours, "Hours of player time a run may take")
        ->check(kFinite)
        ->check(CLI::Range(0.001, 1000.0));
    campCmd
        ->add_option("--battle-limit", camp.battleLimitMinutes,
                     "Minutes of player time after which a story battle counts as unfinished (practice: twice)")
        ->check(kFinite)
        ->check(CLI::Range(0.1, 600.0));
    campCmd->add_flag("--json", campJson, "The report as one JSON object");
    campCmd->add_option("--chart", campChart, "Write the progression chart to FILE.svg");
    campCmd->add_flag("--shared-scale", camp.sharedScale, "Draw the chart's eight value panels on one scale");
    campCmd->add_flag("--auto-attack", camp.autoAttack, "Play with the auto-attack setting on");
    std::string campPlayers;
    campCmd->add_option("--player", campPlayers,
                        "Who fights: idle, masher, casual or skilled (default), or a comma-separated list");
    campCmd->add_option("--trails", camp.trailDir, "Folder for the trails of failed runs (default: here)")
        ->check(CLI::ExistingDirectory);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here with 0; a bad option is a usage error, 2 like the others.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    // This is the main program's --seed. sim and campaign each have an option of the same name
    // that writes to their own struct.
    opt.seeded = seed->count() > 0;
    // sim and campaign keep no store open: a termination signal ends them as it always did.
    if (*simCmd || *campCmd) {
        // main() has already installed handlers that merely note a signal. The defaults are
        // restored first and the note is read second: in the other order, a signal arriving
        // between the two steps would be noted and then forgotten. One noted earlier is raised
        // again and now has its default effect, ending the process.
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) std::signal(sig, SIG_DFL);
        if (const int sig = xh::Runner::terminationSignal()) std::raise(sig);
    }
    if (wantScriptHelp) {
        try {
            return scriptHelp(opt, std::cout);
        } catch (const std::exception& e) {
            std::cerr << "xuanheng: " << e.what() << "\n";
            return 1;
        }
    }
    if (*campCmd) {
        if (campVideos == "never") {
            camp.videoChance = 0;
        } else if (campVideos == "always") {
            camp.videoChance = 1;
        } else {
            try {
                size_t used = 0;
                camp.videoChance = std::stod(campVideos, &used);
                // Refuses leftover text and numbers outside 0 to 1: "0.25" uses 4 of 4 characters
                // and passes, "0.5x" uses 3 of 4, and "1.5" is out of range. The range is written
                // as a negated "inside" test so that NaN, for which both comparisons are false, is
                // refused too. The throw joins the path of text stod cannot read, giving one
                // message for all.
                if (used != campVideos.size() || !(camp.videoChance >= 0 && camp.videoChance <= 1))
                    throw std::invalid_argument(campVideos);
            } catch (const std::exception&) {
                std::cerr << "xuanheng campaign: --videos wants never, always or a chance from 0 to 1, got "
                          << campVideos << "\n";
                return 2;
            }
        }
        if (!campPlayers.empty()) {
            std::optional<std::vector<xh::PlayerBand>> bands = xh::parseBands(campPlayers);
            if (!bands) {
                std::cerr << "xuanheng campaign: --player wants idle, masher, casual or skilled (or a list), got "
                          << campPlayers << "\n";
                return 2;
            }
            camp.players = *bands;
            // Kept beside the list so that later code can tell a choice made by the user from the
            // default.
            camp.playersNamed = true;
        }
        camp.dataDir = opt.data;
        camp.assetDir = opt.assets;
        try {
            return xh::runCampaign(camp, campJson, campChart, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "xuanheng campaign: " << e.what() << "\n";
            return 1;
        }
    }
    // play() relies on this check: where a recorder exists, there is a window and no script.
    if (!opt.record.empty() && (opt.headless || !opt.script.empty())) {
        std::cerr
            << "xuanheng: --record records a player in the window; it goes with neither --headless nor --script\n";
        return 2;
    }
    if (*simCmd) {
        for (const std::string& kv : simSets) {
            // Splits at the first "=": in value_game2=40 it sits at position 11, so the key is the
            // 11 characters before it and the value is 40. Pairs are added in the order given,
            // with no check for a repeated key.
            auto eq = kv.find('=');
            if (eq == std::string::npos) {
                std::cerr << "xuanheng sim: --set wants KEY=VALUE, got " << kv << "\n";
                return 2;
            }
            try {
                sim.profile.emplace_back(kv.substr(0, eq), std::stoi(kv.substr(eq + 1)));
            } catch (const std::exception&) {
                // Reached when the value does not begin with a number and also when it does not
                // fit an int, since stoi throws for both.
                std::cerr << "xuanheng sim: not an integer in " << kv << "\n";
                return 2;
            }
        }
        if (!simPlayers.empty()) {
            std::optional<std::vector<xh::PlayerBand>> bands = xh::parseBands(simPlayers);
            if (!bands) {
                std::cerr << "xuanheng sim: --player wants idle, masher, casual or skilled (or a list), got "
                          << simPlayers << "\n";
                return 2;
            }
            sim.players = *bands;
            sim.playersNamed = true;
        }
        // The option is in minutes and the simulator works in seconds: the default 20 becomes
        // 1200.
        sim.maxSeconds = simMinutes * 60;
        sim.dataDir = opt.data;
        sim.assetDir = opt.assets;
        try {
            auto results = xh::simulate(sim, std::cout);
            if (!sim.chartPath.empty()) {
                std::ofstream f(sim.chartPath);
                f << xh::simChart(sim, results);
                // A file that would not open shows up here too, because its stream is already in a
                // failed state. A lost chart is just a warning; the exit code below still comes
                // from the battles.
                if (!f) std::cerr << "xuanheng sim: cannot write the chart " << sim.chartPath << "\n";
            }
            int code = 0;
            // An error outranks an unfinished battle wherever it stands in the list, which is why
            // "unfinished" sets the code and goes on looking. Outcomes of unfinished then error
            // give 2; unfinished with no error gives 3.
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

    // Tests whether the option was given, not whether its text is empty: play() takes an empty
    // path to mean the default profile, so an explicit empty one has to be caught here.
    if (profile->count() > 0)
        if (const std::string problem = profileProblem(opt.profile); !problem.empty()) {
            std::cerr << "xuanheng: " << problem << "\n";
            return 1;  // as any other profile refused
        }
    // Handlers are tried from top to bottom, so the specific ones must stay above std::exception,
    // which would otherwise take their errors and lose the distinct messages. Those that do not
    // return fall out to the 1 at the end; a missing display gives 2.
    try {
        return play(opt);
    } catch (const xh::PrefsError& e) {
        std::cerr << "xuanheng: " << e.what() << "\n";
    } catch (const xh::DataError& e) {
        std::cerr << "xuanheng: broken game data: " << e.what() << "\n";
    } catch (const xh::AssetError& e) {
        std::cerr << "xuanheng: broken asset: " << e.what() << "\n";
    } catch (const xh::NoDisplayError& e) {
        std::cerr << "xuanheng: " << e.what() << ".\nRun it in a desktop session, under a virtual display "
                  << "(xvfb-run -a xuanheng ...), or without a window: xuanheng --headless --script FILE\n";
        return 2;
    } catch (const xh::RenderError& e) {
        std::cerr << "xuanheng: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "xuanheng: " << e.what() << "\n";
    }
    return 1;
}

// Anything that escapes (a failed allocation while setting up, say) still ends with a message.
int main(int argc, char** argv) {
    // Termination signals end a run after its frame with the store closed, from the very start.
    xh::Runner::stopOnTerminationSignals();
    // The inner handlers in run() cover the modes themselves. What arrives here comes from outside
    // them, such as declaring the options or finding the game's folders. The second handler is for
    // thrown objects not derived from std::exception, which carry no message to print.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "xuanheng: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "xuanheng: unexpected error\n";
    }
    return 1;
}
