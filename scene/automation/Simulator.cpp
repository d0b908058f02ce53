/*
 * Plays battles without a display and reports how they went. For each player band, simulate has
 * runJobs call runOne, which builds a headless game, feeds it a short command script and steps
 * frames until the end screen shows or the time limit is reached. A job hands back text, so encode
 * and decode carry the SimResult across as JSON and have to agree on the keys, as do figuresJson
 * and figuresFrom for the figures inside it. The decoded runs are written out one by one; in text
 * mode figuresSummary then reduces them to medians, which printFigures prints. Run i of a band
 * uses the base seed plus i, so the bands meet the same seeds.
 */
#include "scene/automation/Simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "Scripts/battle/Efx.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Relive.h"
#include "scene/Game.h"
#include "scene/ReturningPlayer.h"
#include "scene/automation/Automation.h"
#include "scene/automation/Jobs.h"

namespace xh {

namespace {

using json = nlohmann::ordered_json;

constexpr int kStoryTimer = 600;
constexpr int kNamed = 5;  // enemies named in the text form of a stall

std::string fixed1(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

// What is keeping a battle from ending: the boss progress and every enemy left, where it is and
// what it is doing.
void describeStall(const UI_Game& g, SimResult& r) {
    // The JSON and the text are built side by side from the same state. The ordered JSON type
    // keeps the fields in the order they are added here.
    json cause;
    cause["GameTime"] = g.GameTime;
    cause["game_is_win"] = static_cast<int>(g.game_is_win);
    cause["game_battle_step"] = g.game_battle_step;
    cause["max_step_count"] = g.max_step_count;
    cause["can_show_boss"] = g.can_show_boss;
    cause["boss_is_dead"] = g.boss_is_dead;
    // Spawning is counted from the birth effects on hun_layer, apart from the enemies on sp_layer
    // below, so the text can say that some are spawning and still that no enemy is left.
    int spawning = 0;
    if (GameObject* l = g.hun_layer.get())
        for (Transform* c : l->transform().children()) {
            const Efx* fx = c->gameObject().getComponent<Efx>();
            if (fx && !c->gameObject().isDestroying() && fx->str_efx == "efx_born") ++spawning;
        }
    cause["spawning"] = spawning;
    if (const SpRole* role = g.sp_role.get()) {
        const Vec3 h = role->transform().position();
        cause["hero"] = {{"x", std::round(h.x * 100) / 100}, {"y", std::round(h.y * 100) / 100}};
    }
    json enemies = json::array();
    std::ostringstream text;
    // boss_is_dead has three ranges: negative means the boss has not come on, zero that it is
    // alive, positive that it is dead. While it is negative, can_show_boss tells a boss waiting
    // for a clear field from one not summoned.
    text << "timer " << g.GameTime << ", step " << g.game_battle_step << "/" << g.max_step_count << ", boss "
         << (g.boss_is_dead < 0    ? (g.can_show_boss ? "waiting for a clear field" : "not summoned")
             : g.boss_is_dead == 0 ? "alive"
                                   : "dead");
    if (spawning) text << ", " << spawning << " spawning";
    int left = 0;
    if (GameObject* layer = g.sp_layer.get())
        for (Transform* c : layer->transform().children()) {
            const GameObject& go = c->gameObject();
            const EnemyGame* e = go.getComponent<EnemyGame>();
            // A child has to have the EnemyGame component and the game_enemy tag and must not be
            // on its way out; anything else on the layer would be wrongly listed as keeping the
            // battle going.
            if (!e || go.isDestroying() || !go.compareTag("game_enemy")) continue;
            Vec3 p = go.transform().position();
            enemies.push_back({{"kind", enemyKindName(e->enemy_index)},
                               {"enemy_index", static_cast<int>(e->enemy_index)},
                               {"x", std::round(p.x * 100) / 100},
                               {"y", std::round(p.y * 100) / 100},
                               {"enemy_hp", e->enemy_hp},
                               {"enemy_max_hp", e->enemy_max_hp},
                               {"in_attack", e->in_attack_state()},
                               {"chongji_state", e->chongji()},
                               {"can_be_attack", e->can_be_attack}});
            // The text names the first few; the JSON form lists them all.
            if (left++ < kNamed)
                text << (left > 1 ? ", " : "; left: ") << enemyKindName(e->enemy_index) << " at (" << fixed1(p.x)
                     << ", " << fixed1(p.y) << ") hp " << e->enemy_hp << "/" << e->enemy_max_hp << " state "
                     << e->in_attack_state() << (e->chongji() ? " charging" : "")
                     << (e->can_be_attack ? "" : " hidden");
        }
    if (!left) text << "; no enemy left";
    // With 7 enemies the text names 5 and ends in "and 2 more (7 in all)".
    if (left > kNamed) text << " and " << left - kNamed << " more (" << left << " in all)";
    cause["enemies"] = enemies;
    r.cause = text.str();
    r.causeJson = cause.dump();
}

// Copies the tally into plain values that can leave the process as JSON, while the tally itself
// belongs to the running battle.
SimFigures figuresOf(const BattleTally& t) {
    SimFigures f;
    f.battleSeconds = t.seconds;
    f.kills = t.kills;
    f.damageDealt = t.damage_dealt;
    f.damageTaken = t.damage_taken;
    f.bossKillSeconds = t.bossKillSeconds();
    f.heroDps = t.damagePerSecond();
    // A step that took no time gets 0 instead of a division by zero. It still gets its entry,
    // because the position in the list is the wave step.
    for (const BattleStep& s : t.steps)
        f.lifePerSecond.push_back(s.seconds > 0 ? static_cast<double>(s.life) / s.seconds : 0);
    f.takenPerMinute = t.takenPerMinute();
    for (const BattleFall& fall : t.falls) f.falls.emplace_back(fall.seconds, fall.cause);
    // The coin count is taken from a tally that has ended; otherwise the figure is 0, which then
    // does not mean that the floor was empty.
    f.coinsLeft = t.ended ? t.coins_left : 0;
    f.takenByMinute.assign(t.taken_by_minute.begin(), t.taken_by_minute.end());
    return f;
}

double round2(double v) {
    return std::round(v * 100) / 100;
}

// Serves both the way back from the job and the per-run JSON report, so a renamed key changes the
// report as well and must be renamed in figuresFrom too. Because of round2, the figures that
// simulate returns have two decimals at most.
json figuresJson(const SimFigures& f) {
    json life = json::array(), falls = json::array();
    for (double v : f.lifePerSecond) life.push_back(round2(v));
    // A braced list of pairs that each begin with a string becomes a JSON object, so a fall is
    // stored as an object with two keys and not as nested arrays.
    for (const auto& [t, cause] : f.falls) falls.push_back({{"seconds", round2(t)}, {"cause", cause}});
    return {{"battle_seconds", round2(f.battleSeconds)},
            {"kills", f.kills},
            {"damage_dealt", f.damageDealt},
            {"damage_taken", f.damageTaken},
            {"boss_kill_seconds", f.bossKillSeconds < 0 ? json(nullptr) : json(round2(f.bossKillSeconds))},
            {"hero_dps", round2(f.heroDps)},
            {"enemy_life_per_second", life},
            {"taken_per_minute", round2(f.takenPerMinute)},
            {"falls", falls},
            {"coins_left", f.coinsLeft},
            {"taken_by_minute", f.takenByMinute}};
}

// The reverse of figuresJson: a null boss time becomes -1 again, the mark for a boss not killed. A
// missing key makes at() throw, which simulate catches and reports as an error run.
SimFigures figuresFrom(const json& j) {
    SimFigures f;
    f.battleSeconds = j.at("battle_seconds").get<double>();
    f.kills = j.at("kills").get<int>();
    f.damageDealt = j.at("damage_dealt").get<long long>();
    f.damageTaken = j.at("damage_taken").get<long long>();
    f.bossKillSeconds = j.at("boss_kill_seconds").is_null() ? -1 : j.at("boss_kill_seconds").get<double>();
    f.heroDps = j.at("hero_dps").get<double>();
    for (const auto& v : j.at("enemy_life_per_second")) f.lifePerSecond.push_back(v.get<double>());
    f.takenPerMinute = j.at("taken_per_minute").get<double>();
    for (const auto& v : j.at("falls"))
        f.falls.emplace_back(v.at("seconds").get<double>(), v.at("cause").get<std::string>());
    f.coinsLeft = j.at("coins_left").get<int>();
    for (const auto& v : j.at("taken_by_minute")) f.takenByMinute.push_back(v.get<long long>());
    return f;
}

// Plays one battle from start to finish inside the calling process. If the script fails it returns
// early with an error, and coins, times and figures keep their defaults.
SimResult runOne(const SimOptions& o, unsigned seed, PlayerBand band) {
    HeadlessGame run({.seed = seed, .dataDir = o.dataDir, .assetDir = o.assetDir});
    Game& game = run.build();
    // A setting, so in the profile before the launch puts the settings into effect.
    if (o.autoAttack) App::auto_attack(1);
    run.launch();
    World& world = run.world;
    ScriptedHost& host = run.host;
    Automation automation(game);
    addGameCommands(game, automation);

    // The profile asked for goes through `set`, which checks each key and its range.
    std::ostringstream script;
    // The keys have to come before the battle command so that the battle starts with them. For a
    // skilled player, battle 12 and value_game6 set to 3, the script is "set value_game6 3",
    // "battle 12", "bot on".
    for (const auto& [key, value] : o.profile) script << "set " << key << " " << value << "\n";
    script << "battle " << o.battle << "\nbot on";
    // The skilled band is not named, which relies on a bare "bot on" meaning that band.
    if (band != PlayerBand::Skilled) script << " " << bandName(band);
    script << "\n";
    std::istringstream in(script.str());
    std::ostringstream sink, err;
    SimResult r;
    r.player = band;
    // A casual player never watches the revival video.
    const bool revive = o.revive && band != PlayerBand::Casual;
    if (automation.run(in, sink, err) != 0) {
        r.outcome = "error";
        // Trailing newlines are removed because the report puts the cause in brackets on the run's
        // own line.
        r.cause = err.str();
        while (!r.cause.empty() && r.cause.back() == '\n') r.cause.pop_back();
        return r;
    }

    App* app = App::Instance();
    const double start = world.time().time();
    // The limit is counted in frames, 60 to a second, so 900 s allows 54000 frames. Being
    // independent of the wall clock, it does not make a slow machine turn more runs into
    // unfinished ones.
    const long long frames = static_cast<long long>(std::ceil(simLimitSeconds(o) * 60));
    for (long long f = 0; f < frames; ++f) {
        game.frame();
        // The revival offer: watch the video (once per battle, as the game allows) or decline.
        if (host.videoPending()) host.answerVideo(true);
        // While a video is open the button is left alone, so the offer is not taken a second time
        // before the answer has been given.
        if (app->ui_relive && app->ui_relive->gameObject().activeInHierarchy() && !host.videoPending()) {
            std::string ignored;
            game.handlers().call(revive ? "UI_Relive.btnVideo" : "UI_Relive.btnNo", std::nullopt, ignored);
        }
        // Leaves at the first frame that shows the end screen, so the seconds measured below do
        // not include time spent on it.
        if (app->ui_end && app->ui_end->gameObject().activeInHierarchy()) break;
    }
    UI_Game* g = app->ui_game.get();
    // Asked again because the loop also ends by running out of frames. game_result is then read
    // only if the end screen is up; without it the run is unfinished, whatever game_result holds.
    bool ended = app->ui_end && app->ui_end->gameObject().activeInHierarchy();
    r.outcome = !ended ? "unfinished" : App::game_result == App::Result_type::Win ? "win" : "lose";
    r.coins = App::game_get_money;
    r.seconds = world.time().time() - start;
    // The battle screen or its hero may not be set, in which case these figures are 0.
    r.timerLeft = g ? g->GameTime : 0;
    r.revivals = g && g->sp_role ? g->sp_role->can_relive : 0;
    r.attacks = g && g->sp_role ? g->sp_role->attacks : 0;
    // A run that was won or lost keeps an empty cause, and the report leaves out the brackets on
    // that account.
    if (!ended && g) describeStall(*g, r);
    if (g) r.figures = figuresOf(g->tally);
    return r;
}

std::string encode(const SimResult& r) {
    json j{{"outcome", r.outcome},
           {"coins", r.coins},
           {"seconds", r.seconds},
           {"timer", r.timerLeft},
           {"revivals", r.revivals},
           {"attacks", r.attacks},
           {"cause", r.cause},
           {"cause_json", r.causeJson},
           {"player", bandName(r.player)},
           {"figures", figuresJson(r.figures)}};
    return j.dump();
}

// Throws on text that is not JSON and on a missing key; simulate relies on that to spot an
// unreadable result. A band name that parseBand does not know falls back to the skilled band
// instead of throwing.
SimResult decode(const std::string& text) {
    json j = json::parse(text);
    SimResult r;
    r.outcome = j.at("outcome").get<std::string>();
    r.coins = j.at("coins").get<int>();
    r.seconds = j.at("seconds").get<double>();
    r.timerLeft = j.at("timer").get<int>();
    r.revivals = j.at("revivals").get<int>();
    r.attacks = j.at("attacks").get<long long>();
    r.cause = j.at("cause").get<std::string>();
    r.causeJson = j.at("cause_json").get<std::string>();
    r.player = parseBand(j.at("player").get<std::string>()).value_or(PlayerBand::Skilled);
    r.figures = figuresFrom(j.at("figures"));
    return r;
}

}  // namespace

// Battles numbered below 100 are the story ones: with the default grace they get 600 + 300 = 900
// s, the others maxSeconds. The chart sizes its axes by the same function, so its range matches
// what runOne allows.
double simLimitSeconds(const SimOptions& o) {
    return o.battle < 100 ? kStoryTimer + o.graceSeconds : o.maxSeconds;
}

namespace {

// Takes its own copy since it sorts. An even count gives the mean of the middle two: 1, 2, 5, 9
// gives 3.5. An empty list gives 0, so callers that must tell "none" from 0 test for it first.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// The battle figures over one player's runs: medians, and every fall.
json figuresSummary(const std::vector<SimResult>& runs) {
    std::vector<double> boss, dps, taken, left, fallTimes;
    std::vector<std::vector<double>> life;
    std::map<std::string, int> causes;
    for (const SimResult& r : runs) {
        if (r.outcome == "error") continue;
        const SimFigures& f = r.figures;
        // Runs without a kill are left out; their -1 would drag the median down.
        if (f.bossKillSeconds >= 0) boss.push_back(f.bossKillSeconds);
        dps.push_back(f.heroDps);
        taken.push_back(f.takenPerMinute);
        left.push_back(f.coinsLeft);
        for (size_t i = 0; i < f.lifePerSecond.size(); ++i) {
            // Runs may reach different wave steps, so the table grows as needed and a step's
            // median covers just the runs that got there. With runs of 3 and 5 steps, the last two
            // medians rest on one run.
            if (life.size() <= i) life.resize(i + 1);
            life[i].push_back(f.lifePerSecond[i]);
        }
        for (const auto& [t, cause] : f.falls) {
            fallTimes.push_back(t);
            // The map sorts by cause, so the listing does not depend on which run fell first.
            ++causes[cause];
        }
    }
    json lifeBySteps = json::array();
    for (const auto& v : life) lifeBySteps.push_back(round2(median(v)));
    json causeCounts = json::object();
    for (const auto& [cause, n] : causes) causeCounts[cause] = n;
    // Sorted for front(), which is reported as the earliest fall over all the runs; median would
    // sort its own copy anyway.
    std::sort(fallTimes.begin(), fallTimes.end());
    // With no kill or no fall the times are null, since 0 would read as a real time. The falls
    // figure counts single falls, so one run can add several.
    return {{"boss_killed_runs", boss.size()},
            {"boss_kill_seconds", boss.empty() ? json(nullptr) : json(round2(median(boss)))},
            {"hero_dps", round2(median(dps))},
            {"enemy_life_per_second", lifeBySteps},
            {"taken_per_minute", round2(median(taken))},
            {"falls", fallTimes.size()},
            {"fall_seconds_median", fallTimes.empty() ? json(nullptr) : json(round2(median(fallTimes)))},
            {"fall_seconds_first", fallTimes.empty() ? json(nullptr) : json(round2(fallTimes.front()))},
            {"fall_causes", causeCounts},
            {"coins_left_median", round2(median(left))},
            {"coins_left_max", left.empty() ? 0.0 : *std::max_element(left.begin(), left.end())}};
}

// Reads the object that figuresSummary returns. A const JSON value cannot add a missing key on [],
// so each key used here must be one written there.
void printFigures(const json& s, std::ostream& out) {
    out << "figures (medians over the runs): boss killed in ";
    if (s["boss_kill_seconds"].is_null())
        out << "-";
    else
        out << num(s["boss_kill_seconds"].get<double>()) << " s";
    out << " (" << s["boss_killed_runs"].get<size_t>() << " runs), hero damage " << num(s["hero_dps"].get<double>())
        << "/s, damage taken " << num(s["taken_per_minute"].get<double>()) << "/min\n";
    out << "  enemy life spawned per second by wave step:";
    for (const auto& v : s["enemy_life_per_second"]) out << " " << num(v.get<double>());
    out << "\n  falls " << s["falls"].get<size_t>();
    // The median and the first fall are null in the same case, an empty list of falls, so one test
    // covers both.
    if (!s["fall_seconds_median"].is_null()) {
        out << " (first at " << num(s["fall_seconds_first"].get<double>()) << " s, median "
            << num(s["fall_seconds_median"].get<double>()) << " s;";
        for (const auto& [cause, n] : s["fall_causes"].items()) out << " " << cause << " " << n.get<int>();
        out << ")";
    }
    out << ", coins left on the floor " << num(s["coins_left_median"].get<double>()) << " (at most "
        << num(s["coins_left_max"].get<double>()) << ")\n";
}

}  // namespace

// Returns the results of all bands, band after band and by run within each, including the runs
// that ended in an error.
std::vector<SimResult> simulate(const SimOptions& o, std::ostream& out) {
    std::vector<SimResult> all;
    for (PlayerBand band : o.players) {
        // Every run gets a process of its own: the battle context is process-wide, and a fresh
        // copy of the parent per run makes each result depend on its seed alone.
        std::vector<JobResult> jobs = runJobs(
            o.runs, o.jobs, [&o, band](int i) { return encode(runOne(o, o.seed + static_cast<unsigned>(i), band)); });

        std::vector<SimResult> results;
        int wins = 0, losses = 0, unfinished = 0, errors = 0;
        long long coins = 0;
        // The heading lines are for text mode; in JSON mode the output has to stay one object per
        // line.
        if (!o.json && o.playersNamed) out << "player " << bandName(band) << "\n";
        if (!o.json && o.autoAttack) out << "auto-attack on\n";
        if (!o.json) out << "battle " << o.battle << ", " << o.runs << " runs\n";
        for (size_t i = 0; i < jobs.size(); ++i) {
            SimResult r;
            // Set before decoding so that a failed job still counts for the right player. If
            // decode throws, the assignment does not happen and this value stays.
            r.player = band;
            if (jobs[i].ok) {
                try {
                    r = decode(jobs[i].text);
                } catch (const std::exception& e) {
                    r.outcome = "error";
                    r.cause = std::string("unreadable result: ") + e.what();
                }
            } else {
                r.outcome = "error";
                r.cause = jobs[i].error;
            }
            // Must match the sum passed to runOne above, or the report would name a seed that does
            // not replay the run. With a base seed of 1, run 1 has seed 1 and run 5 has seed 5.
            const unsigned seed = o.seed + static_cast<unsigned>(i);
            if (o.json) {
                json j{{"run", i + 1},         {"seed", seed},           {"battle", o.battle},
                       {"outcome", r.outcome}, {"coins", r.coins},       {"seconds", std::round(r.seconds * 100) / 100},
                       {"timer", r.timerLeft}, {"revivals", r.revivals}, {"attacks", r.attacks}};
                // The stall description is parsed again so that it nests as an object and not as a
                // quoted string. An error has no such form, so there the cause is plain text, and
                // readers must expect either kind.
                if (!r.causeJson.empty())
                    j["cause"] = json::parse(r.causeJson);
                else if (!r.cause.empty())
                    j["cause"] = r.cause;
                j["player"] = bandName(band);
                if (o.autoAttack) j["auto_attack"] = true;
                j["figures"] = figuresJson(r.figures);
                out << j.dump() << "\n";
            } else {
                out << "run " << i + 1 << ": " << r.outcome << ", coins " << r.coins << ", "
                    << static_cast<int>(r.seconds) << " s, timer " << r.timerLeft << ", revivals " << r.revivals;
                if (!r.cause.empty()) out << " (" << r.cause << ")";
                out << "\n";
            }
            wins += r.outcome == "win";
            losses += r.outcome == "lose";
            unfinished += r.outcome == "unfinished";
            errors += r.outcome == "error";
            coins += r.coins;
            results.push_back(r);
        }
        // The test for runs above zero also protects the division in the mean below.
        if (!o.json && o.runs > 0) {
            out << "wins " << wins << "/" << o.runs << ", losses " << losses << ", unfinished " << unfinished;
            if (errors) out << ", errors " << errors;
            // Whole-number division: 40 coins over 3 runs prints 13. Runs with an error stay in
            // the divisor and add 0 coins.
            out << ", mean coins " << coins / o.runs << "\n";
            printFigures(figuresSummary(results), out);
        }
        all.insert(all.end(), results.begin(), results.end());
    }
    return all;
}

}  // namespace xh
