// Balance simulation: plays battles headless with the autopilot on a chosen profile and
// reports how they end, for tuning the tables and for catching battles that cannot end.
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
    double maxSeconds = 1200;                          // a practice battle still going after this is unfinished
    double graceSeconds = 300;                         // a story battle may run this long past its timer
    int jobs = 0;                                      // runs played at once (0: every core)
    bool json = false;                                 // one JSON object per run instead of text lines
    std::vector<std::pair<std::string, int>> profile;  // keys set before the battle
};

struct SimResult {
    std::string outcome;  // "win", "lose", "unfinished" or "error"
    int coins = 0;
    double seconds = 0;
    int timerLeft = 0;
    int revivals = 0;
    long long attacks = 0;
    // For an unfinished run: what kept it going (one line of text, and the same as JSON).
    std::string cause;
    std::string causeJson;
};

// The game-time limit of one run: a story battle gets its timer plus the grace period.
double simLimitSeconds(const SimOptions& options);

// Runs the battles (options.jobs at a time, each in a process of its own); writes one line per
// run and a summary to `out`. Results are the same whatever the number of jobs.
std::vector<SimResult> simulate(const SimOptions& options, std::ostream& out);

}  // namespace xh
