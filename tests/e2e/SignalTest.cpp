// SIGTERM and SIGINT end a run cleanly: exit 0 after the frame under way, the profile closed
// and holding what was written, in a headless run and in the window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/prefs/PlayerPrefs.h"
#include "tests/e2e/Child.h"
#include "tests/e2e/Run.h"

using namespace xh::e2e;

namespace {

// Runs a script that writes the profile, reports, then waits for a long time; sends `sig` once
// the report is out and returns the exit code. With `pidFirst` the command prints the game's
// process id before the game starts, and the signal goes there.
int signalDuringScript(const std::filesystem::path& dir, std::vector<std::string> prefix, int sig,
                       bool pidFirst = false) {
    std::ofstream(dir / "s.txt") << "set total_money 4321\nstate\nwait 100000\n";
    std::vector<std::string> argv = std::move(prefix);
    for (const char* a : {"--profile", "", "--script", ""}) argv.emplace_back(a);
    argv[argv.size() - 3] = (dir / "p.db").string();
    argv[argv.size() - 1] = (dir / "s.txt").string();
    Child game(argv);
    EXPECT_TRUE(game.started());
    std::string line;
    pid_t target = game.pid();
    if (pidFirst && game.readLine(line, 20000)) target = std::stoi(line);
    EXPECT_TRUE(game.readLine(line, 20000)) << "no report from the game";
    EXPECT_EQ(nlohmann::json::parse(line)["profile"]["total_money"], 4321);
    kill(target, sig);
    game.restOfLines();
    return game.wait();
}

// A store closed by the game has its log folded in and removed; one left open keeps them.
void expectClosed(const std::filesystem::path& dir) {
    for (const char* tail : {"-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(dir / ("p.db" + std::string(tail))))
            << "p.db" << tail << " left: the store was not closed";
}

}  // namespace

TEST(SignalTest, TermAndIntEndAHeadlessRunWithExitZeroAndTheStoreIntact) {
    for (int sig : {SIGTERM, SIGINT}) {
        auto dir = scratch("signal_headless");
        EXPECT_EQ(signalDuringScript(dir, {binary(), "--headless"}, sig), 0) << strsignal(sig);
        expectClosed(dir);
        auto prefs = xh::PlayerPrefs::open((dir / "p.db").string());
        EXPECT_EQ(prefs->getInt("total_money"), 4321);
    }
    // Without a script the frame loop itself stops.
    auto dir = scratch("signal_frames");
    Child game({binary(), "--headless", "--profile", (dir / "p.db").string()});
    usleep(300 * 1000);
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(), 0);
    expectClosed(dir);
    EXPECT_NO_THROW(xh::PlayerPrefs::open((dir / "p.db").string()));
}

TEST(SignalTest, TermEndsAWindowedRunWithExitZero) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    auto dir = scratch("signal_window");
    // The shell under xvfb-run prints its process id and becomes the game, so the signal goes to
    // the game and the game's exit code is xvfb-run's.
    std::string cmd = "echo $$; exec " + binary() + " \"$@\"";
    int code = signalDuringScript(dir, {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "sh", "-c", cmd, "sh"},
                                  SIGTERM, true);
    EXPECT_EQ(code, 0);
    expectClosed(dir);
    EXPECT_EQ(xh::PlayerPrefs::open((dir / "p.db").string())->getInt("total_money"), 4321);
}

namespace {

// The processes whose parent is `parent`, found in /proc.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> kids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the command may hold spaces, so read after its last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) kids.push_back(std::stoi(name));
    }
    return kids;
}

// Running, as opposed to gone or a zombie nobody has reaped yet.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    rest >> state;
    return state != 'Z' && state != 'X';
}

}  // namespace

// The workers of a long simulation end with their parent: on SIGTERM the parent ends and reaps
// them and says so; killed outright, it takes them along all the same.
TEST(SignalTest, SimulationWorkersDieWithTheirParent) {
    for (int sig : {SIGTERM, SIGKILL}) {
        Child sim({binary(), "sim", "--battle", "100", "--runs", "4", "--jobs", "2", "--minutes", "10", "--set",
                   "value_game0=1000000"});
        ASSERT_TRUE(sim.started());
        std::vector<pid_t> workers;
        for (int i = 0; i < 200 && workers.size() < 2; ++i) {
            usleep(50 * 1000);
            workers = childrenOf(sim.pid());
        }
        ASSERT_EQ(workers.size(), 2u) << "the workers never started";
        sim.signal(sig);
        EXPECT_EQ(sim.wait(), sig == SIGKILL ? -SIGKILL : 128 + sig) << strsignal(sig);
        for (pid_t w : workers) {
            bool gone = false;
            for (int i = 0; i < 40 && !gone; ++i) {
                gone = !alive(w);
                if (!gone) usleep(50 * 1000);
            }
            EXPECT_TRUE(gone) << "worker " << w << " outlived its parent after " << strsignal(sig);
            if (!gone) kill(w, SIGKILL);
        }
    }
}

// A closed terminal (SIGHUP) and SIGQUIT end a run as SIGTERM does, and so does a signal that
// comes before the first frame: the store is closed (no write-ahead log left beside it).
TEST(SignalTest, HupQuitAndAnEarlySignalEndTheRunWithTheStoreClosed) {
    namespace fs = std::filesystem;
    const auto closedCleanly = [](const fs::path& db) {
        return !fs::exists(db.string() + "-wal") && !fs::exists(db.string() + "-shm");
    };
    for (int sig : {SIGHUP, SIGQUIT}) {
        auto dir = scratch("signal_hup_quit");
        EXPECT_EQ(signalDuringScript(dir, {binary(), "--headless"}, sig), 0) << strsignal(sig);
        EXPECT_TRUE(closedCleanly(dir / "p.db")) << strsignal(sig);
        EXPECT_EQ(xh::PlayerPrefs::open((dir / "p.db").string())->getInt("total_money"), 4321);
    }
    // The script is a FIFO: the game opens its store, then waits for a writer, and the signal
    // arrives there, before any frame. The script then asks for a long run.
    auto dir = scratch("signal_early");
    const fs::path fifo = dir / "s.fifo", db = dir / "p.db";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Child game({binary(), "--headless", "--profile", db.string(), "--script", fifo.string()});
    for (int i = 0; i < 2000 && !fs::exists(db); ++i) usleep(10 * 1000);
    ASSERT_TRUE(fs::exists(db));
    usleep(100 * 1000);
    game.signal(SIGTERM);
    std::ofstream(fifo) << "set total_money 77\nwait 100000\n";
    EXPECT_EQ(game.wait(), 0);
    EXPECT_TRUE(closedCleanly(db));
    EXPECT_EQ(xh::PlayerPrefs::open(db.string())->getInt("total_money"), 77);
}
