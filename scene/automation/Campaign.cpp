// The campaign's player: a policy over the `state` line, acting only through script lines.
#include "scene/automation/Campaign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <vector>

#include "Scripts/core/App.h"
#include "Scripts/core/SkillKinds.h"
#include "scene/Game.h"
#include "scene/ReturningPlayer.h"
#include "scene/automation/Automation.h"
#include "scene/automation/Jobs.h"

namespace xh {

namespace {

using json = nlohmann::json;

// How long a rewarded video keeps the player, in seconds of player time.
constexpr double kVideoSeconds = 30;
// A battle still running after this much player time has locked up.
// Chores between two tries of a story battle that was lost.
constexpr int kChoresPerRound = 4;
// The date every run plays on, so that runs repeat exactly.
constexpr const char* kDate = "2026-03-01";

// Turns a frame count, at 60 frames a second, into the shortest decimal text for a wait line. 90
// frames print as 1.500000 and are trimmed to 1.5; 60 frames lose their zeros and then the bare
// point, giving 1; a single frame stays 0.016667. Zero frames give 0, because the trimming stops
// at the point.
std::string fmtSeconds(long long frames) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(frames) / 60.0);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// The indexes of kCampaignActivities.
constexpr size_t kChores = 0, kPractice = 1, kStory = 2, kVideos = 3, kOther = 4;

class Player {
public:
    Player(Automation& automation, const CampaignOptions& options, int index, unsigned seed)
        : automation_(automation), options_(options), rng_(seed * 2654435761u + 17u) {
        run_.index = index;
        run_.seed = seed;
        run_.player = options.player;
        budgetFrames_ = static_cast<long long>(options.budgetHours * 3600 * 60);
    }

    CampaignRun play() {
        // Before the game starts: its seed and date. The first wait starts it.
        std::vector<std::string> first{"seed " + std::to_string(run_.seed), std::string("date ") + kDate};
        if (options_.autoAttack) first.emplace_back("set auto_attack 1");
        for (const std::string& line : first) {
            trail_.push_back(line);
            std::ostringstream out;
            std::string error;
            if (!automation_.execute(line, out, error)) fail("script error: '" + line + "': " + error);
        }
        exec("wait 0");
        settle();
        bool trainFirst = false;
        while (!over()) {
            const json& p = st_["profile"];
            int stage = p["game_gk_open"];
            int next = 0;
            while (next < 3 && p["gk_complete"][next] != 0) ++next;
            if (next == 3) {
                run_.outcome = "won";
                break;
            }
            if (stage <= next) {
                newsTrip();
                continue;
            }
            if (trainFirst) {
                practice();
                upgrade();
                learn();
                chores(kChoresPerRound);
                trainFirst = false;
                continue;
            }
            bool won = storyBattle(next);
            if (won && next == 2) continue;  // the last one: the run is over
            status();
            upgrade();
            learn();
            trainFirst = !won;
        }
        if (run_.outcome.empty()) run_.outcome = failed() ? "failure" : "budget";
        run_.seconds = static_cast<double>(automation_.frameCount()) / 60.0;
        flushWait();
        if (failed()) {
            std::ostringstream t;
            t << "# The trail of campaign run " << run_.index + 1 << " (seed " << run_.seed << "), which ended in:\n"
              << "#   " << run_.failure << "\n"
              << "# Replay: xuanheng --headless --seed " << run_.seed << " --profile :memory: --script THIS_FILE\n";
            for (const std::string& line : trail_) t << line << "\n";
            // Ends where the run ended; the check fails if the replay got somewhere else.
            if (run_.failure.rfind("script error", 0) != 0) t << "state\ncheck " << automation_.stateHash() << "\n";
            run_.trail = t.str();
        }
        sample(true);
        return run_;
    }

private:
    // For its lifetime the player's time goes to an activity, and coins to a purse.
    class Doing {
    public:
        Doing(Player& p, size_t activity, std::string purse = "") : p_(p), activity_(p.activity_), purse_(p.purse_) {
            p.activity_ = activity;
            if (!purse.empty()) p.purse_ = std::move(purse);
        }
        ~Doing() {
            p_.activity_ = activity_;
            p_.purse_ = purse_;
        }
        Doing(const Doing&) = delete;
        Doing& operator=(const Doing&) = delete;

    private:
        Player& p_;
        size_t activity_;
        std::string purse_;
    };

    // ---- acting and looking -------------------------------------------------------------

    bool failed() const { return !run_.failure.empty(); }
    bool over() const { return failed() || automation_.frameCount() >= budgetFrames_; }

    // Once the budget is spent, waits stop short and screens stay as they are: only a value
    // seen out of bounds still counts then.
    void fail(const std::string& why, bool seen = false) {
        // The first failure is kept. While the callers unwind they run into further checks, and
        // those would replace the cause with one of its consequences.
        if (!failed() && (seen || automation_.frameCount() < budgetFrames_)) run_.failure = why;
    }

    // The pending wait goes into the trail ahead of the line, which keeps the replay in the order
    // of play. The line itself is recorded before it runs, since run() looks for it at the end of
    // the trail when it fails.
    bool exec(const std::string& line) {
        if (over()) return false;
        flushWait();
        trail_.push_back(line);
        return run(line);
    }

    // Sends one line without recording it. wait() calls this directly and leaves its recording to
    // flushWait(), which is why the failing line is compared with the trail's last entry before a
    // state line is put in front of it.
    bool run(const std::string& line) {
        std::ostringstream out;
        std::string error;
        if (!automation_.execute(line, out, error)) {
            fail("script error: '" + line + "': " + error, true);
            // The trail shows the state the line met, then fails on it as the run did.
            if (!trail_.empty() && trail_.back() == line) trail_.insert(trail_.end() - 1, "state");
            return false;
        }
        return refresh();
    }

    // Waits in steps of at most a second, looking at the game after each.
    void wait(double seconds) {
        // Rounded to whole frames, with at least one so that a polling loop always moves time
        // forward: 0.1 s is 6 frames, 0 s is 1 frame. A wait of 3 s runs as three steps of 60
        // frames, with the invariants checked after each.
        long long frames = std::max(1LL, std::llround(seconds * 60));
        while (frames > 0 && !over()) {
            long long step = std::min(frames, 60LL);
            frames -= step;
            // Counted before the step runs, so a wait that breaks an invariant is still part of
            // the trail.
            pendingWait_ += step;
            if (!run("wait " + fmtSeconds(step))) return;
        }
    }
    void flushWait() {
        // Joins all steps since the last command into one line: four polls of 0.25 s are 15 frames
        // each and are written as a single wait 1.
        if (pendingWait_ > 0) trail_.push_back("wait " + fmtSeconds(pendingWait_));
        pendingWait_ = 0;
    }
    // Waits until the predicate holds; false (a broken invariant) when it does not in time.
    template <class F>
    bool waitFor(F done, double limit, const std::string& what, double step = 0.25) {
        // The condition is tested before the first wait, so one that already holds costs no player
        // time. With a limit of 5 and the default step there are 20 waits, at t = 0 to 4.75, and
        // the test at t = 5 fails the run.
        for (double t = 0; !done(); t += step) {
            if (over()) return false;
            if (t >= limit) {
                fail(what + " (waited " + std::to_string(static_cast<int>(limit)) + " s; screens " +
                     st_["screens"].dump() + ")");
                return false;
            }
            wait(step);
        }
        return !failed();
    }

    bool refresh() {
        const long long now = automation_.frameCount();
        run_.activitySeconds[activity_] += static_cast<double>(now - lastFrame_) / 60.0;
        lastFrame_ = now;
        st_ = json::parse(automation_.stateJson());
        check();
        sample(false);
        return !failed();
    }

    bool open(const std::string& screen) const {
        for (const auto& s : st_["screens"])
            if (s == screen) return true;
        return false;
    }
    // True when the state lists the control for that screen. A screen without details counts as
    // offering nothing, so callers may ask about one that is not open.
    bool visible(const std::string& screen, const std::string& control) const {
        auto d = st_["screens_detail"].find(screen);
        if (d == st_["screens_detail"].end()) return false;
        for (const auto& c : (*d)["controls"])
            if (c == control) return true;
        return false;
    }
    // Returns a copy, which survives later clicks. A closed screen gives an empty object; its
    // controls then read as null, which counts as empty and loops zero times.
    json detail(const std::string& screen) const {
        auto d = st_["screens_detail"].find(screen);
        return d == st_["screens_detail"].end() ? json::object() : *d;
    }
    bool click(const std::string& control) { return exec("click " + control); }

    // Answers yes with probability videoChance, so 0 refuses every offer and 1 accepts every one.
    // Answers come from one shared sequence: adding, removing or reordering calls changes the
    // later decisions of the same seed. Callers test that an offer exists first, so that a missing
    // one uses up no answer.
    bool decide() { return std::bernoulli_distribution(options_.videoChance)(rng_); }

    // ---- the invariants -----------------------------------------------------------------

    void check() {
        const json& p = st_["profile"];
        int money = p["total_money"];
        if (money < 0) return fail("money is negative: total_money " + std::to_string(money), true);
        if (lastMoney_ < 0) lastMoney_ = money;
        if (money > lastMoney_) run_.coinsEarned += money - lastMoney_;
        if (money < lastMoney_) run_.coinsSpent += lastMoney_ - money;
        if (money > lastMoney_) run_.earnedBy[purse_] += money - lastMoney_;
        if (money < lastMoney_) run_.spentBy[purse_] += lastMoney_ - money;
        lastMoney_ = money;
        if (wantedPrice_ > 0 && money >= wantedPrice_) {
            run_.affordWaits.push_back(static_cast<double>(automation_.frameCount()) / 60.0 - wantedSince_);
            wantedPrice_ = 0;
        }
        // Every key against its range in the profile's table.
        auto range = [&](const std::string& key, const json& v) {
            std::optional<ProfileKey> k = App::profileKey(key);
            if (!k || !v.is_number_integer()) return fail("the state shows an unknown profile key " + key, true);
            long long x = v;
            if (!k->range.contains(x))
                fail("profile value out of range: " + key + " = " + std::to_string(x) + " (allowed " +
                         std::to_string(k->range.lo) + " to " + std::to_string(k->range.hi) + ")",
                     true);
        };
        for (const auto& [key, v] : p.items()) {
            if (!v.is_array()) {
                range(key, v);
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) range(key + std::to_string(i), v[i]);
        }
        // The store reads a stored value outside its range as the nearest allowed one and logs it.
        for (const auto& line : st_["log"])
            if (line.is_string() && line.get<std::string>().rfind("profile: ", 0) == 0)
                return fail("profile value out of range: " + line.get<std::string>(), true);
    }

    void sample(bool always) {
        const json& p = st_["profile"];
        if (p.is_null()) return;
        int learnt = 0;
        for (const auto& level : p["skill_level"]) learnt += level.get<int>();
        if (run_.skills.empty() || run_.skills.back().second != learnt)
            run_.skills.emplace_back(static_cast<double>(automation_.frameCount()) / 60.0, learnt);
        CampaignSample s;
        s.seconds = static_cast<double>(automation_.frameCount()) / 60.0;
        s.coins = p["total_money"];
        s.earned = run_.coinsEarned;
        s.spent = run_.coinsSpent;
        for (size_t i = 0; i < 8; ++i) s.values[i] = p["value_game"][i];
        if (!always && !run_.samples.empty() && run_.samples.back().coins == s.coins &&
            run_.samples.back().values == s.values)
            return;
        run_.samples.push_back(s);
    }

    // ---- screens --------------------------------------------------------------------------

    // Deals with whatever stands in the way: agreement, title, help, tutorial, notices, fades.
    void settle() {
        // Removes one obstacle per turn and then looks again, since closing one screen may reveal
        // another. The fade is tested first, so nothing is clicked while it is up. The 200 turns
        // bound a set of screens that keep coming back.
        for (int guard = 0; guard < 200 && !over(); ++guard) {
            if (open("ui_change")) {
                wait(0.1);
            } else if (open("ui_logo")) {
                click("Logo.btnPress 1");
            } else if (open("ui_help")) {
                wait(3);  // the help is read
                click("UI_Help.btnClose");
            } else if (open("ui_teach")) {
                wait(3);
                click("UI_Teach.btnClose");
            } else if (open("ui_ts")) {
                wait(1);
                click("UI_TS.btnClose");
            } else if (open("ui_cover") && !open("ui_main")) {
                // The title can be open before it offers its start button, so the player waits a
                // little and looks again.
                if (visible("ui_cover", "UI_Cover.btnStart"))
                    click("UI_Cover.btnStart");
                else
                    wait(0.1);
            } else {
                return;
            }
        }
        // Also reached when the loop stopped because the run was over. fail() then changes
        // nothing: an earlier failure stays, and a spent budget is not a failure.
        fail("the screens do not settle: " + st_["screens"].dump());
    }

    // Closes one screen by its own controls; a screen that cannot be closed is a failure.
    bool close(const std::string& screen) {
        if (!open(screen)) return true;
        if (screen == "ui_dadian") {
            // The close control comes once the talk is over.
            if (!waitFor([&] { return !detail(screen)["controls"].empty(); }, 5, "the hall offers no control"))
                return false;
            // Talking or closing the information leads towards the close button, which is not
            // offered at every stage of the talk. Four clicks are the limit; if the button is
            // still missing, the search below reports it.
            for (int i = 0; i < 4 && !visible(screen, "UI_DaDian.btnClose") && !failed(); ++i)
                if (visible(screen, "UI_DaDian.btnTalk"))
                    click("UI_DaDian.btnTalk");
                else if (visible(screen, "UI_DaDian.btnInfo_close"))
                    click("UI_DaDian.btnInfo_close");
        }
        if (screen == "ui_video") {
            click("UI_Video.btnVideo 0");
        } else {
            std::string closer;
            // A copy, since it comes from a temporary object. The suffix .btnClose has 9
            // characters, so UI_Equip.btnClose matches and UI_DaDian.btnInfo_close does not. The
            // button of the notice is left out because it would close the notice and not this
            // screen.
            const json controls = detail(screen)["controls"];
            for (const auto& c : controls) {
                std::string name = c;
                if (name.size() > 9 && name.compare(name.size() - 9, 9, ".btnClose") == 0 &&
                    name.rfind("UI_TS", 0) != 0)
                    closer = name;
            }
            if (closer.empty()) {
                fail("screen " + screen + " offers no way to close it (controls " + detail(screen)["controls"].dump() +
                     ")");
                return false;
            }
            click(closer);
            // Leaving a running chore asks first.
            if (screen == "ui_value_up" && visible(screen, "UI_ValueUp.btnTS 0")) click("UI_ValueUp.btnTS 0");
        }
        // Two frames for the click to show in the state before the screen is tested.
        wait(2.0 / 60);
        if (!failed() && open(screen)) fail("screen " + screen + " stays open after its close control");
        return !failed();
    }

    // Back to the hub with nothing over it.
    bool toHub() {
        settle();
        // Screens are closed in this order, and settle() after each one clears the fade or notice
        // that closing may bring up. A new screen that can lie over the hub must be added here, or
        // the exact comparison below fails the run.
        for (const char* s :
             {"ui_video", "ui_skill", "ui_lian", "ui_dadian", "ui_xiashan", "ui_equip", "ui_value_up", "ui_role"}) {
            if (failed()) return false;
            if (open(s)) close(s);
            settle();
        }
        if (failed()) return false;
        if (st_["screens"] != json::array({"ui_main"})) {
            fail("cannot get back to the hub: screens " + st_["screens"].dump());
            return false;
        }
        return true;
    }

    // The dialog of a rewarded video is open: watch it.
    bool watchOffered() {
        if (!waitFor([&] { return visible("ui_video", "UI_Video.btnVideo 1"); }, 2, "the video dialog did not open"))
            return false;
        return click("UI_Video.btnVideo 1") && watch();
    }
    // A video was asked for: it plays, then is answered.
    bool watch() {
        Doing doing(*this, kVideos);
        wait(kVideoSeconds);
        if (!exec("video success")) return false;
        ++run_.videos;
        run_.videoTimes.push_back(static_cast<double>(automation_.frameCount()) / 60.0);
        wait(0.1);  // the host's answer reaches the game with the next frame
        return !failed();
    }

    // ---- what the player does -------------------------------------------------------------

    void newsTrip() {
        if (!toHub()) return;
        click("UI_Main.btnMain 12");
        click("UI_XiaShan.btnPress 0");
        // The notice is awaited before settle(), which would otherwise find nothing in the way and
        // return before the news has appeared.
        waitFor([&] { return open("ui_ts"); }, 5, "no news after the trip down the mountain");
        settle();
        close("ui_xiashan");
    }

    // Talks with the master, then fights story battle b; true when it was won.
    bool storyBattle(int b) {
        if (!toHub()) return false;
        click("UI_Main.btnMain 10");
        if (!waitFor([&] { return visible("ui_dadian", "UI_DaDian.btnTalk"); }, 5, "the hall's talk does not start"))
            return false;
        for (int i = 0; i < 4 && !visible("ui_dadian", "UI_DaDian.btnInfo") && !failed(); ++i)
            click("UI_DaDian.btnTalk");
        click("UI_DaDian.btnInfo");
        click("ImgGK[" + std::to_string(b) + "].btnGK");
        Doing doing(*this, kStory, "story");
        return fight(b, options_.battleLimitMinutes * 60);
    }

    void practice() {
        if (!toHub()) return;
        click("UI_Main.btnMain 1");
        Doing doing(*this, kPractice, "practice");
        int battle = 100;
        if (decide()) {
            click("UI_Lian.btnPress 1");
            if (!watchOffered()) return;
            battle = 101;
        } else {
            click("UI_Lian.btnPress 0");
        }
        fight(battle, options_.battleLimitMinutes * 60 * 2);
    }

    // The battle has been started: the autopilot fights it; the result is confirmed.
    bool fight(int b, double limit) {
        if (failed()) return false;
        settle();  // the tutorial, the first time
        exec(run_.player == PlayerBand::Skilled ? std::string("bot on")
                                                : std::string("bot on ") + bandName(run_.player));
        long long start = automation_.frameCount();
        bool won = false;
        while (!over()) {
            if (open("ui_relive")) {
                // A casual player never watches the revival video.
                if (run_.player != PlayerBand::Casual && decide()) {
                    click("UI_Relive.btnVideo");
                    watch();
                } else {
                    click("UI_Relive.btnNo");
                }
                continue;
            }
            if (open("ui_end")) {
                const json& battle = st_["battle"];
                won = battle["game_result"] == 0;
                ++run_.battles;
                ++(won ? run_.won : run_.lost);
                run_.battleLog.push_back({static_cast<double>(automation_.frameCount()) / 60.0, b, won, ++tries_[b]});
                if (won && b < 3 && run_.milestones[static_cast<size_t>(b)] < 0)
                    run_.milestones[static_cast<size_t>(b)] = static_cast<double>(automation_.frameCount()) / 60.0;
                bool multiplied = false;
                if (visible("ui_end", "UI_End.btnVideo") && decide()) {
                    click("UI_End.btnVideo");
                    watch();
                    multiplied = true;
                }
                const long long before = run_.earnedBy[purse_];
                click("UI_End.btnOK");
                waitFor([&] { return !open("ui_end") && !open("ui_change"); }, 5, "the result screen does not close");
                // The five-fold video brought four fifths of what the battle paid.
                if (multiplied) {
                    const long long extra = (run_.earnedBy[purse_] - before) * 4 / 5;
                    run_.earnedBy[purse_] -= extra;
                    run_.earnedBy["videos"] += extra;
                }
                exec("bot off");
                return won && !failed();
            }
            if (!open("ui_game")) {
                fail("battle " + std::to_string(b) + " left without a result: screens " + st_["screens"].dump());
                return false;
            }
            if (static_cast<double>(automation_.frameCount() - start) / 60.0 > limit) {
                const json& battle = st_["battle"];
                fail("battle " + std::to_string(b) + " unfinished after " + std::to_string(int(limit / 60)) +
                     " minutes: timer " + battle["GameTime"].dump() + ", step " + battle["game_battle_step"].dump() +
                     "/" + battle["max_step_count"].dump() + ", boss shown " + battle["can_show_boss"].dump() +
                     ", boss dead " + battle["boss_is_dead"].dump() + ", enemies " +
                     std::to_string(battle["enemies"].size()) + ", spawning " + battle["spawning"].dump());
                return false;
            }
            wait(1);
        }
        return false;
    }

    // A look at the status sheet.
    void status() {
        if (!toHub()) return;
        click("UI_Main.btnMain 3");
        wait(2);
        close("ui_role");
    }

    // Buys equipment upgrades while the coins last; by video when the player is willing.
    void upgrade() {
        if (!toHub()) return;
        click("UI_Main.btnMain 2");
        Doing doing(*this, kOther, "equipment");
        std::array<bool, 4> videoUsed{};
        int cheapestLeft = 0;  // the cheapest upgrade the coins did not reach, this visit
        for (bool bought = true; bought && !over();) {
            bought = false;
            for (int i = 0; i < 4 && !failed(); ++i) {
                click("UI_Equip.btnEquip " + std::to_string(i));
                json texts = detail("ui_equip")["texts"];
                int price = 0;
                try {
                    price = std::stoi(texts.value("txt_money", std::string("0")));
                } catch (const std::exception&) {
                    return fail("the equipment screen shows no price: " + texts.dump());
                }
                int money = st_["profile"]["total_money"];
                if (visible("ui_equip", "UI_Equip.btnUp 0") && money < price && (!cheapestLeft || price < cheapestLeft))
                    cheapestLeft = price;
                if (visible("ui_equip", "UI_Equip.btnUp 0") && money >= price) {
                    click("UI_Equip.btnUp 0");
                    bought = true;
                } else if (visible("ui_equip", "UI_Equip.btnUp 1") && !videoUsed[static_cast<size_t>(i)] && decide()) {
                    videoUsed[static_cast<size_t>(i)] = true;
                    click("UI_Equip.btnUp 1");
                    watchOffered();
                    bought = true;
                }
                settle();
            }
        }
        if (cheapestLeft > 0 && (wantedPrice_ == 0 || cheapestLeft < wantedPrice_)) {
            if (wantedPrice_ == 0) wantedSince_ = static_cast<double>(automation_.frameCount()) / 60.0;
            wantedPrice_ = cheapestLeft;
        }
        close("ui_equip");
    }

    // Learns one more level of every skill the player is willing to watch a video for.
    void learn() {
        if (failed() || st_["profile"]["value_game"][6] <= 40) return;
        if (!toHub()) return;
        click("UI_Main.btnMain 4");
        settle();
        if (!open("ui_skill")) return;
        for (int skill = 0; skill < kSkillCount && !over(); ++skill) {
            std::string control;
            const json controls = detail("ui_skill")["controls"];
            for (const auto& c : controls) {
                std::string name = c;
                int row = -1;
                if (std::sscanf(name.c_str(), "ImgSkill[%d].btnOpen", &row) == 1 && row / kSkillLevelsOffered == skill)
                    control = name;
            }
            if (control.empty() || !decide()) continue;
            click(control);
            watchOffered();
            settle();
        }
        close("ui_skill");
    }

    // Chores, the least trained first, each collected (doubled by video when willing).
    void chores(int n) {
        if (!toHub()) return;
        click("UI_Main.btnMain 0");
        Doing doing(*this, kChores, "chores cut short");
        for (int k = 0; k < n && !over(); ++k) {
            const json& levels = st_["profile"]["value_up_level"];
            int pick = 0;
            for (int i = 1; i < 4; ++i)
                if (levels[i] < levels[pick]) pick = i;
            std::string p = std::to_string(pick);
            click("BtnValueUp[" + p + "].btnPress");
            int left = detail("ui_value_up")["buttons"][pick].value("current_time", 0);
            if (left > kVideoSeconds && decide()) {
                click("UI_ValueUp.btnMake 1");
                watchOffered();
            } else {
                wait(std::max(0.0, left - 0.5));
            }
            if (!waitFor([&] { return visible("ui_value_up", "UI_ValueUp.btnEnd 0"); }, left + 5,
                         "chore " + p + " does not finish"))
                return;
            if (visible("ui_value_up", "UI_ValueUp.btnEnd 1") && decide()) {
                click("UI_ValueUp.btnEnd 1");
                watchOffered();
            }
            click("UI_ValueUp.btnEnd 0");
            if (!failed()) ++run_.chores;
        }
        close("ui_value_up");
    }

    Automation& automation_;
    const CampaignOptions& options_;
    std::mt19937 rng_;
    CampaignRun run_;
    json st_;
    std::vector<std::string> trail_;
    long long pendingWait_ = 0;
    long long budgetFrames_ = 0;
    int lastMoney_ = -1;  // none seen yet
    // What the player is doing now (an index into kCampaignActivities) and where coins that come
    // or go now are booked; both set for a stretch by a Doing.
    size_t activity_ = kOther;
    std::string purse_ = "other";
    long long lastFrame_ = 0;
    std::map<int, int> tries_;  // battles fought so far, by battle
    int wantedPrice_ = 0;       // an upgrade not yet affordable, and since when
    double wantedSince_ = 0;
};

}  // namespace

// Builds the game, its automation and the player in that order. The later ones hold references to
// the earlier ones, and leaving the function destroys them in reverse, so no reference outlives
// its target. Run 3 of a campaign with seed 1 plays with seed 4 and can be repeated alone.
CampaignRun playCampaignRun(const CampaignOptions& options, int index) {
    unsigned seed = options.seed + static_cast<unsigned>(index);
    // A fresh profile: the campaign plays the first run too.
    HeadlessGame run({.seed = seed, .dataDir = options.dataDir, .assetDir = options.assetDir, .player = std::nullopt});
    Game& game = run.build();
    Automation automation(game);
    addGameCommands(game, automation);
    automation.launchOnFirstCommand();
    Player player(automation, options, index, seed);
    return player.play();
}

}  // namespace xh
