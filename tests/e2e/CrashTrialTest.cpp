// Crash trials: the game keeps writing the profile and reporting each write, and is killed with
// SIGKILL at a random moment; after every kill the store must open and hold every write the
// game reported. Trials run a few at a time to keep the whole test within a few seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "platform/prefs/PlayerPrefs.h"
#include "tests/e2e/Child.h"
#include "tests/e2e/Run.h"

using namespace xh::e2e;
namespace fs = std::filesystem;

namespace {

constexpr int kTrials = 64;
constexpr int kParallel = 4;
constexpr int kWrites = 3000;

struct Outcome {
    int reported = 0;  // the last total_money the game reported before it was killed
    int stored = -1;   // what the store held afterwards (-1: it would not open)
    std::string error;
};

Outcome trial(const fs::path& dir, const fs::path& base, const fs::path& script, unsigned delayUs, bool duringStartup) {
    fs::path profile = dir / "p.db";
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(profile.string() + tail);
    fs::copy_file(base, profile);
    Outcome o;
    {
        Child game({binary(), "--headless", "--profile", profile.string(), "--script", script.string()});
        if (!game.started()) return o.error = "could not start the game", o;
        // Most kills land a random moment after the first reported write, some during start-up.
        std::string line;
        auto report = [&](const std::string& l) {
            if (!l.empty() && l[0] == '{') o.reported = nlohmann::json::parse(l)["profile"]["total_money"].get<int>();
        };
        if (!duringStartup)
            while (o.reported == 0 && game.readLine(line, 60000)) report(line);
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
    auto dir = scratch("crash_trials");
    // A profile as the game leaves it after a first run, so each trial starts from a real store.
    fs::path base = dir / "base.db";
    std::ofstream(dir / "zero.txt") << "set total_money 0\n";
    ASSERT_EQ(
        run(binary() + " --headless --profile " + base.string() + " --script " + (dir / "zero.txt").string()).code, 0);
    {
        auto prefs = xh::PlayerPrefs::open(base.string());
        prefs->save();
    }
    // Each write is followed by a report of the profile as the game reads it back.
    fs::path script = dir / "writes.txt";
    {
        std::ofstream s(script);
        for (int i = 1; i <= kWrites; ++i) s << "set total_money " << i << "\nstate\n";
    }

    std::mt19937 rng(std::random_device{}());
    std::vector<unsigned> delays(kTrials);
    for (auto& d : delays) d = std::uniform_int_distribution<unsigned>(0, 150000)(rng);
    std::vector<Outcome> outcomes(kTrials);
    std::vector<std::thread> workers;
    for (int w = 0; w < kParallel; ++w) {
        workers.emplace_back([&, w] {
            fs::path own = dir / ("w" + std::to_string(w));
            fs::create_directories(own);
            for (int t = w; t < kTrials; t += kParallel) outcomes[t] = trial(own, base, script, delays[t], t % 8 == 0);
        });
    }
    for (auto& w : workers) w.join();

    int withWrites = 0, inFlightLanded = 0, maxReported = 0;
    for (int t = 0; t < kTrials; ++t) {
        const Outcome& o = outcomes[t];
        SCOPED_TRACE("trial " + std::to_string(t) + ", killed " + std::to_string(delays[t]) + " us after " +
                     (t % 8 == 0 ? "the start" : "the first report"));
        EXPECT_EQ(o.error, "");
        // Writes run in order, so holding the last reported one holds all before it; the write
        // in flight at the kill may or may not have landed.
        EXPECT_GE(o.stored, o.reported);
        EXPECT_LE(o.stored, o.reported + 1);
        if (o.reported > 0) ++withWrites;
        if (o.stored == o.reported + 1) ++inFlightLanded;
        maxReported = std::max(maxReported, o.reported);
    }
    std::printf("crash trials: %d killed, %d after some writes (up to %d), %d with the write in flight kept\n", kTrials,
                withWrites, maxReported, inFlightLanded);
    // Kills after the first report must land among the writes, or the trials prove little.
    EXPECT_GE(withWrites, kTrials * 7 / 8);
    RecordProperty("trials", kTrials);
    RecordProperty("trials_with_writes", withWrites);
}
