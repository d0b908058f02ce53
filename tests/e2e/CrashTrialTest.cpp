// Crash trials: the game writes the profile and reports what it holds after each write or player
// action, and is killed with SIGKILL; after every kill the store must open and hold what the game
// last reported, or that plus the one write or action in flight, whole. The trials are judged
// by the reports alone, never by when the kill came. Each run prints its seed; XH_CRASH_SEED
// replays one and XH_CRASH_TRIALS sets how many trials of actions run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "platform/prefs/PlayerPrefs.h"
#include "tests/e2e/Child.h"
#include "tests/e2e/Run.h"

using namespace xh::e2e;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kParallel = 6;

unsigned envOr(const char* name, unsigned fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : fallback;
}

// The seed of this run, printed so that a failure can be replayed.
unsigned trialSeed(const char* test) {
    const unsigned seed = envOr("XH_CRASH_SEED", std::random_device{}());
    std::printf("%s: seed %u (XH_CRASH_SEED=%u replays it)\n", test, seed, seed);
    return seed;
}

void freshProfile(const fs::path& profile) {
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(profile.string() + tail);
}

// Runs `trial(t)` for t in [0, count) a few at a time.
template <class F>
void inParallel(int count, F trial) {
    std::vector<std::thread> workers;
    for (int w = 0; w < kParallel; ++w)
        workers.emplace_back([&, w] {
            for (int t = w; t < count; t += kParallel) trial(t);
        });
    for (auto& w : workers) w.join();
}

struct Outcome {
    int reported = 0;  // the last total_money the game reported before it was killed
    int stored = -1;   // what the store held afterwards (-1: it would not open)
    std::string error;
};

Outcome moneyTrial(const fs::path& dir, const fs::path& base, const fs::path& script, int afterReports,
                   unsigned delayUs) {
    fs::path profile = dir / "p.db";
    freshProfile(profile);
    fs::copy_file(base, profile);
    Outcome o;
    {
        Child game({binary(), "--headless", "--profile", profile.string(), "--script", script.string()});
        if (!game.started()) return o.error = "could not start the game", o;
        std::string line;
        int reports = 0;
        auto report = [&](const std::string& l) {
            if (!l.empty() && l[0] == '{') {
                o.reported = json::parse(l)["profile"]["total_money"].get<int>();
                ++reports;
            }
        };
        // Some kills come during start-up (afterReports 0), the others among the writes.
        while (reports < afterReports && game.readLine(line, 60000)) report(line);
        std::thread killer([&] {
            usleep(delayUs);
            game.signal(SIGKILL);
        });
        for (auto& l : game.restOfLines()) report(l);
        killer.join();
        int code = game.wait();
        if (code != -SIGKILL) o.error = "the game ended before the kill (" + std::to_string(code) + ")";
    }
    try {
        o.stored = xh::PlayerPrefs::open(profile.string())->getInt("total_money", -2);
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    return o;
}

}  // namespace

TEST(CrashTrialTest, EveryReportedWriteSurvivesAKillAtARandomMoment) {
    constexpr int kTrials = 64, kWrites = 3000;
    auto dir = scratch("crash_trials");
    // A profile as the game leaves it after a first run, so each trial starts from a real store.
    fs::path base = dir / "base.db";
    std::ofstream(dir / "zero.txt") << "set total_money 0\n";
    ASSERT_EQ(
        run(binary() + " --headless --profile " + base.string() + " --script " + (dir / "zero.txt").string()).code, 0);
    // Each write is followed by a report of the profile as the game reads it back.
    fs::path script = dir / "writes.txt";
    {
        std::ofstream s(script);
        for (int i = 1; i <= kWrites; ++i) s << "set total_money " << i << "\nstate\n";
    }

    std::mt19937 rng(trialSeed("crash trials of single writes"));
    std::vector<int> after(kTrials);
    std::vector<unsigned> delays(kTrials);
    for (int t = 0; t < kTrials; ++t) {
        after[t] = t % 8 == 0 ? 0 : std::uniform_int_distribution<int>(1, 300)(rng);
        delays[t] = std::uniform_int_distribution<unsigned>(0, 20000)(rng);
    }
    std::vector<Outcome> outcomes(kTrials);
    inParallel(kTrials, [&](int t) {
        fs::path own = dir / ("t" + std::to_string(t));
        fs::create_directories(own);
        outcomes[t] = moneyTrial(own, base, script, after[t], delays[t]);
    });

    int inFlightLanded = 0, maxReported = 0;
    for (int t = 0; t < kTrials; ++t) {
        const Outcome& o = outcomes[t];
        SCOPED_TRACE("trial " + std::to_string(t) + ", killed " + std::to_string(delays[t]) + " us after report " +
                     std::to_string(after[t]));
        EXPECT_EQ(o.error, "");
        // Writes run in order, so holding the last reported one holds all before it; the write
        // in flight at the kill may or may not have landed.
        EXPECT_GE(o.stored, o.reported);
        EXPECT_LE(o.stored, o.reported + 1);
        if (o.stored == o.reported + 1) ++inFlightLanded;
        maxReported = std::max(maxReported, o.reported);
    }
    std::printf("crash trials: %d killed, after up to %d reported writes, %d with the write in flight kept\n", kTrials,
                maxReported, inFlightLanded);
}

namespace {

// A returning player who can win a story battle with the autopilot: coins to spend, and life
// and attack enough to outlast the timer.
const char* const kPlayer =
    "date 2027-01-02\nseed 11\nset has_agree 1\nset first_help 1\nset first_game 1\nset value_game0 1000000\n"
    "set value_game2 1000000\nset total_money 20000\nclick UI_Cover.btnStart\nwait 1.5\nstate\n";

// Buying, a video's reward, finishing chores and winning a battle, twice over; every action is
// followed by `state`.
std::string actionScript() {
    std::ostringstream s;
    s << kPlayer;
    for (int round = 0; round < 2; ++round) {
        s << "call UI_Main.btnMain 2\n";
        for (int piece = 0; piece < 4; ++piece) {
            s << "call UI_Equip.btnEquip " << piece << "\n";
            for (int i = 0; i < 3; ++i) s << "call UI_Equip.btnUp 0\nstate\n";
        }
        s << "call UI_Equip.btnUp 1\ncall UI_Video.btnVideo 1\nvideo success\nwait 0.5\nstate\n";
        s << "call UI_Equip.btnClose\ncall UI_Main.btnMain 0\n";
        for (int chore = 0; chore < 3; ++chore)
            s << "call BtnValueUp[" << chore << "].btnPress\ncall UI_ValueUp.btnMake 0\nstate\n"
              << "call UI_ValueUp.btnEnd 0\nstate\n";
        s << "call UI_ValueUp.btnClose\nbattle 0\nbot on\nwait 600\nstate\n";
        for (int i = 0; i < 20; ++i) s << "wait 1\nstate\n";  // the win lands in one of these
        s << "bot off\ncall UI_End.btnOK\nwait 2\nstate\n";
    }
    return s.str();
}

// What the actions change: the coins, the values, the chores' levels and the battles won.
json actionKeys(const json& profile) {
    return {profile["total_money"], profile["value_game"], profile["value_up_level"], profile["gk_complete"]};
}

// The same keys as the store holds them; a key absent reads as in `first`, the report made
// before any action.
json storedKeys(const fs::path& profile, const json& first) {
    auto prefs = xh::PlayerPrefs::open(profile.string());
    json out = first;
    out[0] = prefs->getInt("total_money", first[0].get<int>());
    const char* families[] = {"value_game", "value_up_level", "gk_complete"};
    for (int f = 0; f < 3; ++f)
        for (size_t i = 0; i < out[f + 1].size(); ++i)
            out[f + 1][i] = prefs->getInt(families[f] + std::to_string(i), first[f + 1][i].get<int>());
    return out;
}

std::vector<json> reportsIn(const std::vector<std::string>& lines) {
    std::vector<json> out;
    for (const auto& l : lines)
        if (!l.empty() && l[0] == '{') out.push_back(actionKeys(json::parse(l)["profile"]));
    return out;
}

enum class Verdict { Kept, InFlightLanded, Lost, Torn, Error };

// Judges the store after a kill that followed `reported` reports of `reference`, the reports
// of a run that was not killed.
Verdict judge(const json& stored, const std::vector<json>& reference, size_t reported) {
    if (reported == 0) return Verdict::Error;
    if (stored == reference[reported - 1]) return Verdict::Kept;
    if (reported < reference.size() && stored == reference[reported]) return Verdict::InFlightLanded;
    for (size_t i = 0; i + 1 < reported; ++i)
        if (stored == reference[i]) return Verdict::Lost;
    return Verdict::Torn;
}

const char* inWords(Verdict v) {
    switch (v) {
        case Verdict::Kept:
            return "kept";
        case Verdict::InFlightLanded:
            return "the action in flight kept";
        case Verdict::Lost:
            return "a reported action lost";
        case Verdict::Torn:
            return "an action torn";
        default:
            return "no judgement";
    }
}

}  // namespace

TEST(CrashTrialTest, EveryReportedActionSurvivesAKillWholeAndNoneIsTorn) {
    const int trials = static_cast<int>(envOr("XH_CRASH_TRIALS", 36));
    // A sanitized game plays the trials' battles too slowly for their reading of the reports.
    if (trials == 0) GTEST_SKIP() << "XH_CRASH_TRIALS is 0 (a sanitized build): the trials run in the other builds";
    auto dir = scratch("crash_actions");
    const fs::path script = dir / "actions.txt", held = dir / "held.txt";
    std::ofstream(script) << actionScript();
    // The trials' game waits at the end, so that every kill finds it running.
    std::ofstream(held) << actionScript() << "wait 100000\n";
    std::vector<json> reference;
    {
        Child game({binary(), "--headless", "--profile", (dir / "ref.db").string(), "--script", script.string()});
        reference = reportsIn(game.restOfLines(120000));
        ASSERT_EQ(game.wait(), 0);
    }
    ASSERT_EQ(reference.size(), 2u * (12 + 1 + 6 + 1 + 20 + 1) + 1);
    // The script does what it says: coins spent, values and levels raised, both wins paid.
    EXPECT_NE(reference.back()[0], reference.front()[0]);
    EXPECT_EQ(reference.back()[3][0], 1);

    std::mt19937 rng(trialSeed("crash trials of player actions"));
    struct Trial {
        int after;  // reports read before the kill is sent
        unsigned delayUs;
        size_t reported = 0;
        Verdict verdict = Verdict::Error;
        std::string error;
    };
    std::vector<Trial> plan(static_cast<size_t>(trials));
    for (Trial& t : plan) {
        t.after = std::uniform_int_distribution<int>(1, static_cast<int>(reference.size()) - 1)(rng);
        t.delayUs = std::uniform_int_distribution<unsigned>(0, 30000)(rng);
    }
    inParallel(trials, [&](int i) {
        Trial& t = plan[static_cast<size_t>(i)];
        const fs::path profile = dir / ("t" + std::to_string(i % kParallel) + ".db");
        freshProfile(profile);
        std::vector<std::string> lines;
        {
            Child game({binary(), "--headless", "--profile", profile.string(), "--script", held.string()});
            std::string line;
            for (int reports = 0; reports < t.after && game.readLine(line, 60000); lines.push_back(line))
                reports += !line.empty() && line[0] == '{';
            std::thread killer([&] {
                usleep(t.delayUs);
                game.signal(SIGKILL);
            });
            for (auto& l : game.restOfLines()) lines.push_back(l);
            killer.join();
            if (const int code = game.wait(); code != -SIGKILL)
                t.error = "the game ended before the kill (" + std::to_string(code) + ")";
        }
        const std::vector<json> reports = reportsIn(lines);
        t.reported = reports.size();
        if (!std::equal(reports.begin(), reports.end(), reference.begin()))
            t.error = "the run reported other values than the reference run";
        try {
            t.verdict = judge(storedKeys(profile, reference.front()), reference, t.reported);
        } catch (const std::exception& e) {
            t.error = e.what();
        }
    });

    std::map<Verdict, int> counts;
    for (size_t i = 0; i < plan.size(); ++i) {
        const Trial& t = plan[i];
        ++counts[t.verdict];
        SCOPED_TRACE("trial " + std::to_string(i) + ": killed " + std::to_string(t.delayUs) + " us after report " +
                     std::to_string(t.after) + ", " + std::to_string(t.reported) + " reported");
        EXPECT_EQ(t.error, "");
        EXPECT_TRUE(t.verdict == Verdict::Kept || t.verdict == Verdict::InFlightLanded) << inWords(t.verdict);
    }
    std::printf(
        "crash trials of player actions: %d killed; %d kept the last report, %d the action in flight too, "
        "%d lost a reported action, %d tore one\n",
        trials, counts[Verdict::Kept], counts[Verdict::InFlightLanded], counts[Verdict::Lost], counts[Verdict::Torn]);
}

// The game killed at each write and each sync of one purchase in turn (by strace, at the entry of
// that call): the store holds the purchase whole or not at all.
TEST(CrashTrialTest, AKillAtEveryWriteOfOnePurchaseLeavesItWholeOrUndone) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    auto dir = scratch("crash_purchase");
    const fs::path script = dir / "buy.txt";
    std::ofstream(script) << kPlayer << "call UI_Main.btnMain 2\ncall UI_Equip.btnEquip 1\nstate\n"
                          << "call UI_Equip.btnUp 0\nstate\n";
    const fs::path profile = dir / "p.db";
    // Which calls of each kind the purchase makes: those between the two reports.
    freshProfile(profile);
    const fs::path trace = dir / "trace.txt";
    const std::string game =
        binary() + " --headless --profile " + profile.string() + " --script " + script.string() + " 2>/dev/null";
    // LeakSanitizer cannot run under ptrace (an AddressSanitizer build): it is left out of the traced runs.
    const std::string traced = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace";
    const Result ref = run(traced + " -qq -e trace=pwrite64,fdatasync,fsync,write -o " + trace.string() + " " + game);
    ASSERT_EQ(ref.code, 0) << ref.out;
    std::istringstream outLines(ref.out);
    std::vector<std::string> refLines;
    for (std::string l; std::getline(outLines, l);) refLines.push_back(l);
    const std::vector<json> reference = reportsIn(refLines);
    ASSERT_EQ(reference.size(), 3u);
    ASSERT_NE(reference[1], reference[2]);
    std::map<std::string, std::pair<int, int>> range;  // call -> first and last number in the purchase
    {
        std::ifstream in(trace);
        std::map<std::string, int> seen;
        int reports = 0;
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("write(1, \"{", 0) == 0) ++reports;
            for (const char* call : {"pwrite64", "fdatasync", "fsync"}) {
                if (l.rfind(std::string(call) + "(", 0) != 0) continue;
                const int n = ++seen[call];
                if (reports != 2) continue;
                auto [at, fresh] = range.try_emplace(call, n, n);
                at->second.second = n;
            }
        }
    }
    ASSERT_TRUE(range.count("pwrite64")) << "the purchase wrote nothing";
    ASSERT_TRUE(range.count("fdatasync") || range.count("fsync")) << "the purchase synced nothing";

    int kills = 0, before = 0, whole = 0;
    for (const auto& [call, span] : range) {
        for (int n = span.first; n <= span.second; ++n) {
            SCOPED_TRACE(call + " " + std::to_string(n));
            freshProfile(profile);
            const Result r = run(traced + " -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                                 ":signal=KILL:when=" + std::to_string(n) + " " + game);
            ++kills;
            std::istringstream lines(r.out);
            std::vector<std::string> got;
            for (std::string l; std::getline(lines, l);) got.push_back(l);
            EXPECT_EQ(reportsIn(got).size(), 2u) << "killed elsewhere than in the purchase";
            const json stored = storedKeys(profile, reference[0]);
            before += stored == reference[1];
            whole += stored == reference[2];
            EXPECT_TRUE(stored == reference[1] || stored == reference[2]) << stored.dump();
        }
    }
    std::printf("one purchase killed at each of its %d writes and syncs: %d left it undone, %d whole, %d torn\n", kills,
                before, whole, kills - before - whole);
}
