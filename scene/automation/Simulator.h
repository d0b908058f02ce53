// Balance simulation: plays battles headless with the autopilot on a chosen profile and
// reports how they end, for tuning the tables and for catching battles that cannot end.
#pragma once
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "scene/automation/Autopilot.h"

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
    // The players, each playing the same seeds; a band named on the command line is told in
    // the report (the skilled default alone reports as it always has).
    std::vector<PlayerBand> players{PlayerBand::Skilled};
    bool playersNamed = false;
    bool autoAttack = false;  // every player with the auto-attack setting on
    std::string chartPath;    // non-empty: the falls and hurt chart is written there
};

// The battle figures of one run, read from the battle's tally.
struct SimFigures {
    double battleSeconds = 0;  // battle time played
    int kills = 0;
    long long damageDealt = 0, damageTaken = 0;
    double bossKillSeconds = -1;        // from the boss coming on to its fall; -1 not killed
    double heroDps = 0;                 // damage dealt per second of battle
    std::vector<double> lifePerSecond;  // enemy life spawned per second, by wave step
    double takenPerMinute = 0;
    std::vector<std::pair<double, std::string>> falls;  // battle time and cause of each fall
    int coinsLeft = 0;                                  // coins on the floor at the end
    std::vector<long long> takenByMinute;               // damage taken in each minute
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
    PlayerBand player = PlayerBand::Skilled;
    SimFigures figures;
};

// The game-time limit of one run: a story battle gets its timer plus the grace period.
double simLimitSeconds(const SimOptions& options);

// Runs the battles (options.jobs at a time, each in a process of its own); writes one line per
// run and a summary to `out`, for each player in turn. Results are the same whatever the
// number of jobs.
std::vector<SimResult> simulate(const SimOptions& options, std::ostream& out);

// The chart of the runs' falls (a histogram over the battle's time) and damage taken per
// minute of battle, per player band, as an SVG picture.
std::string simChart(const SimOptions& options, const std::vector<SimResult>& results);

}  // namespace xh
