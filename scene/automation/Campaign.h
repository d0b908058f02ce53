// The whole game played end to end, many times over: each run starts from a fresh profile and
// plays through the screens as a simple player would, only by the automation interface's
// click, wait, video, bot and stick (reading `state` to decide), until the last story battle
// is won or the budget of player time is spent. Invariants are checked all along; a run that
// breaks one ends as a failure and leaves its trail, a script that replays it to that point.
#pragma once
#include <array>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scene/automation/Autopilot.h"

namespace xh {

struct CampaignOptions {
    std::string dataDir;
    std::string assetDir;
    int runs = 10;
    int jobs = 0;             // runs at once; 0 = every core
    unsigned seed = 1;        // run i plays with seed + i
    double videoChance = 0;   // the chance of answering a rewarded-video offer with yes
    double budgetHours = 10;  // player time a run may take
    // A story battle still running after this much player time has locked up (a practice
    // battle, endless by design, gets twice as long).
    double battleLimitMinutes = 30;
    std::string trailDir = ".";
    // Who fights the battles (a casual player never watches the revival video); with several,
    // the same seeds are played by each in turn. Named ones are told in the report.
    std::vector<PlayerBand> players{PlayerBand::Skilled};
    bool playersNamed = false;
    PlayerBand player = PlayerBand::Skilled;  // the one playing now
    bool sharedScale = false;                 // the chart's eight value panels on one scale
    bool autoAttack = false;                  // the auto-attack setting on from the start
};

// One battle a run fought: when it ended, which, how, and the how-manieth try of it.
struct CampaignBattle {
    double seconds = 0;
    int battle = 0;
    bool won = false;
    int attempt = 1;
};

// Where a run's player time went, in seconds.
constexpr std::array<const char*, 5> kCampaignActivities{"chores", "practice", "story", "videos", "other"};

// The disciple's profile at one moment of a run.
struct CampaignSample {
    double seconds = 0;
    int coins = 0;
    long long earned = 0, spent = 0;  // coins so far
    std::array<int, 8> values{};
};

struct CampaignRun {
    int index = 0;
    unsigned seed = 0;
    std::string outcome;                           // "won" (every story battle), "budget" (time ran out), "failure"
    std::string failure;                           // the broken invariant
    std::string trail;                             // the failure's replay script (the text; the report writes the file)
    double seconds = 0;                            // player time
    std::array<double, 3> milestones{-1, -1, -1};  // first win of each story battle; -1 none
    long long coinsEarned = 0, coinsSpent = 0;
    int battles = 0, won = 0, lost = 0, chores = 0, videos = 0;
    std::vector<CampaignSample> samples;
    PlayerBand player = PlayerBand::Skilled;
    std::vector<CampaignBattle> battleLog;
    std::vector<std::pair<double, int>> skills;  // skill levels learnt in all, at each change
    std::vector<double> videoTimes;              // when each video ended
    std::array<double, kCampaignActivities.size()> activitySeconds{};
    // Coins by where they came from (story, practice, videos) and where they went (equipment,
    // chores cut short, other).
    std::map<std::string, long long> earnedBy, spentBy;
    // For each upgrade the player could not yet pay for at the shop: the wait until it could.
    std::vector<double> affordWaits;
};

// Plays run `index` in this process (one at a time: the game's battle state is process-wide).
CampaignRun playCampaignRun(const CampaignOptions& options, int index);

// Plays every run, each in a child process, and reports them with the median and range over the
// runs (as text, or as JSON); failures' trails go to files in trailDir. `chartPath` non-empty
// writes the progression chart there. Returns the exit code: 0, 1 when a run failed, 2 when the
// chart could not be written.
int runCampaign(const CampaignOptions& options, bool json, const std::string& chartPath, std::ostream& out,
                std::ostream& err);

// The progression as an SVG picture: player time across on real axes, one colour per run; a
// panel per value and the coins, skills learnt, videos watched, every battle fought (won or
// lost, with its try), the skills gate on the speed panel, the median time of each story
// battle's first win, and a bar per run of where its time went.
std::string campaignChart(const CampaignOptions& options, const std::vector<CampaignRun>& runs);

}  // namespace xh
