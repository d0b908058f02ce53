// Balance simulation: plays battles headless with the autopilot on a chosen profile and
// reports how they end, for tuning the tables.
#pragma once
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace xh {

struct SimOptions {
    std::string dataDir;
    std::string assetDir;
    int battle = 0;
    int runs = 5;
    unsigned seed = 1;
    bool revive = true;                                // watch the revival video when offered
    double maxSeconds = 1200;                          // a battle still going after this is a draw
    std::vector<std::pair<std::string, int>> profile;  // keys set before the battle
};

struct SimResult {
    std::string outcome;  // "win", "lose" or "unfinished"
    int coins = 0;
    double seconds = 0;
    int timerLeft = 0;
    int revivals = 0;
};

// Runs the battles; writes one line per run and a summary to `out`.
std::vector<SimResult> simulate(const SimOptions& options, std::ostream& out);

}  // namespace xh
