// The campaign's runs in child processes, their report (text or JSON) and the progression chart.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "scene/automation/Campaign.h"
#include "scene/automation/ChartAxis.h"
#include "scene/automation/Jobs.h"

namespace xh {

namespace {

using json = nlohmann::ordered_json;

// Packs a run for two readers: the job in campaignFor dumps it as the text that fromJson turns
// back into a CampaignRun, and the JSON report prints it with the trail swapped for a file path. A
// field added to CampaignRun has to be added here and in fromJson, or it is lost between the run
// and its report.
json toJson(const CampaignRun& r) {
    json samples = json::array();
    for (const CampaignSample& s : r.samples) {
        // A sample is a bare array to keep long runs compact: seconds, coins, the eight values,
        // earned, spent, twelve entries in all. fromJson reads them by position (values from 2,
        // earned at 10, spent at 11), so the order here must not change alone.
        json row = json::array({s.seconds, s.coins});
        for (int v : s.values) row.push_back(v);
        row.push_back(s.earned);
        row.push_back(s.spent);
        samples.push_back(row);
    }
    json milestones = json::array();
    // A battle not yet won is held as -1 and written as null, so that readers of the JSON do not
    // take it for a time.
    for (double m : r.milestones) milestones.push_back(m < 0 ? json(nullptr) : json(m));
    json battleLog = json::array();
    for (const CampaignBattle& b : r.battleLog)
        battleLog.push_back({{"seconds", b.seconds}, {"battle", b.battle}, {"won", b.won}, {"attempt", b.attempt}});
    json activity = json::object();
    // Keyed by activity name rather than position; fromJson looks the seconds up by the same names
    // from kCampaignActivities.
    for (size_t i = 0; i < kCampaignActivities.size(); ++i) activity[kCampaignActivities[i]] = r.activitySeconds[i];
    // Runs are counted from 1 in every report, as the text table and the simulator do.
    return {{"run", r.index + 1},
            {"seed", r.seed},
            {"outcome", r.outcome},
            {"failure", r.failure},
            {"seconds", r.seconds},
            {"first_win_seconds", milestones},
            {"coins_earned", r.coinsEarned},
            {"coins_spent", r.coinsSpent},
            {"battles", r.battles},
            {"won", r.won},
            {"lost", r.lost},
            {"chores", r.chores},
            {"videos", r.videos},
            {"trail", r.trail},
            {"samples", samples},
            {"player", bandName(r.player)},
            {"battle_log", battleLog},
            {"skills", r.skills},
            {"video_times", r.videoTimes},
            {"activity_seconds", activity},
            {"coins_earned_by", r.earnedBy},
            {"coins_spent_by", r.spentBy},
            {"afford_waits", r.affordWaits}};
}

// The inverse of toJson, reading the keys it writes. A value of the wrong type makes the JSON
// library throw, which campaignFor catches and turns into a failed run.
CampaignRun fromJson(const json& j) {
    CampaignRun r;
    // Undoes the count from 1 in toJson: "run": 3 is index 2 again.
    r.index = int(j["run"]) - 1;
    r.seed = j["seed"];
    r.outcome = j["outcome"];
    r.failure = j["failure"];
    r.seconds = j["seconds"];
    // Null goes back to -1, the mark that summaryRows, clock and the chart's median lines test for
    // by sign.
    for (size_t i = 0; i < 3; ++i)
        r.milestones[i] = j["first_win_seconds"][i].is_null() ? -1.0 : double(j["first_win_seconds"][i]);
    r.coinsEarned = j["coins_earned"];
    r.coinsSpent = j["coins_spent"];
    r.battles = j["battles"];
    r.won = j["won"];
    r.lost = j["lost"];
    r.chores = j["chores"];
    r.videos = j["videos"];
    r.trail = j["trail"];
    // The band travels as its name; a name that parseBand does not know falls back to Skilled
    // instead of failing the run.
    r.player = parseBand(j["player"].get<std::string>()).value_or(PlayerBand::Skilled);
    for (const auto& b : j["battle_log"]) r.battleLog.push_back({b["seconds"], b["battle"], b["won"], b["attempt"]});
    r.skills = j["skills"].get<std::vector<std::pair<double, int>>>();
    r.videoTimes = j["video_times"].get<std::vector<double>>();
    for (size_t i = 0; i < kCampaignActivities.size(); ++i)
        r.activitySeconds[i] = j["activity_seconds"][kCampaignActivities[i]];
    r.earnedBy = j["coins_earned_by"].get<std::map<std::string, long long>>();
    r.spentBy = j["coins_spent_by"].get<std::map<std::string, long long>>();
    r.affordWaits = j["afford_waits"].get<std::vector<double>>();
    // Positions mirror the row built in toJson: the value i sits at i + 2, so the last of the
    // eight is at 9 and the two coin totals follow at 10 and 11.
    for (const auto& row : j["samples"]) {
        CampaignSample s;
        s.seconds = row[0];
        s.coins = row[1];
        for (size_t i = 0; i < 8; ++i) s.values[i] = row[i + 2];
        s.earned = row[10];
        s.spent = row[11];
        r.samples.push_back(s);
    }
    return r;
}

// Formats seconds as h:mm:ss and a negative time, the mark for "none", as a dash. Rounding comes
// before the split, so the parts carry properly: 59.6 gives 0:01:00, and 3725 gives 1:02:05.
std::string clock(double seconds) {
    if (seconds < 0) return "-";
    long long s = std::llround(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// The median and range of a list. With count 0 the other three stay 0 and mean nothing, so callers
// look at count first.
struct Spread {
    int count = 0;
    double median = 0, min = 0, max = 0;
};

// Takes its list by value because it sorts it; the caller's order is left alone.
Spread spread(std::vector<double> v) {
    Spread s;
    s.count = static_cast<int>(v.size());
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // An even count averages the two middle values: for 1, 3, 10, 20 that is (3 + 10) / 2 = 6.5.
    // An odd count takes the middle one.
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

std::string videoLabel(double chance) {
    if (chance <= 0) return "never";
    if (chance >= 1) return "always";
    char buf[32];
    std::snprintf(buf, sizeof buf, "with chance %g", chance);
    return buf;
}

// One line of the summary over the runs, used by both the text and the JSON report. `time` picks
// h:mm:ss over a plain number in fmt.
struct Row {
    std::string name;
    bool time;
    std::function<double(const CampaignRun&)> get;  // below 0: the run has none
};

// The single list of summarised figures. The name is also the key in the JSON summary, so renaming
// a row changes that output, and two rows with one name would overwrite each other there.
std::vector<Row> summaryRows() {
    std::vector<Row> rows;
    for (size_t b = 0; b < 3; ++b)
        rows.push_back({"battle " + std::to_string(b) + " first won at", true,
                        [b](const CampaignRun& r) { return r.milestones[b]; }});
    rows.push_back({"player time", true, [](const CampaignRun& r) { return r.seconds; }});
    rows.push_back({"coins earned", false, [](const CampaignRun& r) { return double(r.coinsEarned); }});
    rows.push_back({"coins spent", false, [](const CampaignRun& r) { return double(r.coinsSpent); }});
    rows.push_back({"battles played", false, [](const CampaignRun& r) { return double(r.battles); }});
    rows.push_back({"battles won", false, [](const CampaignRun& r) { return double(r.won); }});
    rows.push_back({"battles lost", false, [](const CampaignRun& r) { return double(r.lost); }});
    rows.push_back({"chores done", false, [](const CampaignRun& r) { return double(r.chores); }});
    rows.push_back({"videos watched", false, [](const CampaignRun& r) { return double(r.videos); }});
    return rows;
}

// Times go through clock; other figures are rounded to one decimal, and %g drops a trailing zero,
// so a median of 12.5 stays 12.5 and 12.0 prints as 12.
std::string fmt(double v, bool time) {
    if (time) return clock(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 10) / 10);
    return buf;
}

}  // namespace

namespace {

// The median of the values, or -1 for none.
double medianOr(std::vector<double> v) {
    return v.empty() ? -1 : spread(std::move(v)).median;
}

// Where each run's time and coins went, as text lines after the report.
void economyText(const std::vector<CampaignRun>& runs, std::ostream& out) {
    // Written after the summary, one line per run. Activities appear in the order of
    // kCampaignActivities, while the coin sources and sinks come out alphabetically because they
    // are kept in a std::map.
    out << "time by activity and economy, per run (coins earned by source, spent by sink; the wait for an "
           "upgrade the coins did not reach at the shop, median)\n";
    char line[512];
    for (const CampaignRun& r : runs) {
        std::string time, earned, spent;
        for (size_t i = 0; i < kCampaignActivities.size(); ++i)
            time += std::string(i ? ", " : "") + kCampaignActivities[i] + " " + clock(r.activitySeconds[i]);
        for (const auto& [k, v] : r.earnedBy) earned += (earned.empty() ? "" : ", ") + k + " " + std::to_string(v);
        for (const auto& [k, v] : r.spentBy) spent += (spent.empty() ? "" : ", ") + k + " " + std::to_string(v);
        // The median of this run's own waits; -1, for a run that never had to wait for an upgrade
        // or never reached the price, prints as a dash.
        const double wait = medianOr(r.affordWaits);
        std::snprintf(line, sizeof line, "  run %d: %s; earned %s; spent %s; upgrade afforded after %s (%zu waits)\n",
                      r.index + 1, time.c_str(), earned.empty() ? "nothing" : earned.c_str(),
                      spent.empty() ? "nothing" : spent.c_str(), wait < 0 ? "-" : clock(wait).c_str(),
                      r.affordWaits.size());
        out << line;
    }
}

// Medians over the runs for the JSON report: coins by source and sink, waits for upgrades, time by
// activity.
json economyJson(const std::vector<CampaignRun>& runs) {
    std::map<std::string, std::vector<double>> earned, spent;
    std::vector<double> waits;
    std::array<std::vector<double>, kCampaignActivities.size()> time;
    for (const CampaignRun& r : runs) {
        // Only runs that have the purse add a value, so the median is over those runs and not over
        // all of them. If two of three runs earned 100 and 300 from a source and the third has no
        // such entry, the median is 200.
        for (const auto& [k, v] : r.earnedBy) earned[k].push_back(static_cast<double>(v));
        for (const auto& [k, v] : r.spentBy) spent[k].push_back(static_cast<double>(v));
        // One value per run, its median wait, so that a run with many waits weighs no more than a
        // run with one. Runs without waits are left out, and with none at all the result is -1.
        if (!r.affordWaits.empty()) waits.push_back(medianOr(r.affordWaits));
        // Here each run adds a value for each activity, zero included, unlike the purses above.
        for (size_t i = 0; i < time.size(); ++i) time[i].push_back(r.activitySeconds[i]);
    }
    json e = json::object(), s = json::object(), t = json::object();
    for (const auto& [k, v] : earned) e[k] = medianOr(v);
    for (const auto& [k, v] : spent) s[k] = medianOr(v);
    for (size_t i = 0; i < time.size(); ++i) t[kCampaignActivities[i]] = medianOr(time[i]);
    return {{"earned_by_median", e},
            {"spent_by_median", s},
            {"afford_wait_median", medianOr(waits)},
            {"activity_seconds_median", t}};
}

// Plays all runs for the one player in `o.player`, then writes the trail files, the chart and the
// report, in that order, since the report names the files that were written. In JSON mode it fills
// `report` and writes nothing to `out`; the caller prints it. The return value is the exit code
// for this player.
int campaignFor(const CampaignOptions& o, bool asJson, const std::string& chartPath, std::ostream& out,
                std::ostream& err, json& report) {
    // A job sends its whole run back as text, and the results are read by run index below, so
    // results[i] belongs to seed + i. The jobs share no CampaignRun with this process.
    std::vector<JobResult> results =
        runJobs(o.runs, o.jobs, [&o](int i) { return toJson(playCampaignRun(o, i)).dump(); });
    std::vector<CampaignRun> runs;
    for (int i = 0; i < o.runs; ++i) {
        const JobResult& res = results[static_cast<size_t>(i)];
        // Stays at its defaults unless the parse succeeds: fromJson builds its own object, so a
        // throw halfway leaves no half-filled run here.
        CampaignRun r;
        bool parsed = false;
        if (res.ok) {
            try {
                r = fromJson(json::parse(res.text));
                parsed = true;
            } catch (const std::exception& e) {
                r.failure = std::string("the run's report is unreadable: ") + e.what();
            }
        } else {
            r.failure = "the run did not end normally: " + res.error;
        }
        // A run that sent no usable report still gets a place in the list, with the index and seed
        // it was given. The outcome counts it among the failures, while its zero seconds keep it
        // out of the summary's medians.
        if (!parsed) {
            r.index = i;
            r.seed = o.seed + static_cast<unsigned>(i);
            r.outcome = "failure";
        }
        runs.push_back(std::move(r));
    }

    // The failures' trails.
    std::vector<std::string> trailFiles(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        // Play fills the trail only for failed runs. For the others the file name stays empty,
        // which both reports take to mean that there is no file.
        if (runs[i].trail.empty()) continue;
        std::filesystem::path path =
            std::filesystem::path(o.trailDir) / ("campaign-trail-seed" + std::to_string(runs[i].seed) + ".txt");
        std::ofstream f(path);
        f << runs[i].trail;
        if (f) {
            trailFiles[i] = path.string();
        } else {
            // A trail that cannot be written is only reported on `err`; it does not change the
            // exit code, unlike a chart.
            err << "xuanheng campaign: cannot write the trail " << path.string() << "\n";
        }
    }
    // A chart asked for and not written is an error (2), after the report is out.
    bool chartFailed = false;
    if (!chartPath.empty()) {
        std::ofstream f(chartPath);
        f << campaignChart(o, runs);
        // Closed before the check, because closing flushes the buffer: a write error that shows up
        // only then, as on a full disk, still sets the stream's failure state.
        f.close();
        chartFailed = !f;
        if (chartFailed) err << "xuanheng campaign: cannot write the chart " << chartPath << "\n";
    }

    int failures = 0;
    for (const CampaignRun& r : runs) failures += r.outcome == "failure";
    // A missing chart outranks failed runs: with both, the code is 2. Both report branches return
    // through this one rule.
    const auto exitCode = [&] { return chartFailed ? 2 : failures ? 1 : 0; };
    std::vector<Row> rows = summaryRows();

    if (asJson) {
        // `report` arrives as null and becomes an object at the first key set here.
        json& j = report;
        j["runs_asked"] = o.runs;
        j["seed"] = o.seed;
        j["video_chance"] = o.videoChance;
        j["budget_hours"] = o.budgetHours;
        json list = json::array();
        for (size_t i = 0; i < runs.size(); ++i) {
            json r = toJson(runs[i]);
            // The replay script can be very long, so the report carries the path of its file in
            // place of the text.
            r.erase("trail");
            r["trail_file"] = trailFiles[i];
            list.push_back(r);
        }
        j["runs"] = list;
        json summary = json::object();
        for (const Row& row : rows) {
            std::vector<double> v;
            // Same filter as in the text report: runs without any player time and runs without
            // this figure (below 0) are left out, so "runs" can be smaller than the number of runs
            // asked for.
            for (const CampaignRun& r : runs)
                if (r.seconds > 0 && row.get(r) >= 0) v.push_back(row.get(r));
            Spread s = spread(v);
            // When no run has the figure, the numbers are 0 with "runs" 0; a reader must look at
            // "runs" before using them.
            summary[row.name] = {{"runs", s.count}, {"median", s.median}, {"min", s.min}, {"max", s.max}};
        }
        j["summary"] = summary;
        j["failures"] = failures;
        j["player"] = bandName(o.player);
        if (o.autoAttack) j["auto_attack"] = true;
        j["economy"] = economyJson(runs);
        return exitCode();
    }
    if (o.playersNamed) out << "player " << bandName(o.player) << "\n";
    if (o.autoAttack) out << "auto-attack on\n";

    out << "campaign: " << o.runs << " runs from seed " << o.seed << ", videos " << videoLabel(o.videoChance)
        << ", budget " << o.budgetHours << " h of player time\n";
    char line[256];
    // The widths here must match the row format below. "battles" is 7 wide because the row prints
    // won/lost as 3 + 1 + 3 characters.
    std::snprintf(line, sizeof line, "%4s %6s  %-8s %9s %9s %9s %9s %8s %8s %7s %6s %6s\n", "run", "seed", "outcome",
                  "battle 0", "battle 1", "battle 2", "time", "earned", "spent", "battles", "chores", "videos");
    out << line;
    for (const CampaignRun& r : runs) {
        // The strings made by clock are temporaries that live until the end of this statement,
        // long enough for their c_str() to be read by snprintf. Storing those pointers for later
        // would leave them dangling.
        std::snprintf(line, sizeof line, "%4d %6u  %-8s %9s %9s %9s %9s %8lld %8lld %3d/%-3d %6d %6d\n", r.index + 1,
                      r.seed, r.outcome.c_str(), clock(r.milestones[0]).c_str(), clock(r.milestones[1]).c_str(),
                      clock(r.milestones[2]).c_str(), clock(r.seconds).c_str(), r.coinsEarned, r.coinsSpent, r.won,
                      r.lost, r.chores, r.videos);
        out << line;
    }
    out << "over the runs (a failed run counts up to its failure): median (min to max)\n";
    for (const Row& row : rows) {
        std::vector<double> v;
        for (const CampaignRun& r : runs)
            if (r.seconds > 0 && row.get(r) >= 0) v.push_back(row.get(r));
        Spread s = spread(v);
        std::snprintf(line, sizeof line, "  %-22s %10s (%s to %s), %d of %d runs\n", row.name.c_str(),
                      s.count ? fmt(s.median, row.time).c_str() : "-", s.count ? fmt(s.min, row.time).c_str() : "-",
                      s.count ? fmt(s.max, row.time).c_str() : "-", s.count, o.runs);
        out << line;
    }
    if (!failures) {
        out << "invariant violations: none\n";
    } else {
        out << "invariant violations: " << failures << "\n";
        for (size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].outcome != "failure") continue;
            out << "  run " << runs[i].index + 1 << " (seed " << runs[i].seed << "): " << runs[i].failure << "\n";
            if (!trailFiles[i].empty()) out << "    trail: " << trailFiles[i] << "\n";
        }
    }
    if (!chartPath.empty() && !chartFailed) out << "chart: " << chartPath << "\n";
    economyText(runs, out);
    return exitCode();
}

}  // namespace

// Plays the whole set of runs once per player band, with the same seeds, and joins the results.
// Text reports follow one another on `out` as they are finished; JSON is gathered and printed once
// at the end, so that the output is a single document.
int runCampaign(const CampaignOptions& options, bool asJson, const std::string& chartPath, std::ostream& out,
                std::ostream& err) {
    int code = 0;
    json reports = json::array();
    for (PlayerBand band : options.players) {
        // A copy, because campaignFor reads the current band from `player` while the caller's
        // options are const.
        CampaignOptions o = options;
        o.player = band;
        // With several players each gets a chart of its own: FILE-casual.svg.
        std::string chart = chartPath;
        if (!chart.empty() && options.players.size() > 1) {
            std::filesystem::path path(chart);
            chart = (path.parent_path() / (path.stem().string() + "-" + bandName(band) + path.extension().string()))
                        .string();
        }
        json report;
        // The highest code wins: if one band has failed runs (1) and another could not write its
        // chart (2), the result is 2.
        code = std::max(code, campaignFor(o, asJson, chart, out, err, report));
        if (asJson) reports.push_back(report);
    }
    // One band gives its report object directly; otherwise the reports are wrapped as an array
    // under "players". Scripts reading the output meet two shapes.
    if (asJson) out << (reports.size() == 1 ? reports[0] : json{{"players", reports}}).dump(2) << "\n";
    return code;
}

namespace {

// One colour per run, in turn.
const char* runColour(size_t i) {
    // The index is the run's place in the list and wraps around: with twelve colours, the
    // thirteenth run has the colour of the first.
    static const char* const kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b",
                                           "#e377c2", "#7f7f7f", "#bcbd22", "#17becf", "#393b79", "#637939"};
    return kColours[i % (sizeof kColours / sizeof kColours[0])];
}

// Rounds an axis top up to a whole number of steps: with a step of 20, 95 becomes 100 and 60 stays
// 60. The 1e-9 keeps a value already on a step from being pushed up by rounding error, and the max
// keeps the axis from having no height.
double niceTop(double hi) {
    const double step = niceStep(hi);
    return std::max(step, std::ceil(hi / step - 1e-9) * step);
}

// Tick labels to the nearest minute: 300 s is 5m, 5400 s is 1h30, 7200 s is 2h.
std::string timeLabel(double t) {
    const long long m = std::llround(t / 60);
    if (m == 0) return "0";
    if (m < 60) return std::to_string(m) + "m";
    return std::to_string(m / 60) + "h" + (m % 60 ? std::to_string(m % 60) : "");
}

// A plot area in picture coordinates with its data ranges: time from 0 to tMax across, values from
// lo to hi upwards. tMax must be above 0 and hi must differ from lo, since both mappings divide by
// them.
struct Box {
    double x0, y0, w, h;
    double tMax, lo, hi;
    // With x0 80, w 400 and tMax 7200, t = 1800 lands at 80 + 0.25 * 400 = 180.
    double X(double t) const { return x0 + t / tMax * w; }
    // SVG's y grows downwards, so the value is subtracted from the bottom edge: lo falls on y0 + h
    // and hi on y0.
    double Y(double v) const { return y0 + h - (v - lo) / (hi - lo) * h; }
};

}  // namespace

// Builds the picture in two stages. First come the sizes and what the panels share: the time axis,
// the median first wins and the common value scale. Then the heading, the legend, twelve panels in
// a grid of three columns, and the activity bars below. Later elements are painted over earlier
// ones, so a frame is drawn before its data.
std::string campaignChart(const CampaignOptions& o, const std::vector<CampaignRun>& runs) {
    // Entry 0 titles the coins panel; the panel of value v takes entry v + 1.
    const char* names[9] = {"元宝 coins earned (solid) and spent (dotted)",
                            "生命 life",
                            "魂力 soul power",
                            "攻击 attack",
                            "防御 defence",
                            "闪避 dodge %",
                            "暴击 critical %",
                            "速度 speed (the skills open above 40)",
                            "魂力恢复 soul recovery"};
    const char* milestoneColour[3] = {"#2e8b57", "#d2691e", "#b22222"};
    // In the order of kCampaignActivities; a new activity needs a colour at the same place.
    const char* activityColour[kCampaignActivities.size()] = {"#6a9fb5", "#f4a259", "#c0392b", "#8e44ad", "#bbbbbb"};
    // Must agree with Player::learn, which does nothing while value 6 is 40 or less, and with the
    // title of the speed panel above.
    constexpr double kGate = 40;  // speed above which skills can be learnt
    const int cols = 3, panelW = 400, panelH = 210, left = 80, gapX = 70, gapY = 80;
    const size_t n = runs.size();
    // Rounds up to rows of six: 6 runs need one row, 7 need two. Each row moves everything below
    // it down by 20.
    const int legendRows = static_cast<int>((n + 5) / 6);
    const int top = 120 + legendRows * 20;
    // The 4 is the number of panel rows, twelve slots in three columns. Adding a panel beyond
    // those slots means raising it, or the bars would cover the new row.
    const int barsTop = top + 4 * (panelH + gapY), barRow = 18;
    const int width = left + cols * (panelW + gapX), height = barsTop + static_cast<int>(n) * barRow + 90;

    // Starts at a minute so that the axis has a length even when no run has any time.
    double tMax = 60;
    for (const CampaignRun& r : runs) {
        tMax = std::max(tMax, r.seconds);
        for (const CampaignSample& s : r.samples) tMax = std::max(tMax, s.seconds);
    }
    double tick = 300;
    // Takes the first spacing that gives at most eight intervals. For 10000 s, 900 would give 11.1
    // and 1800 gives 5.6, so ticks stand every 30 minutes and the axis is then rounded up to
    // 10800.
    for (double t : {300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0, 14400.0, 36000.0})
        if (tMax / t <= 8) {
            tick = t;
            break;
        }
    tMax = std::ceil(tMax / tick) * tick;
    std::vector<double> firstWins[3];
    for (const CampaignRun& r : runs)
        for (size_t b = 0; b < 3; ++b)
            if (r.milestones[b] >= 0) firstWins[b].push_back(r.milestones[b]);
    // The shared scale of the eight values, when asked for.
    double sharedHi = 1;
    for (const CampaignRun& r : runs)
        for (const CampaignSample& s : r.samples)
            for (int v : s.values) sharedHi = std::max(sharedHi, static_cast<double>(v));

    std::ostringstream svg;
    // One scratch buffer shared by the code below and by the frame and steps lambdas. Its text
    // must go into `svg` before the next snprintf or call to either, which overwrites it.
    char buf[600];
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#fbf8f1\"/>\n"
        << "<text x=\"" << left << "\" y=\"34\" font-size=\"22\" fill=\"#222\">玄衡学院: the disciple's progress, " << n
        << " runs, videos " << videoLabel(o.videoChance) << ", player " << bandName(o.player)
        << (o.autoAttack ? ", auto-attack on" : "") << "</text>\n"
        << "<text x=\"" << left << "\" y=\"60\" font-size=\"14\" fill=\"#555\">Across: player time. One colour per "
        << "run (dashed: a run that failed). Dashed upright lines: the median time each story battle was first won";
    for (size_t b = 0; b < 3; ++b) svg << ", <tspan fill=\"" << milestoneColour[b] << "\">battle " << b << "</tspan>";
    svg << ".</text>\n<text x=\"" << left << "\" y=\"80\" font-size=\"14\" fill=\"#555\">"
        << (o.sharedScale ? "The eight values share one scale." : "Each panel has its own scale from 0.")
        << " Battles: ● won, ✕ lost, with the try of that battle (p: practice).</text>\n";
    for (size_t i = 0; i < n; ++i) {
        const size_t column = i % 6, row = i / 6;  // six to a legend row
        const double x = left + static_cast<double>(column) * 200, y = 96 + static_cast<double>(row) * 20;
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%.1f\" y=\"%.1f\" width=\"22\" height=\"4\" fill=\"%s\"/>"
                      "<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" fill=\"#333\">run %d (seed %u)%s</text>\n",
                      x, y + 4, runColour(i), x + 28, y + 9, runs[i].index + 1, runs[i].seed,
                      runs[i].outcome == "failure" ? ", failed" : "");
        svg << buf;
    }

    // A panel's frame, title, axes and the milestone lines; ticks on both axes.
    auto frame = [&](const Box& p, const std::string& title, bool milestones, bool yTicks) {
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#fff\" stroke=\"#999\"/>\n"
                      "<text x=\"%.1f\" y=\"%.1f\" font-size=\"15\" fill=\"#222\">%s</text>\n",
                      p.x0, p.y0, p.w, p.h, p.x0, p.y0 - 9, title.c_str());
        svg << buf;
        if (yTicks) {
            const double step = niceStep(p.hi - p.lo);
            // The small margin keeps the top tick, which adding the step again and again could
            // otherwise push just past p.hi.
            for (double v = p.lo; v <= p.hi + 1e-9; v += step) {
                std::snprintf(
                    buf, sizeof buf,
                    "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#eee\"/>"
                    "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#999\"/>"
                    "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"#666\" text-anchor=\"end\">%g</text>\n",
                    p.x0, p.Y(v), p.x0 + p.w, p.Y(v), p.x0 - 4, p.Y(v), p.x0, p.Y(v), p.x0 - 6, p.Y(v) + 4, v);
                svg << buf;
            }
        }
        for (double t = 0; t <= p.tMax + 1e-6; t += tick) {
            std::snprintf(
                buf, sizeof buf,
                "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#999\"/>"
                "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"#666\" text-anchor=\"middle\">%s</text>\n",
                p.X(t), p.y0 + p.h, p.X(t), p.y0 + p.h + 4, p.X(t), p.y0 + p.h + 16, timeLabel(t).c_str());
            svg << buf;
        }
        if (!milestones) return;
        for (size_t b = 0; b < 3; ++b) {
            if (firstWins[b].empty()) continue;
            // The median is over the runs that won this battle, so late battles may rest on few
            // runs, and a battle nobody won has no line.
            const double m = spread(firstWins[b]).median;
            std::snprintf(buf, sizeof buf,
                          "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"1.2\" "
                          "stroke-dasharray=\"5,4\"/>\n",
                          p.X(m), p.y0, p.X(m), p.y0 + p.h, milestoneColour[b]);
            svg << buf;
            // Written up along its line, so that close milestones do not overwrite each other.
            std::snprintf(buf, sizeof buf,
                          "<text transform=\"translate(%.1f,%.1f) rotate(-90)\" font-size=\"10\" fill=\"%s\" "
                          "text-anchor=\"end\">battle %zu won</text>\n",
                          p.X(m) - 3, p.y0 + 4, milestoneColour[b], b);
            svg << buf;
        }
    };
    // A run's series as steps: a value holds until the next change.
    auto steps = [&](const Box& p, size_t run, const std::vector<std::pair<double, double>>& points, bool dotted) {
        // Points must come in time order. A dotted series stays dotted for a failed run; the
        // longer dashes that mark failure apply only to the others.
        if (points.empty()) return;
        const bool failed = runs[run].outcome == "failure";
        svg << "<polyline fill=\"none\" stroke=\"" << runColour(run)
            << "\" stroke-width=\"1.4\" stroke-opacity=\"0.85\""
            << (dotted   ? " stroke-dasharray=\"2,2\""
                : failed ? " stroke-dasharray=\"6,3\""
                         : "")
            << " points=\"";
        // -1 stands for "no point yet"; real heights lie inside a panel and are well above 0.
        double lastY = -1;
        for (const auto& [t, v] : points) {
            const double y = p.Y(v);
            // First goes across to the new time at the old height, then the next block moves to
            // the new height. With 0 at t = 0 and 50 at t = 600 the line runs flat to 600 and
            // rises there, instead of sloping as if the value had grown gradually.
            std::snprintf(buf, sizeof buf, "%.1f,%.1f ", p.X(t), lastY < 0 ? y : lastY);
            svg << buf;
            if (y != lastY) {
                std::snprintf(buf, sizeof buf, "%.1f,%.1f ", p.X(t), y);
                svg << buf;
            }
            lastY = y;
        }
        // Held to the run's end.
        if (lastY >= 0) {
            std::snprintf(buf, sizeof buf, "%.1f,%.1f", p.X(runs[run].seconds), lastY);
            svg << buf;
        }
        svg << "\"/>\n";
    };
    // Turns a slot number into the panel's top left corner, filling rows from the left. Slot 7 is
    // column 1 of row 2: x = 80 + 470 = 550 and y = top + 580. Slots 0 to 2 hold coins, skills and
    // videos, 3 to 10 the values, 11 the battles.
    auto at = [&](int slot) {
        return std::pair<double, double>{left + (slot % cols) * (panelW + gapX), top + (slot / cols) * (panelH + gapY)};
    };

    // The coins, then the skills and the videos, then the eight values; the battles last.
    {
        auto [x, y] = at(0);
        // The least top is 1, so a panel whose data is all zero still has a range to divide by.
        double hi = 1;
        for (const CampaignRun& r : runs)
            for (const CampaignSample& s : r.samples) hi = std::max({hi, double(s.earned), double(s.spent)});
        Box p{x, y, panelW, panelH, tMax, 0, niceTop(hi)};
        frame(p, names[0], true, true);
        for (size_t i = 0; i < n; ++i) {
            std::vector<std::pair<double, double>> earned, spent;
            for (const CampaignSample& s : runs[i].samples) {
                earned.emplace_back(s.seconds, double(s.earned));
                spent.emplace_back(s.seconds, double(s.spent));
            }
            steps(p, i, earned, false);
            steps(p, i, spent, true);
        }
    }
    {
        auto [x, y] = at(1);
        double hi = 1;
        for (const CampaignRun& r : runs)
            for (const auto& [t, v] : r.skills) hi = std::max(hi, double(v));
        Box p{x, y, panelW, panelH, tMax, 0, niceTop(hi)};
        frame(p, "技能 skill levels learnt, in all", true, true);
        for (size_t i = 0; i < n; ++i) {
            std::vector<std::pair<double, double>> pts;
            for (const auto& [t, v] : runs[i].skills) pts.emplace_back(t, double(v));
            steps(p, i, pts, false);
        }
    }
    {
        auto [x, y] = at(2);
        double hi = 1;
        for (const CampaignRun& r : runs) hi = std::max(hi, double(r.videoTimes.size()));
        Box p{x, y, panelW, panelH, tMax, 0, niceTop(hi)};
        frame(p, "视频 rewarded videos watched, in all", true, true);
        for (size_t i = 0; i < n; ++i) {
            // Starts from zero at time 0, so a run without videos shows as a flat line along the
            // bottom instead of being absent.
            std::vector<std::pair<double, double>> pts{{0.0, 0.0}};
            for (size_t k = 0; k < runs[i].videoTimes.size(); ++k)
                pts.emplace_back(runs[i].videoTimes[k], double(k + 1));
            steps(p, i, pts, false);
        }
    }
    for (int v = 0; v < 8; ++v) {
        auto [x, y] = at(3 + v);
        double hi = 1;
        for (const CampaignRun& r : runs)
            for (const CampaignSample& s : r.samples) hi = std::max(hi, double(s.values[static_cast<size_t>(v)]));
        // Raises this panel's own top to at least 40, so that the gate line lies inside it even
        // when every run stayed slower.
        if (v == 6) hi = std::max(hi, kGate);
        Box p{x, y, panelW, panelH, tMax, 0, niceTop(o.sharedScale ? sharedHi : hi)};
        frame(p, names[v + 1], true, true);
        if (v == 6) {
            std::snprintf(
                buf, sizeof buf,
                "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#b22222\" stroke-width=\"1.5\"/>"
                "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"#b22222\" text-anchor=\"end\">skills "
                "gate %g</text>\n",
                p.x0, p.Y(kGate), p.x0 + p.w, p.Y(kGate), p.x0 + p.w - 4, p.Y(kGate) - 4, kGate);
            svg << buf;
        }
        for (size_t i = 0; i < n; ++i) {
            std::vector<std::pair<double, double>> pts;
            for (const CampaignSample& s : runs[i].samples)
                pts.emplace_back(s.seconds, double(s.values[static_cast<size_t>(v)]));
            steps(p, i, pts, false);
        }
    }
    {
        // Every battle: a row per run.
        auto [x, y] = at(11);
        // No value axis is drawn here; rows are placed by hand below. The max with 1 avoids
        // dividing the height by zero runs.
        Box p{x, y, panelW, panelH, tMax, 0, double(std::max<size_t>(n, 1))};
        frame(p, "战斗 battles fought (row: run)", true, false);
        const double row = panelH / double(std::max<size_t>(n, 1));
        for (size_t i = 0; i < n; ++i) {
            // The middle of the run's row: with 4 runs a row is 52.5 high, and the first centre is
            // 26.25 below the panel's top.
            const double cy = y + row * (double(i) + 0.5);
            std::snprintf(buf, sizeof buf,
                          "<text x=\"%.1f\" y=\"%.1f\" font-size=\"10\" fill=\"#666\" text-anchor=\"end\">%d</text>\n",
                          x - 5, cy + 3, runs[i].index + 1);
            svg << buf;
            for (const CampaignBattle& b : runs[i].battleLog) {
                const double bx = p.X(b.seconds);
                // Practice, which follows a lost story battle at once, is marked small and
                // labelled below, the story battles above.
                const bool practice = b.battle >= 100;
                const double s = practice ? 2.5 : 4;
                // A win is a dot and a loss a cross. The cross is one path with relative moves:
                // down the diagonal from the top left, straight up to the top right without
                // drawing, then down to the bottom left.
                if (b.won)
                    std::snprintf(buf, sizeof buf, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\"/>", bx, cy,
                                  s, runColour(i));
                else
                    std::snprintf(
                        buf, sizeof buf,
                        "<path d=\"M%.1f %.1fl%.1f %.1fm0 %.1fl%.1f %.1f\" stroke=\"%s\" stroke-width=\"%.1f\"/>",
                        bx - s, cy - s, 2 * s, 2 * s, -2 * s, -2 * s, 2 * s, runColour(i), practice ? 1.2 : 2.0);
                svg << buf;
                // Battles 100 and 101, practice without and with a video, both show as p, but
                // tries are counted per battle number, so p#1 can appear once for each. A story
                // battle 2 on its third try reads 2#3.
                const std::string tag =
                    (b.battle < 100 ? std::to_string(b.battle) : std::string("p")) + "#" + std::to_string(b.attempt);
                std::snprintf(
                    buf, sizeof buf,
                    "<text x=\"%.1f\" y=\"%.1f\" font-size=\"8\" fill=\"#333\" text-anchor=\"middle\">%s</text>\n", bx,
                    practice ? cy + 10 : cy - 5, tag.c_str());
                svg << buf;
            }
        }
    }
    {
        // Where each run's time went.
        Box p{double(left), double(barsTop), double(cols * panelW + (cols - 1) * gapX), double(n * barRow), tMax, 0, 1};
        frame(p, "Player time by activity, per run", false, false);
        double lx = left + 300;
        for (size_t a = 0; a < kCampaignActivities.size(); ++a) {
            std::snprintf(buf, sizeof buf,
                          "<rect x=\"%.1f\" y=\"%.1f\" width=\"12\" height=\"12\" fill=\"%s\"/>"
                          "<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" fill=\"#333\">%s</text>\n",
                          lx, barsTop - 20.0, activityColour[a], lx + 16, barsTop - 10.0, kCampaignActivities[a]);
            svg << buf;
            lx += 110;
        }
        for (size_t i = 0; i < n; ++i) {
            // Where the next segment begins. The segments are totals laid end to end in the order
            // of kCampaignActivities, not the order in which things happened; the bar's full
            // length is the run's time over all activities.
            double t = 0;
            const double y = barsTop + double(i) * barRow + 3;
            std::snprintf(
                buf, sizeof buf,
                "<text x=\"%.1f\" y=\"%.1f\" font-size=\"10\" fill=\"%s\" text-anchor=\"end\">run %d</text>\n",
                left - 5.0, y + 10, runColour(i), runs[i].index + 1);
            svg << buf;
            for (size_t a = 0; a < kCampaignActivities.size(); ++a) {
                const double d = runs[i].activitySeconds[a];
                // Skipped activities take no width, so leaving `t` as it is keeps the next segment
                // in place.
                if (d <= 0) continue;
                std::snprintf(buf, sizeof buf,
                              "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%d\" fill=\"%s\"/>\n", p.X(t), y,
                              p.X(t + d) - p.X(t), barRow - 6, activityColour[a]);
                svg << buf;
                t += d;
            }
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace xh
