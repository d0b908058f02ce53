// The automation interface through the real binary: the first run's agreement, kept in the
// profile for the next run; bad lines stop the script.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Scripts/core/SkillKinds.h"
#include "tests/e2e/Run.h"

using namespace xh::e2e;

namespace {

std::vector<nlohmann::json> states(const std::string& out) {
    std::vector<nlohmann::json> v;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') v.push_back(nlohmann::json::parse(line));
    return v;
}

Result script(const std::filesystem::path& dir, const std::string& text, const std::string& extra = "") {
    std::ofstream(dir / "s.txt") << text;
    return run(binary() + " --headless --profile " + (dir / "p.db").string() + " --script " + (dir / "s.txt").string() +
               extra);
}

}  // namespace

TEST(ScriptTest, AgreementOnTheFirstRunIsRememberedByTheNext) {
    auto dir = scratch("agree");
    Result first = script(dir, "state\ncall Logo.btnPress 1\nwait 0.5\nstate\n");
    ASSERT_EQ(first.code, 0) << first.out;
    auto s = states(first.out);
    ASSERT_EQ(s.size(), 2u) << first.out;
    EXPECT_EQ(s[0]["screens"], nlohmann::json::array({"ui_cover", "ui_logo"}));
    EXPECT_EQ(s[0]["host_calls"], nlohmann::json::array());
    EXPECT_EQ(s[1]["host_calls"], nlohmann::json::array({"initGameSDK"}));
    EXPECT_NEAR(s[1]["time"].get<double>(), 0.5, 1e-6);

    Result second = script(dir, "state\n");
    ASSERT_EQ(second.code, 0);
    auto t = states(second.out);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]["profile"]["has_agree"], 1);
    EXPECT_EQ(t[0]["screens"], nlohmann::json::array({"ui_cover"}));
    EXPECT_EQ(t[0]["host_calls"], nlohmann::json::array({"initGameSDK"}));
}

TEST(ScriptTest, BadLinesStopWithTheirNumberAndCodeTwo) {
    struct Case {
        std::string line;
        std::string message;
    };
    const std::string pastLastSkill = "skill_level" + std::to_string(xh::kSkillCount);
    const Case cases[] = {
        {"jump 3", "line 2: unknown command"},
        {"wait soon", "line 2: wait: bad number"},
        {"call Nobody.btnPress 1", "line 2: unknown handler"},
        {"call Logo.btnPress", "line 2: Logo.btnPress needs an integer"},
        {"set no_such_key 1", "line 2: set: unknown profile key"},
        {"set " + pastLastSkill + " 1", "line 2: set: unknown profile key '" + pastLastSkill + "'"},
        {"set skill_level8 7", "line 2: set: 7 is outside 0..4 for skill_level8"},
        {"set total_money 99999999999", "line 2: set: 99999999999 is outside -1000000000..1000000000 for total_money"},
        {"call UI_Equip.btnEquip 100", "line 2: UI_Equip.btnEquip takes 0, 1, 2, 3, not 100"},
        {"click UI_Equip.btnEquip 100", "line 2: no visible control for UI_Equip.btnEquip 100"},
        {"video success", "line 2: video: no rewarded video is waiting"},
        {"date 2026-13-01", "line 2: date: expected YYYY-MM-DD"},
        {"date 2026-02-31", "line 2: date: expected YYYY-MM-DD, got '2026-02-31'"},
        {"date 2025-02-29", "line 2: date: expected YYYY-MM-DD, got '2025-02-29'"},
        {"@12", "line 2: @12: no command after the frame stamp"},
        {"@x state", "line 2: bad frame stamp"},
        {"check 0123456789abcdef", "line 2: check: the state hash is"},
        {"pointer sideways 1 2", "line 2: pointer: expected"},
        {"pad axis 7 0.5", "line 2: pad: expected"},
        {"key down FOO", "line 2: key: no key is called 'FOO'"},
        {"key up f99", "line 2: key: no key is called 'f99'"},
    };
    for (const Case& c : cases) {
        auto dir = scratch("bad");
        Result r = script(dir, std::string("# a comment\n") + c.line + "\nstate\n", " 2>&1");
        EXPECT_EQ(r.code, 2) << c.line;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.line << " -> " << r.out;
        EXPECT_EQ(r.out.find("{"), std::string::npos) << "ran past the bad line";
    }
}

TEST(ScriptTest, ProfileKeysAndDateAreScriptable) {
    auto dir = scratch("keys");
    Result r = script(dir, "set total_money 5000\nset value_game6 41\nset skill_level2 3\ndate 2026-03-04\nstate\n");
    ASSERT_EQ(r.code, 0) << r.out;
    auto s = states(r.out);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]["profile"]["total_money"], 5000);
    EXPECT_EQ(s[0]["profile"]["value_game"][6], 41);
    EXPECT_EQ(s[0]["profile"]["skill_level"][2], 3);

    // The hub's daily reset goes by the scripted date (day number month * 30 + day): a stored
    // day other than it clears the day's sign-ins, the same day keeps them.
    for (auto [stored, cleared] : {std::pair{93, true}, {94, false}}) {
        Result d = script(scratch(cleared ? "day_other" : "day_same"),
                          "set day_time " + std::to_string(stored) +
                              "\nset has_agree 1\nset first_help 1\nset has_sign_normal 1\ndate 2026-03-04\n"
                              "click UI_Cover.btnStart\nwait 1.5\nstate\n");
        ASSERT_EQ(d.code, 0) << d.out;
        auto st = states(d.out).at(0);
        ASSERT_EQ(st["screens"], nlohmann::json::array({"ui_main"})) << d.out;
        auto p = st["profile"];
        EXPECT_EQ(p["day_time"], 94) << stored;
        EXPECT_EQ(p["has_sign_normal"], cleared ? 0 : 1) << stored;
    }
}

// Lines before the first other command set up the start: the seed and the profile the game
// starts with (a recorded session begins so); afterwards a seed is refused.
TEST(ScriptTest, SeedAndProfileLinesComeBeforeTheStart) {
    auto dir = scratch("preamble");
    Result r = script(dir, "set has_agree 1\nstate\n");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(states(r.out)[0]["screens"], nlohmann::json::array({"ui_cover"}));  // no agreement asked

    // The seed line decides, whatever --seed said; stamps count frames from the start.
    std::string battle = "seed 77\ncall Logo.btnPress 1\nset first_game 1\nbattle 100\nbot on\n@900 hash\n";
    Result a = script(scratch("seed_a"), battle, " --seed 1");
    Result b = script(scratch("seed_b"), battle, " --seed 2");
    ASSERT_EQ(a.code, 0) << a.out;
    EXPECT_NE(a.out.find("hash "), std::string::npos);
    EXPECT_EQ(a.out, b.out);

    Result late = script(scratch("seed_late"), "wait 1\nseed 5\n", " 2>&1");
    EXPECT_EQ(late.code, 2);
    EXPECT_NE(late.out.find("line 2: seed: only before the game starts"), std::string::npos) << late.out;
}

TEST(ScriptTest, BrokenStoreIsRefusedAndLeftAlone) {
    auto dir = scratch("corrupt");
    std::string junk = "this is not a preference store\n";
    std::ofstream(dir / "p.db") << junk;
    Result r = run(binary() + " --headless --frames 1 --profile " + (dir / "p.db").string() + " 2>&1");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find((dir / "p.db").string()), std::string::npos) << r.out;
    std::ifstream in(dir / "p.db");
    std::string now((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(now, junk);
}

TEST(ScriptTest, BrokenRigStopsStartUpNamingTheFile) {
    namespace fs = std::filesystem;
    auto dir = scratch("rig");
    fs::copy(std::string(XH_TEST_DIR) + "/../assets", dir / "assets", fs::copy_options::recursive);
    std::ofstream(dir / "assets/rigs/hero.json") << "{\"bones\": [";
    Result r = run(binary() + " --headless --frames 1 --profile " + (dir / "p.db").string() + " --assets " +
                   (dir / "assets").string() + " 2>&1");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("hero.json"), std::string::npos) << r.out;
}

// A rig the game plays a clip on must have it: without the spawn effect's clip no enemy would
// ever appear, so start-up stops naming the rig and the clip.
TEST(ScriptTest, RigWithoutAClipTheGamePlaysStopsStartUp) {
    namespace fs = std::filesystem;
    auto dir = scratch("rigclip");
    fs::copy(std::string(XH_TEST_DIR) + "/../assets", dir / "assets", fs::copy_options::recursive);
    std::ifstream in(dir / "assets/rigs/efx_born.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.find("\"efx_born\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, "\"efx_bron\"");
    std::ofstream(dir / "assets/rigs/efx_born.json") << text;
    Result r = run(binary() + " --headless --frames 1 --profile " + (dir / "p.db").string() + " --assets " +
                   (dir / "assets").string() + " 2>&1");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("efx_born.json: the game plays clip \"efx_born\" on this rig, which has only efx_bron"),
              std::string::npos)
        << r.out;
}

// The committed script of a new player's first loop, through the real binary.
TEST(ScriptTest, FirstLoopOfANewPlayer) {
    auto dir = scratch("loop");
    Result r = run(binary() + " --headless --seed 3 --profile " + (dir / "p.db").string() + " --script " +
                   std::string(XH_TEST_DIR) + "/e2e/scripts/first_loop.txt 2>&1");
    ASSERT_EQ(r.code, 0) << r.out;
    auto s = states(r.out);
    ASSERT_EQ(s.size(), 2u) << r.out;
    // The battle ended and its result is showing.
    EXPECT_NE(std::find(s[0]["screens"].begin(), s[0]["screens"].end(), "ui_end"), s[0]["screens"].end());
    int coins = s[0]["battle"]["game_get_money"];
    EXPECT_GT(coins, 0);
    // Confirmed: back on the hub with the hall open and the coins credited.
    EXPECT_EQ(s[1]["screens"], nlohmann::json::array({"ui_main", "ui_dadian"}));
    EXPECT_EQ(s[1]["profile"]["total_money"], 200 + coins);
    EXPECT_EQ(s[1]["profile"]["game_gk_open"], 1);
    EXPECT_EQ(s[1]["profile"]["gk_complete"][0], 1);
}

// Key names are the Controls table's in any case: "Esc" pauses a battle just as "escape" does.
TEST(ScriptTest, KeyNamesIgnoreCase) {
    auto screensAfter = [](const std::string& keys) {
        auto dir = scratch("keys");
        Result r = script(dir, "set has_agree 1\nset first_game 1\nbattle 0\nwait 0.5\n" + keys + "wait 0.2\nstate\n");
        EXPECT_EQ(r.code, 0) << r.out;
        auto s = states(r.out);
        return s.empty() ? nlohmann::json() : s.back()["screens"];
    };
    const nlohmann::json paused = screensAfter("key down escape\nkey up escape\n");
    EXPECT_NE(paused, screensAfter(""));
    EXPECT_EQ(screensAfter("key down Esc\nkey up ESC\n"), paused);
}

// A bad command line is a usage error like any other: code 2, with CLI11's message; asking for
// help or the version is not.
TEST(ScriptTest, BadOptionsExitTwo) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--bogus", "--bogus"},          {"--frames -1", "not in range 0 to 2147483647"},
        {"sim --battle 3", "--battle"},  {"sim --runs 0", "--runs"},
        {"campaign --runs 0", "--runs"}, {"campaign --trails /nonexistent/xh", "--trails"},
    };
    for (const Case& c : cases) {
        Result r = run(binary() + " " + c.args + " 2>&1");
        EXPECT_EQ(r.code, 2) << c.args << " -> " << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << " -> " << r.out;
    }
    EXPECT_EQ(run(binary() + " --help >/dev/null").code, 0);
    EXPECT_EQ(run(binary() + " --version >/dev/null").code, 0);
}

// A normal start says nothing on standard error; the start-up's notes wait for --verbose.
TEST(ScriptTest, ANormalStartIsQuietAndVerboseTellsTheNotes) {
    auto dir = scratch("quiet");
    const std::string err = (dir / "err.txt").string();
    auto errors = [&] {
        std::ifstream in(err);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Result quiet = script(dir, "call Logo.btnPress 1\nwait 1\nstate\n", " 2>" + err);
    ASSERT_EQ(quiet.code, 0) << errors();
    EXPECT_EQ(errors(), "");
    Result verbose = script(dir, "wait 1\n", " --verbose 2>" + err);
    ASSERT_EQ(verbose.code, 0) << errors();
    EXPECT_NE(errors().find("wiring: "), std::string::npos) << errors();
}

// Asked for a window where there is no display, the game does not play on unseen: it says so
// and how to run it, with code 2.
TEST(ScriptTest, AWindowWithoutADisplayIsRefusedNamingTheWaysOut) {
    auto dir = scratch("nodisplay");
    Result r = run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + binary() + " --profile " +
                   (dir / "p.db").string() + " --frames 600 2>&1");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("no display"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("xvfb-run"), std::string::npos) << r.out;
}

// What the command line cannot use is refused with a message, never run silently, hung on or
// passed as a number.
TEST(CommandLineTest, UnusableFilesAndNumbersAreRefusedWithAMessage) {
    auto dir = scratch("cli");
    std::filesystem::create_directory(dir / "folder");
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir / "folder").string();
    struct Case {
        std::string args;
        int code;
        const char* message;
    } cases[] = {
        // An empty --profile would have meant the player's own profile.
        {"--headless --frames 1 --profile ''", 1, "--profile needs a file name, not an empty one"},
        {"--headless --frames 1 --profile " + folder, 1, "is a folder, not a profile file"},
        {"--headless --frames 1 --profile " + fifo, 1, "is a FIFO, not a profile file"},
        {"--headless --frames 1 --profile /dev/zero", 1, "is a device, not a profile file"},
        {"--headless --profile :memory: --script " + folder, 2, "is a folder"},
        {"--headless --profile :memory: --script /dev/zero", 2, "line 1: longer than"},
        {"sim --grace nan", 2, "--grace: not a finite number: nan"},
        {"sim --minutes inf", 2, "--minutes: not a finite number: inf"},
        {"campaign --budget nan", 2, "--budget: not a finite number: nan"},
        {"campaign --battle-limit -nan", 2, "--battle-limit: not a finite number: -nan"},
        // Played, reported, and then the chart that cannot be written is an error.
        {"campaign --runs 1 --jobs 1 --budget 0.001 --chart " + folder + "/no/c.svg", 2, "cannot write the chart"},
    };
    for (const Case& c : cases) {
        // The timeout turns a hang into a failure instead of a stuck suite (a kill: a termination
        // signal waits for a blocked open to return).
        Result r = run("timeout -s KILL 60 " + binary() + " " + c.args + " 2>&1 </dev/null");
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    // A pipe is still a script.
    Result piped = run("printf 'state\\n' | " + binary() + " --headless --profile :memory: --script /dev/stdin");
    EXPECT_EQ(piped.code, 0);
    EXPECT_NE(piped.out.find("\"screens\""), std::string::npos) << piped.out;
}
