// The campaign's runs in child processes, their report (text or JSON) and the progression chart.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "scene/automation/Campaign.h"
#include "scene/automation/Jobs.h"

namespace xh {

namespace {

using json = nlohmann::ordered_json;

json toJson(const CampaignRun& r) {
    json samples = json::array();
    for (const CampaignSample& s : r.samples) {
        json row = json::array({s.seconds, s.coins});
        for (int v : s.values) row.push_back(v);
        row.push_back(s.earned);
        row.push_back(s.spent);
        samples.push_back(row);
    }
    json milestones = json::array();
    for (double m : r.milestones) milestones.push_back(m < 0 ? json(nullptr) : json(m));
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
            {"samples", samples}};
}

CampaignRun fromJson(const json& j) {
    CampaignRun r;
    r.index = int(j["run"]) - 1;
    r.seed = j["seed"];
    r.outcome = j["outcome"];
    r.failure = j["failure"];
    r.seconds = j["seconds"];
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

std::string clock(double seconds) {
    if (seconds < 0) return "-";
    long long s = std::llround(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

struct Spread {
    int count = 0;
    double median = 0, min = 0, max = 0;
};

Spread spread(std::vector<double> v) {
    Spread s;
    s.count = static_cast<int>(v.size());
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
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

struct Row {
    std::string name;
    bool time;
    std::function<double(const CampaignRun&)> get;  // below 0: the run has none
};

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

std::string fmt(double v, bool time) {
    if (time) return clock(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 10) / 10);
    return buf;
}

}  // namespace

int runCampaign(const CampaignOptions& o, bool asJson, const std::string& chartPath, std::ostream& out,
                std::ostream& err) {
    std::vector<JobResult> results =
        runJobs(o.runs, o.jobs, [&o](int i) { return toJson(playCampaignRun(o, i)).dump(); });
    std::vector<CampaignRun> runs;
    for (int i = 0; i < o.runs; ++i) {
        const JobResult& res = results[static_cast<size_t>(i)];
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
        if (runs[i].trail.empty()) continue;
        std::filesystem::path path =
            std::filesystem::path(o.trailDir) / ("campaign-trail-seed" + std::to_string(runs[i].seed) + ".txt");
        std::ofstream f(path);
        f << runs[i].trail;
        if (f) {
            trailFiles[i] = path.string();
        } else {
            err << "xuanheng campaign: cannot write the trail " << path.string() << "\n";
        }
    }
    // A chart asked for and not written is an error (2), after the report is out.
    bool chartFailed = false;
    if (!chartPath.empty()) {
        std::ofstream f(chartPath);
        f << campaignChart(o, runs);
        f.close();
        chartFailed = !f;
        if (chartFailed) err << "xuanheng campaign: cannot write the chart " << chartPath << "\n";
    }

    int failures = 0;
    for (const CampaignRun& r : runs) failures += r.outcome == "failure";
    const auto exitCode = [&] { return chartFailed ? 2 : failures ? 1 : 0; };
    std::vector<Row> rows = summaryRows();

    if (asJson) {
        json j;
        j["runs_asked"] = o.runs;
        j["seed"] = o.seed;
        j["video_chance"] = o.videoChance;
        j["budget_hours"] = o.budgetHours;
        json list = json::array();
        for (size_t i = 0; i < runs.size(); ++i) {
            json r = toJson(runs[i]);
            r.erase("trail");
            r["trail_file"] = trailFiles[i];
            list.push_back(r);
        }
        j["runs"] = list;
        json summary = json::object();
        for (const Row& row : rows) {
            std::vector<double> v;
            for (const CampaignRun& r : runs)
                if (r.seconds > 0 && row.get(r) >= 0) v.push_back(row.get(r));
            Spread s = spread(v);
            summary[row.name] = {{"runs", s.count}, {"median", s.median}, {"min", s.min}, {"max", s.max}};
        }
        j["summary"] = summary;
        j["failures"] = failures;
        out << j.dump(2) << "\n";
        return exitCode();
    }

    out << "campaign: " << o.runs << " runs from seed " << o.seed << ", videos " << videoLabel(o.videoChance)
        << ", budget " << o.budgetHours << " h of player time\n";
    char line[256];
    std::snprintf(line, sizeof line, "%4s %6s  %-8s %9s %9s %9s %9s %8s %8s %7s %6s %6s\n", "run", "seed", "outcome",
                  "battle 0", "battle 1", "battle 2", "time", "earned", "spent", "battles", "chores", "videos");
    out << line;
    for (const CampaignRun& r : runs) {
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
    return exitCode();
}

std::string campaignChart(const CampaignOptions& o, const std::vector<CampaignRun>& runs) {
    // Nine panels: the coins and the eight values, each on its own scale.
    const char* names[9] = {"元宝 coins earned (solid) and spent (dotted)",
                            "生命 life",
                            "魂力 soul power",
                            "攻击 attack",
                            "防御 defence",
                            "闪避 dodge %",
                            "暴击 critical %",
                            "速度 speed",
                            "魂力恢复 soul recovery"};
    const char* milestoneColour[3] = {"#2e8b57", "#d2691e", "#b22222"};
    const int cols = 3, panelW = 400, panelH = 230, left = 60, top = 90, gapX = 40, gapY = 60;
    const int width = left + cols * (panelW + gapX), height = top + 3 * (panelH + gapY) + 20;

    double tMax = 60;
    for (const CampaignRun& r : runs)
        for (const CampaignSample& s : r.samples) tMax = std::max(tMax, s.seconds);
    // Ticks every 10 minutes, half hour or hour, whichever gives a handful.
    double tick = tMax <= 3600 ? 600 : tMax <= 4 * 3600 ? 1800 : 3600;
    std::vector<double> firstWins[3];
    for (const CampaignRun& r : runs)
        for (size_t b = 0; b < 3; ++b)
            if (r.milestones[b] >= 0) firstWins[b].push_back(r.milestones[b]);

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#fbf8f1\"/>\n"
        << "<text x=\"" << left << "\" y=\"34\" font-size=\"22\" fill=\"#222\">玄衡学院: the disciple's progress, "
        << runs.size() << " runs, videos " << videoLabel(o.videoChance) << "</text>\n"
        << "<text x=\"" << left << "\" y=\"60\" font-size=\"14\" fill=\"#555\">Across: player time. Each line is "
        << "one run (red: a run that failed). Dashed lines: the median time each story battle was first won";
    for (size_t b = 0; b < 3; ++b) svg << ", <tspan fill=\"" << milestoneColour[b] << "\">battle " << b << "</tspan>";
    svg << ".</text>\n";

    for (int p = 0; p < 9; ++p) {
        int x0 = left + (p % cols) * (panelW + gapX), y0 = top + (p / cols) * (panelH + gapY);
        // The coins panel shows what came in and what went out so far: the balance itself jumps
        // up with each reward and down to nothing at the next shop.
        auto value = [p](const CampaignSample& s) {
            return p == 0 ? double(s.earned) : double(s.values[static_cast<size_t>(p - 1)]);
        };
        auto second = [](const CampaignSample& s) { return double(s.spent); };
        double lo = 1e18, hi = -1e18;
        for (const CampaignRun& r : runs)
            for (const CampaignSample& s : r.samples) {
                lo = std::min(lo, value(s));
                hi = std::max(hi, value(s));
                if (p == 0) hi = std::max(hi, second(s));
            }
        if (lo > hi) lo = 0, hi = 1;
        if (hi - lo < 1) hi = lo + 1;
        auto X = [&](double t) { return x0 + t / tMax * panelW; };
        auto Y = [&](double v) { return y0 + panelH - (v - lo) / (hi - lo) * panelH; };

        svg << "<g>\n<rect x=\"" << x0 << "\" y=\"" << y0 << "\" width=\"" << panelW << "\" height=\"" << panelH
            << "\" fill=\"#fff\" stroke=\"#bbb\"/>\n"
            << "<text x=\"" << x0 << "\" y=\"" << y0 - 8 << "\" font-size=\"15\" fill=\"#222\">" << names[p]
            << "</text>\n";
        char buf[400];
        std::snprintf(buf, sizeof buf,
                      "<text x=\"%d\" y=\"%.1f\" font-size=\"11\" fill=\"#777\" text-anchor=\"end\">%g</text>\n"
                      "<text x=\"%d\" y=\"%.1f\" font-size=\"11\" fill=\"#777\" text-anchor=\"end\">%g</text>\n",
                      x0 - 4, Y(hi) + 10, hi, x0 - 4, Y(lo), lo);
        svg << buf;
        for (double t = 0; t <= tMax + 1e-6; t += tick) {
            std::snprintf(
                buf, sizeof buf,
                "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#eee\"/>"
                "<text x=\"%.1f\" y=\"%d\" font-size=\"10\" fill=\"#777\" text-anchor=\"middle\">%s</text>\n",
                X(t), y0, X(t), y0 + panelH, X(t), y0 + panelH + 13,
                t == 0
                    ? "0"
                    : (tick < 3600 ? std::to_string(int(t / 60)) + "m" : std::to_string(int(t / 3600)) + "h").c_str());
            svg << buf;
        }
        for (size_t b = 0; b < 3; ++b) {
            if (firstWins[b].empty()) continue;
            double m = spread(firstWins[b]).median;
            std::snprintf(buf, sizeof buf,
                          "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"%s\" stroke-width=\"1.5\" "
                          "stroke-dasharray=\"5,4\"/>\n",
                          X(m), y0, X(m), y0 + panelH, milestoneColour[b]);
            svg << buf;
            // Written up along its line, so that close milestones do not overwrite each other.
            std::snprintf(buf, sizeof buf,
                          "<text transform=\"translate(%.1f,%d) rotate(-90)\" font-size=\"10\" fill=\"%s\" "
                          "text-anchor=\"end\">battle %zu won</text>\n",
                          X(m) - 3, y0 + 4, milestoneColour[b], b);
            svg << buf;
        }
        // Each run as steps: a value holds until the next change.
        double opacity = runs.size() > 1 ? std::max(0.15, 1.0 / std::sqrt(double(runs.size()))) : 1.0;
        auto line = [&](const CampaignRun& r, auto get, const char* dash) {
            if (r.samples.empty()) return;
            svg << "<polyline fill=\"none\" stroke=\"" << (r.outcome == "failure" ? "#c00" : "#1f4e99")
                << "\" stroke-opacity=\"" << opacity << "\" stroke-width=\"1.3\"" << dash << " points=\"";
            double lastY = -1;
            for (const CampaignSample& s : r.samples) {
                double y = Y(get(s));
                std::snprintf(buf, sizeof buf, "%.1f,%.1f ", X(s.seconds), lastY < 0 ? y : lastY);
                svg << buf;
                if (y != lastY) {
                    std::snprintf(buf, sizeof buf, "%.1f,%.1f ", X(s.seconds), y);
                    svg << buf;
                }
                lastY = y;
            }
            svg << "\"/>\n";
        };
        for (const CampaignRun& r : runs) {
            line(r, value, "");
            if (p == 0) line(r, second, " stroke-dasharray=\"2,2\"");
        }
        svg << "</g>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace xh
