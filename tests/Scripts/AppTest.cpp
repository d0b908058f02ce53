// Start-up, the battle context hand-over, the profile rules and the table loader at start-up.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/core/CsvManager.h"
#include "Scripts/core/SkillKinds.h"
#include "Scripts/screens/Logo.h"
#include "Scripts/screens/UI_Cover.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_Relive.h"
#include "Scripts/screens/UI_TS.h"
#include "platform/ui/Text.h"
#include "tests/support/GameFixture.h"
#include "tests/support/Scratch.h"

using namespace xh;
using xh::test::GameFixture;

namespace {

// True only when the object and all its parents are active, so a screen under a hidden parent
// counts as hidden. A null component counts as hidden too, which lets tests pass a reference that
// was never set.
bool visible(const Component* c) {
    return c && c->gameObject().activeInHierarchy();
}

// Counts whole strings that are equal, not strings that contain s.
int count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

class AppTest : public GameFixture {};

}  // namespace

// Goes through the first start with an empty profile: the title and the agreement are up, and the
// host's SDK has to stay unstarted until the player agrees. An answer that is neither 0 nor 1
// changes nothing.
TEST_F(AppTest, FirstRunShowsAgreementOverTitleAndWaitsForConsent) {
    boot();
    App* app = App::Instance();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(visible(app->ui_cover.get()));
    EXPECT_TRUE(visible(app->ui_logo.get()));
    EXPECT_FALSE(visible(app->ui_main.get()));
    EXPECT_FALSE(app->ui_load->activeSelf());
    // In front: the agreement comes later among the canvas's children.
    Transform* canvas = app->ui_cover->transform().parent();
    auto pos = [&](Component* c) {
        const auto& ch = canvas->children();
        return std::find(ch.begin(), ch.end(), &c->transform()) - ch.begin();
    };
    EXPECT_GT(pos(app->ui_logo.get()), pos(app->ui_cover.get()));
    // Checked before any answer is given, so a start of the SDK during boot would show here.
    EXPECT_EQ(count(host.calls(), "initGameSDK"), 0);

    app->ui_logo->btnPress(7);  // not a choice
    EXPECT_TRUE(visible(app->ui_logo.get()));
    // Agreeing does three things at once: it hides the agreement, stores the consent and starts
    // the SDK, once.
    app->ui_logo->btnPress(1);
    EXPECT_FALSE(visible(app->ui_logo.get()));
    EXPECT_EQ(App::has_agree(), 1);
    EXPECT_EQ(count(host.calls(), "initGameSDK"), 1);
}

// The consent is stored before boot, since the choice between asking and starting the SDK is made
// during start-up. The extra 30 frames would show a start repeated by the frame loop.
TEST_F(AppTest, LaterRunStartsTheHostOnceAndKeepsTheAgreementHidden) {
    prefs->setInt("has_agree", 1);
    boot();
    App* app = App::Instance();
    EXPECT_FALSE(visible(app->ui_logo.get()));
    EXPECT_TRUE(visible(app->ui_cover.get()));
    frames(30);
    EXPECT_EQ(count(host.calls(), "initGameSDK"), 1);
}

// Answer 0 asks the game to quit and stores no consent, so the next start asks again.
TEST_F(AppTest, DecliningTheAgreementQuits) {
    boot();
    App::Instance()->ui_logo->btnPress(0);
    EXPECT_TRUE(game->quitRequested());
    EXPECT_EQ(App::has_agree(), 0);
}

TEST_F(AppTest, SecondAppIsDestroyedAndTheFirstStays) {
    boot();
    App* first = App::Instance();
    // Held by a Ref, which reads as false once its object is destroyed; a plain pointer could not
    // be asked.
    Ref<GameObject> dup = world.createObject("App (copy)");
    dup->addComponent<App>();
    // The frame gives the second App time to go; the check after it needs the destruction to have
    // been carried out.
    frames(1);
    EXPECT_FALSE(dup);
    EXPECT_EQ(App::Instance(), first);
}

TEST_F(AppTest, ResultIsStoredBeforeTheResultScreenOpens) {
    boot();
    // Preset to a value that is no outcome of a battle. The field is static and outlives a single
    // test, so without this a Lose left from before could pass for the one stored here.
    App::game_result = App::Result_type::Count;
    App::Instance()->resultGame(App::Result_type::Lose);
    EXPECT_EQ(App::game_result, App::Result_type::Lose);
    EXPECT_TRUE(visible(App::Instance()->ui_end.get()));
}

TEST_F(AppTest, FreshProfileReadsItsDefaults) {
    boot();
    // The profile as a new installation has it, written out here rather than taken from the table.
    const std::map<std::string, int32_t> expected = {
        {"has_agree", 0},
        {"total_money", 200},
        {"is_sound", 1},
        {"first_game", 0},
        {"first_help", 0},
        {"day_time", 0},
        {"has_sign_normal", 0},
        {"has_sign_video", 0},
        {"sign_normal_count", 0},
        {"sign_video_count", 0},
        {"game_gk_open", 0},
        {"practice_best_seconds", 0},
        {"practice_best_kills", 0},
        // The settings: today's behaviour, X and WASD, no pause key but Esc.
        {"music_volume", 100},
        {"effects_volume", 100},
        {"auto_attack", 0},
        {"screen_shake", 1},
        {"flashes", 1},
        {"fullscreen", 0},
        {"key_attack", 'x'},
        {"key_pause", 0},
        {"key_up", 'w'},
        {"key_down", 's'},
        {"key_left", 'a'},
        {"key_right", 'd'},
        {"stick_fixed", 0},
        {"stick_size", 100},
        {"stick_dead_zone", 8},
        {"left_handed", 0},
    };
    // The two maps are compared whole, so a key added to the profile without a line above fails
    // here just as a wrong default does.
    std::map<std::string, int32_t> seen;
    for (const ProfileKey& key : App::plainKeys()) seen[key.key] = App::readProfile(key);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(App::total_money(), 200);
    EXPECT_EQ(App::is_sound(), 1);
    // The hero's eight values have no fixed defaults in the code: they start from column 1 of the
    // value table, and column 0 holds their names.
    const CsvTable& values = CsvManager::Instance()->value_data;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(App::getBaseValue(i), cellInt(values, 1, i)) << i;
    EXPECT_EQ(App::getSkillLevel(3), 0);
    EXPECT_FALSE(prefs->hasKey("total_money"));  // reading writes nothing
    EXPECT_EQ(App::getValueName(6), values.cell(0, 6));
}

TEST_F(AppTest, IndexedKeysUseThePrefixAndTheDecimalIndex) {
    boot();
    // The index follows the prefix with nothing between, so value 2 is stored as "value_game2".
    // The -1 given to getInt below is what an absent key would return, so a write under another
    // name cannot pass.
    App::setBaseValue(2, 41);
    App::setSkillLevel(8, 3);
    App::setValueUpLv(0, 5);
    App::setGkComplete(1, 1);
    EXPECT_EQ(prefs->getInt("value_game2", -1), 41);
    EXPECT_EQ(prefs->getInt("skill_level8", -1), 3);
    EXPECT_EQ(prefs->getInt("value_up_level0", -1), 5);
    EXPECT_EQ(prefs->getInt("gk_complete1", -1), 1);
    EXPECT_EQ(App::getBaseValue(2), 41);
}

TEST_F(AppTest, AddMoneyStoresBeforeItsCallbackAndHasNoFloor) {
    boot();
    int seen = 0;
    // The callback reads the total itself, which shows that the new sum is in place by the time it
    // runs: 200 - 250 = -50. Debts are allowed, and the 50 added next brings the total back to 0.
    App::Instance()->AddMoney(-250, [&] { seen = App::total_money(); });
    EXPECT_EQ(seen, -50);
    App::Instance()->AddMoney(50);
    EXPECT_EQ(prefs->getInt("total_money", 0), 0);
}

TEST_F(AppTest, DailyResetUsesMonthTimesThirtyPlusDay) {
    boot();
    struct Case {
        LocalDate date;
        bool resets;
    };
    // The order matters, because each date is compared with the day stored by the one before. 31
    // January gives 30 + 31 = 61, 1 February 60 + 1 = 61 and 2 February 62, so only the first and
    // the fourth date start a new day.
    const Case cases[] = {
        {{2026, 1, 31}, true},                          // first run: day_time starts at 0
        {{2026, 1, 31}, false},                         // same day
        {{2026, 2, 1}, false},                          // 31 January and 1 February are both day 61
        {{2026, 2, 2}, true},   {{2027, 2, 2}, false},  // the year plays no part
    };
    for (const Case& c : cases) {
        // Both sign marks are set again before each date, so a 0 afterwards can only come from the
        // reset.
        App::has_sign_normal(1);
        App::has_sign_video(1);
        size_t before = world.log().lines().size();
        world.clock().setToday(c.date);
        App::Instance()->resetDay();
        // A reset writes a line to the log and a day without one writes nothing, so the growth of
        // the log tells whether it happened.
        bool reset = world.log().lines().size() > before;
        EXPECT_EQ(reset, c.resets) << c.date.month << "-" << c.date.day;
        if (reset) {
            EXPECT_EQ(world.log().lines().back(), "====== resetDay =====");
        }
        // The day number holds whether or not there was a reset. Its highest value is 12 * 30 + 31
        // = 391, the upper limit that the range test lists for day_time.
        EXPECT_EQ(App::day_time(), c.date.month * 30 + c.date.day);
        EXPECT_EQ(App::has_sign_normal(), c.resets ? 0 : 1);
        EXPECT_EQ(App::has_sign_video(), c.resets ? 0 : 1);
    }
}

TEST_F(AppTest, RandomSortListKeepsElementsAndIsUniform) {
    boot();
    // An empty list and a list of one are the edge cases: there is nothing to swap, and they come
    // back unchanged.
    EXPECT_TRUE(App::RandomSortList(std::vector<int>{}).empty());
    EXPECT_EQ(App::RandomSortList(std::vector<int>{9}), std::vector<int>{9});
    const std::vector<int> in = {1, 2, 3};
    std::map<std::vector<int>, int> seen;
    // Three elements have 3! = 6 orders, so 6000 runs should give each about 1000 times. The
    // standard deviation is about 29, so the allowed 150 is more than five of them: chance alone
    // hardly fails the test, while a lopsided shuffle does.
    for (int i = 0; i < 6000; ++i) {
        auto out = App::RandomSortList(in);
        ASSERT_TRUE(std::is_permutation(out.begin(), out.end(), in.begin()));
        ++seen[out];
    }
    // The list passed in keeps its order; the shuffle works on its own copy.
    EXPECT_EQ(in, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, n] : seen) EXPECT_NEAR(n, 1000, 150);
}

TEST_F(AppTest, StoredValuesOutsideTheirRangeAreReadAsTheNearestLimitWithOneLogLine) {
    struct Case {
        const char* key;
        int32_t stored;
        int32_t reads;
    };
    const Case cases[] = {
        {"skill_level8", 7, 4},
        {"skill_level0", -3, 0},
        {"value_game0", 0, 1},
        {"value_game4", INT32_MAX, 100},
        {"value_game2", INT32_MIN, 0},
        {"value_game6", 5000, 1000},
        {"value_up_level1", INT32_MAX, 100000},
        {"total_money", INT32_MAX, 1000000000},
        {"total_money", INT32_MIN, -1000000000},
        {"is_sound", 5, 1},
        {"gk_complete0", 2, 1},
        {"day_time", -1, 0},
        {"sign_video_count", -4, 0},
    };
    // Stored before boot, so that start-up itself has to cope with them.
    for (const Case& c : cases) prefs->setInt(c.key, c.stored);
    boot();
    for (const Case& c : cases) {
        // Stored again for each case, since total_money appears twice and the loop above left only
        // its last value.
        prefs->setInt(c.key, c.stored);
        const auto key = App::profileKey(c.key);
        ASSERT_TRUE(key) << c.key;
        EXPECT_EQ(App::readProfile(*key), c.reads) << c.key << " = " << c.stored;
        // Read a second time on purpose: the value is the same, and the count below shows that the
        // repeated read adds no second line.
        EXPECT_EQ(App::readProfile(*key), c.reads) << c.key << " = " << c.stored;
        const std::string line = std::string("profile: ") + c.key + " = " + std::to_string(c.stored);
        int logged = 0;
        // rfind with position 0 can match only at the very start, so this counts the lines that
        // begin with the text.
        for (const std::string& l : world.log().lines()) logged += l.rfind(line, 0) == 0;
        EXPECT_EQ(logged, 1) << line << "\n" << testing::PrintToString(world.log().lines());
    }
    EXPECT_EQ(App::getSkillLevel(8), 4);
    EXPECT_EQ(App::getBaseValue(4), 100);
    // The accessors write in range too: an upgrade past the top stays at the top.
    App::setBaseValue(4, App::getBaseValue(4) + 5);
    EXPECT_EQ(prefs->getInt("value_game4"), 100);
    prefs->setInt("total_money", INT32_MAX);
    // The stored INT32_MAX counts as 1000000000, and adding INT32_MAX to that gives 3147483647,
    // more than an int32_t holds. The result has to be the upper limit and not a wrapped negative
    // number.
    App::Instance()->AddMoney(INT32_MAX);
    EXPECT_EQ(App::total_money(), 1000000000);
}

// The writes of one action wait until the outermost open action ends, then land together;
// reads see them meanwhile.
TEST_F(AppTest, AProfileActionStoresItsWritesTogetherWhenItEnds) {
    boot();
    {
        App::ProfileAction purchase;
        App::Instance()->AddMoney(-80);
        {
            // The inner action ends first, yet nothing may reach the store then: only the end of
            // the outer one writes.
            App::ProfileAction nested;
            App::setBaseValue(4, 6);
        }
        // Reads inside the action already give the new numbers, 200 - 80 = 120, while the store
        // has neither key.
        EXPECT_EQ(App::total_money(), 120);
        EXPECT_EQ(App::getBaseValue(4), 6);
        EXPECT_FALSE(prefs->hasKey("total_money"));
        EXPECT_FALSE(prefs->hasKey("value_game4"));
    }
    EXPECT_EQ(prefs->getInt("total_money", -1), 120);
    EXPECT_EQ(prefs->getInt("value_game4", -1), 6);
}

// Every key's range, written out: a value just past either end is read as that end, with one
// log line. A range widened or narrowed by mistake shows here.
TEST_F(AppTest, EveryKeyIsReadWithinItsOwnRange) {
    // Range limits are written as {lowest, highest}, both allowed. The families with an index are
    // added below the list.
    std::map<std::string, Range> expected = {
        {"has_agree", {0, 1}},
        {"total_money", {-1000000000, 1000000000}},
        {"is_sound", {0, 1}},
        {"first_game", {0, 1}},
        {"first_help", {0, 1}},
        {"day_time", {0, 391}},
        {"has_sign_normal", {0, 1}},
        {"has_sign_video", {0, 1}},
        {"sign_normal_count", {0, 1000000}},
        {"sign_video_count", {0, 1000000}},
        {"game_gk_open", {INT32_MIN, INT32_MAX}},
        {"practice_best_seconds", {0, 1000000}},
        {"practice_best_kills", {0, 1000000000}},
        {"music_volume", {0, 100}},
        {"effects_volume", {0, 100}},
        {"auto_attack", {0, 1}},
        {"screen_shake", {0, 1}},
        {"flashes", {0, 1}},
        {"fullscreen", {0, 1}},
        {"key_attack", {0, 1999}},
        {"key_pause", {0, 1999}},
        {"key_up", {0, 1999}},
        {"key_down", {0, 1999}},
        {"key_left", {0, 1999}},
        {"key_right", {0, 1999}},
        {"stick_fixed", {0, 1}},
        {"stick_size", {60, 200}},
        {"stick_dead_zone", {0, 50}},
        {"left_handed", {0, 1}},
    };
    // One range for each of the hero's eight values, in the order of their index. Only the first,
    // the life, may not fall to 0.
    const Range values[] = {{1, 1000000}, {0, 1000000}, {0, 1000000}, {0, 1000000},
                            {0, 100},     {0, 100},     {0, 1000},    {0, 1000000}};
    for (int i = 0; i < 8; ++i) {
        expected["value_game" + std::to_string(i)] = values[i];
        expected["value_up_level" + std::to_string(i)] = {0, 100000};
    }
    for (int i = 0; i < kSkillCount; ++i) expected["skill_level" + std::to_string(i)] = {0, kSkillLevelsOffered};
    for (int i = 0; i < 3; ++i) expected["gk_complete" + std::to_string(i)] = {0, 1};
    boot();
    // Collects every key the profile knows. Compared with the list as a set, it fails both for a
    // key without a range above and for a range whose key is gone.
    std::set<std::string> known;
    for (const ProfileKey& k : App::plainKeys()) known.insert(k.key);
    for (const ProfileFamily& f : App::profileFamilies())
        for (int i = 0; i < f.count; ++i) known.insert(f.prefix + std::to_string(i));
    std::set<std::string> listed;
    for (const auto& [name, r] : expected) listed.insert(name);
    EXPECT_EQ(known, listed);
    for (const auto& [name, r] : expected) {
        const auto key = App::profileKey(name);
        ASSERT_TRUE(key) << name;
        // Four values for each key: one past either end, which has to be read as that end, and the
        // two ends, which are read as they are. The sums are done in 64 bits because INT32_MIN - 1
        // and INT32_MAX + 1 do not fit in 32.
        for (auto [stored, reads] : {std::pair<int64_t, int32_t>{int64_t{r.lo} - 1, r.lo},
                                     {int64_t{r.hi} + 1, r.hi},
                                     {r.lo, r.lo},
                                     {r.hi, r.hi}}) {
            if (stored < INT32_MIN || stored > INT32_MAX) continue;  // no 32-bit value past the whole int
            prefs->setInt(name, static_cast<int32_t>(stored));
            EXPECT_EQ(App::readProfile(*key), reads) << name << " = " << stored;
        }
        // One line for each of the two values outside the range and none for the ends themselves
        // makes 2. A key whose range is the whole int has no value outside it, so it logs nothing.
        // The " = " in the text keeps a longer key name from being counted.
        int logged = 0;
        for (const std::string& l : world.log().lines()) logged += l.rfind("profile: " + name + " = ", 0) == 0;
        EXPECT_EQ(logged, r.lo == INT32_MIN && r.hi == INT32_MAX ? 0 : 2) << name;
    }
}

// A value of another type or size, as a database editor leaves it: a number of any type is
// read as that number in the key's range, anything else as the default; each says so in one
// line naming the key, and the row stays as it was until the game writes that key.
TEST_F(AppTest, StoredValuesOfAnotherTypeOrSizeAreReadAsTheNumberTheyHold) {
    // `sql` is the value as an SQL literal, so the type stored is the one written there: '4321' is
    // text, x'00ff' a blob. `logged` is the start of the expected line, not always the whole of
    // it.
    struct Case {
        const char* key;
        const char* sql;
        int32_t reads;
        const char* logged;
    };
    // The cases fall into two groups. What can be read as a number is cut to a whole one and put
    // in range: 12.9 becomes 12, '-7' becomes 0 and 2147483648 becomes 1000000. What is no number
    // gives the default, and '1,5' belongs there: its leading 1 is not taken, so value_game4 reads
    // as 5.
    const Case cases[] = {
        {"total_money", "'4321'", 4321, "profile: total_money holds TEXT '4321', not a whole number in"},
        {"value_game2", "'-7'", 0, "profile: value_game2 holds TEXT '-7', not a whole number in 0..1000000, read as 0"},
        {"value_game0", "2147483648", 1000000,
         "profile: value_game0 = 2147483648 is outside 1..1000000, read as 1000000"},
        {"value_game1", "-1099511627776", 0, "profile: value_game1 = -1099511627776 is outside 0..1000000, read as 0"},
        {"value_game3", "12.9", 12,
         "profile: value_game3 holds REAL 12.9, not a whole number in 0..1000000, read as 12"},
        {"value_up_level1", "1e300", 100000, "profile: value_up_level1 holds REAL 1e+300"},
        {"skill_level3", "-0.5", 0, "profile: skill_level3 holds REAL -0.5"},
        {"is_sound", "NULL", 1, "profile: is_sound holds NULL, not a number, read as the default 1"},
        {"value_game6", "x'00ff'", 30,
         "profile: value_game6 holds BLOB of 2 bytes, not a number, read as the default 30"},
        {"first_help", "'yes'", 0, "profile: first_help holds TEXT 'yes', not a number, read as the default 0"},
        {"value_game4", "'1,5'", 5, "profile: value_game4 holds TEXT '1,5', not a number, read as the default 5"},
    };
    const auto path = xh::test::scratchDir("xh_edited_profile") / "p.db";
    // Opened and let go at once, only to have the file and its table made by the game's own code
    // before the rows are put in.
    PlayerPrefs::open(path.string());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Asks the database whether the row still holds the same value. IS is used and not =, because
    // in SQL a comparison of NULL with = is never true, and the NULL case would fail.
    auto stored = [&](const Case& c) {
        const std::string sql = "SELECT value IS " + std::string(c.sql) + " FROM prefs WHERE key = '" + c.key + "'";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
        const bool same = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        sqlite3_finalize(st);
        return same;
    };
    for (const Case& c : cases) {
        // Written through SQLite directly, since the setters of the store take only the types they
        // are made for.
        const std::string sql = "INSERT INTO prefs VALUES ('" + std::string(c.key) + "', " + c.sql + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // The fixture's store is replaced before boot, so the game starts on the edited file.
    prefs = PlayerPrefs::open(path.string());
    boot();
    for (const Case& c : cases) {
        const auto key = App::profileKey(c.key);
        ASSERT_TRUE(key) << c.key;
        EXPECT_EQ(App::readProfile(*key), c.reads) << c.key << " = " << c.sql;
        EXPECT_EQ(App::readProfile(*key), c.reads) << c.key << " = " << c.sql;
        // Two counts over the log: lines that begin as expected, and lines that name the key at
        // all. Both have to be 1, so a second complaint in other words about the same key shows up
        // too.
        int logged = 0, naming = 0;
        for (const std::string& l : world.log().lines()) {
            logged += l.rfind(c.logged, 0) == 0;
            naming += l.find(std::string(" ") + c.key + " ") != std::string::npos;
        }
        EXPECT_EQ(logged, 1) << c.logged << "\n" << testing::PrintToString(world.log().lines());
        EXPECT_EQ(naming, 1) << c.key;
        EXPECT_TRUE(stored(c)) << c.key << ": reading changed the row";
    }
    // The first write of a key stores the game's number; the others stay as they were.
    App::Instance()->AddMoney(-80);
    // The sum starts from the number the text held: 4321 - 80 = 4241. From the default of 200 it
    // would have been 120.
    EXPECT_EQ(prefs->getInt("total_money"), 4241);
    for (const Case& c : cases) {
        if (std::string(c.key) != "total_money") {
            EXPECT_TRUE(stored(c)) << c.key;
        }
    }
    // This second connection belongs to the test and not to the store, so the test closes it.
    sqlite3_close(db);
}

// An edited profile with the extreme of an int in every key still starts and plays a story and
// a practice battle (under UBSan: with no overflow on the way).
class ExtremeProfileTest : public GameFixture, public testing::WithParamInterface<int32_t> {};

// Runs once with the highest and once with the lowest int in every key, the indexed families
// included. Passing means that each battle either still runs or has come to a regular end.
TEST_P(ExtremeProfileTest, StillPlaysABattle) {
    // Stored before the game starts, so loading, the menus and the battle all meet these values.
    for (const ProfileKey& k : App::plainKeys()) prefs->setInt(k.key, GetParam());
    for (const ProfileFamily& f : App::profileFamilies())
        for (int i = 0; i < f.count; ++i) prefs->setInt(f.prefix + std::to_string(i), GetParam());
    // Past the agreement and the tutorials, which would hold the game still.
    bootReturning();
    App* app = App::Instance();
    for (int b : {0, 101}) {
        // The clock is noted so that a battle screen that is up but standing still can be told
        // from one being fought: more than 7 of the 8 seconds waited have to pass in game time.
        const double before = world.time().time();
        run("battle " + std::to_string(b) + "\nbot on\nwait 8\nbot off\n");
        // Still fighting after 8 s, or fallen (a hero of life 1) and offered the revival.
        const bool fighting = visible(app->ui_game.get()) && world.time().time() > before + 7;
        EXPECT_TRUE(fighting || visible(app->ui_relive.get()) || visible(app->ui_end.get())) << b;
        // Puts every screen away before the second battle; one left up from the first could
        // satisfy the check for it.
        for (auto& [name, obj] : game->screenObjects())
            if (obj) obj->setActive(false);
        // A screen that holds the game still would otherwise pass its time scale on to the next
        // battle.
        world.time().setTimeScale(1);
    }
}

INSTANTIATE_TEST_SUITE_P(IntLimits, ExtremeProfileTest, testing::Values(INT32_MAX, INT32_MIN));

// The store fails mid-game (a full disk, played by capping the file at the pages it has and
// filling them): the game plays on from memory, says so once, and saves everything at the
// first change after room is made.
TEST_F(AppTest, AFailedWriteDuringPlayKeepsTheGameRunningAndIsRetried) {
    // Stored while there is still room, so that boot finds the consent and does not stop at the
    // agreement.
    prefs->setInt("has_agree", 1);
    boot();
    prefs->limitPages(1);
    int filler = 0;
    // Ever smaller values, each size until the store refuses it: what is too tight for 300
    // characters may still take 40, and then 1. After that even a small number finds no room.
    for (size_t size : {300, 40, 1}) {
        try {
            for (int i = 0; i < 1000; ++i) prefs->setString("f" + std::to_string(filler++), std::string(size, 'f'));
        } catch (const PrefsError&) {
        }
    }
    App* app = App::Instance();
    app->AddMoney(-50);
    // The money is 200 - 50 = 150 for the game, although the store has no such key.
    EXPECT_EQ(App::total_money(), 150);  // from memory
    EXPECT_FALSE(prefs->hasKey("total_money"));
    ASSERT_TRUE(visible(app->ui_ts.get()));
    const std::string shown = app->ui_ts->txt_ts->text;
    EXPECT_NE(shown.find("磁盘已满"), std::string::npos) << shown;
    // The notice is put away, so that a second one would be seen below.
    app->ui_ts->gameObject().setActive(false);
    // A click whose write fails again: no exception, no second notice.
    run("click UI_Cover.btnSet 0\n");
    // The click turned the sound off, and the game goes by that although it could not be stored.
    EXPECT_EQ(App::is_sound(), 0);
    EXPECT_FALSE(visible(app->ui_ts.get()));
    int failures = 0;
    for (const std::string& l : world.log().lines()) failures += l.find("the disk is full") != std::string::npos;
    // One line for each of the two writes that failed, the money and the sound: the log records
    // every failure, while the player is told only once.
    EXPECT_EQ(failures, 2);

    prefs->limitPages(0);  // room again
    // Any write will do to start the retry. This one stores its own key and, as the next lines
    // show, the two that were held in memory.
    App::first_help(1);
    EXPECT_EQ(prefs->getInt("total_money", -1), 150);
    EXPECT_EQ(prefs->getInt("is_sound", -1), 0);
    EXPECT_EQ(prefs->getInt("first_help", -1), 1);
    EXPECT_EQ(world.log().lines().back(), "profile: saved again");
}

// Every key the profile has, found by name with its default and range; a name the profile does
// not have is not found.
TEST_F(AppTest, EveryProfileKeyIsKnownByName) {
    boot();
    std::vector<std::string> names;
    for (const ProfileKey& k : App::plainKeys()) names.push_back(k.key);
    for (const ProfileFamily& f : App::profileFamilies())
        for (int i = 0; i < f.count; ++i) names.push_back(f.prefix + std::to_string(i));
    // 13 keys for progress, 16 settings, two families of 8 for the hero's values and the chores,
    // one level per skill and 3 more. With nine skills that is 57.
    EXPECT_EQ(names.size(), 13u + 16 + 8 + 8 + kSkillCount + 3);
    for (const std::string& name : names) {
        const auto key = App::profileKey(name);
        ASSERT_TRUE(key) << name;
        EXPECT_EQ(key->key, name);
        // A default outside its own range would be corrected on every read of a new profile.
        EXPECT_TRUE(key->range.contains(key->def)) << name;
        App::writeProfile(*key, key->range.hi);
        // The fallback of -12345 is no key's upper limit, so it cannot be mistaken for a stored
        // value.
        EXPECT_EQ(prefs->getInt(name, -12345), key->range.hi) << name;
        EXPECT_EQ(App::readProfile(*key), key->range.hi) << name;
    }
    // This default comes from the loaded table, so the lookup has to be made after boot.
    EXPECT_EQ(App::profileKey("value_game0")->def, cellInt(CsvManager::Instance()->value_data, 1, 0));
    const std::string pastLastSkill = "skill_level" + std::to_string(kSkillCount);
    // Near misses that a loose parser would let through: an index one past the last, a leading
    // zero, a sign, no index at all, another case of letters and the empty name.
    for (const std::string& stranger :
         std::vector<std::string>{pastLastSkill, "value_game8", "value_game06", "skill_level", "gk_complete-1",
                                  "Total_money", "value_game+1", ""})
        EXPECT_FALSE(App::profileKey(stranger)) << stranger;
}

// The screen list is the one source for hiding at start-up and for naming screens.
TEST_F(AppTest, EveryScreenIsListedOnceAndStartsHidden) {
    // With the consent stored, the title is the one screen up after boot; otherwise the agreement
    // would be up as well.
    prefs->setInt("has_agree", 1);
    boot();
    const auto screens = App::Instance()->screens();
    const std::vector<std::string> expected = {
        "ui_cover",  "ui_main",  "ui_role",  "ui_value_up", "ui_equip",    "ui_xiashan", "ui_dadian",
        "ui_video",  "ui_ts",    "ui_lian",  "ui_skill",    "ui_game",     "ui_change",  "ui_end",
        "ui_relive", "ui_pause", "ui_teach", "ui_help",     "ui_settings", "ui_logo",    "ui_load"};
    std::vector<std::string> names;
    // A set of the objects, so that two names pointing to one screen make it smaller than the
    // list.
    std::set<GameObject*> objects;
    for (const auto& [name, obj] : screens) {
        names.push_back(name);
        ASSERT_NE(obj, nullptr) << name;
        objects.insert(obj);
        EXPECT_EQ(obj->activeSelf(), name == "ui_cover") << name;
    }
    // Compared as a list, so the order counts too. A new screen has to be added here in its place.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(objects.size(), screens.size()) << "two names for one screen";
    EXPECT_EQ(game->screenObjects().size(), screens.size());
}

namespace {

// A copy of the shipped tables in a temp folder, one of which the test then breaks.
std::string brokenData(const std::string& file, const std::string& text) {
    namespace fs = std::filesystem;
    const fs::path dir = xh::test::scratchDir("xh_data_" + file);
    for (const auto& e : fs::directory_iterator(xh::test::dataDir())) fs::copy(e.path(), dir / e.path().filename());
    // An empty text stands for a table that is not there at all: the copy is removed, not left
    // empty.
    if (text.empty()) {
        fs::remove(dir / file);
    } else {
        // Binary, here and in shipped(), so that the line ends reach the loader as they are
        // written; the loader tells CRLF from LF.
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    return dir.string();
}

std::string shipped(const std::string& file) {
    std::ifstream in(xh::test::dataDir() + "/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Start-up with one table broken; the message it stops with, or "" when it starts.
std::string startUpError(const std::string& dataDir) {
    GameOptions o;
    o.dataDir = dataDir;
    o.assetDir = xh::test::assetDir();
    // A world, a host and a store in memory of its own for each call, so that one broken start
    // leaves nothing behind for the next.
    World w;
    ScriptedHost h;
    auto store = PlayerPrefs::open(":memory:");
    // Both the making of the game and its launch are inside, so it does not matter which of them
    // loads the tables. Only DataError becomes a message; any other exception gets out and fails
    // the test.
    try {
        Game g(w, *store, h, o);
        g.launch();
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(AppStartTest, BrokenTablesStopStartUpNamingTheirPlace) {
    struct Case {
        const char* file;
        std::string text;
        std::string expect;
    };
    const Case cases[] = {
        {"battle1.csv", "a,b,c,d,e,f\r\ncaption\r\n1,10,1,1,1,1\r\n2,10,1", "battle1.csv:4:4"},
        {"enemy2.csv", "n,hp,atk,speed\r\ncaption\r\nx,10,2,1.5\r\ny,abc,2,1\r\nz,1,1,1", "enemy2.csv:4:2"},
        {"value.csv", "", "value.csv"},
    };
    for (const Case& c : cases) {
        const std::string message = startUpError(brokenData(c.file, c.text));
        EXPECT_NE(message.find(c.expect), std::string::npos) << c.file << ": " << message;
    }
}

// One cell or line of a shipped table changed; start-up stops with exactly this message.
TEST(AppStartTest, ValuesOutsideTheirRangeAndMissingRowsStopStartUp) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
        bool cutToEnd = false;  // drop everything from `from` on
    };
    // Some limits depend on the rows before. A step of 70 s is refused with a limit of 60 because
    // the earlier ones have used 540 of the 600 s. The 2200 enemies come from 40 * (20 + 20) in
    // the first step and 15 * (20 + 20) in the second, and the second row is named because it
    // passes the 2000.
    const Case cases[] = {
        {"battle0.csv", "初入考场,40,1.00,1.00,1,0", "初入考场,40,1.00,1.00,1000000,0",
         "battle0.csv:3:5: 1000000 is outside 0..20 for add_num0"},
        {"battle1.csv", "灵狼探路,40,", "灵狼探路,-5,", "battle1.csv:3:2: -5 is outside 0..600 for step_time"},
        {"battle2.csv", "影卫试探,40,1.00,", "影卫试探,40,-1.00,",
         "battle2.csv:3:3: -1.00 is outside 0.1..100 for hp_bs"},
        {"battle2.csv", "影卫试探,40,1.00,1.00,", "影卫试探,40,1.00,0,",
         "battle2.csv:3:4: 0 is outside 0.1..100 for atk_bs"},
        {"battle0.csv", "石傀将至,60,", "石傀将至,70,",
         "battle0.csv:20:2: 70 is outside 0..60 for step_time (the steps so far would outlast the 600 s timer)"},
        {"battle0.csv", "初入考场,40,1.00,1.00,1,0\r\n调息,15,1.00,1.00,0,0",
         "初入考场,40,1.00,1.00,20,20\r\n调息,15,1.00,1.00,20,20",
         "battle0.csv:4:5: the steps so far start 2200 enemies, more than the 2000 one battle may hold"},
        {"enemy0.csv", "试炼木偶,8,", "试炼木偶,-8,", "enemy0.csv:3:2: -8 is outside 1..1000000 for en_hp"},
        {"enemy1.csv", "幽冥狼,12,8,1.6", "幽冥狼,12,8,1e9", "enemy1.csv:3:4: 1e9 is outside 0..20 for speed"},
        {"enemy2.csv", "玄冥老人,5000,24,", "玄冥老人,5000,-24,",
         "enemy2.csv:5:3: -24 is outside 0..100000 for en_atk"},
        {"skill_atk.csv", "分影,普攻同时射向最近的2个敌人,2,", "分影,普攻同时射向最近的2个敌人,-2,",
         "skill_atk.csv:3:3: -2 is outside 0..200 for skill_value0"},
        {"equip.csv", ",40,80,2,4,", ",40,-80,2,4,", "equip.csv:3:4: -80 is outside 0..1000000 for need_money"},
        {"equip.csv", ",40,80,2,4,", ",40,80,2,9,", "equip.csv:3:6: 9 is outside 0..7 for value_index"},
        {"equip.csv", ",40,80,2,4,", ",140,80,2,4,", "equip.csv:3:3: 140 is outside 0..100 for max_value of 闪避"},
        {"value.csv", "生命,200", "生命,0", "value.csv:3:2: 0 is outside 1..1000000 for start_value of 生命"},
        {"value.csv", "闪避,5", "闪避,+500", "value.csv:7:2: +500 is outside 0..100 for start_value of 闪避"},
        // Rows and columns the screens and battles index.
        {"equip.csv", "\r\n魂力恢复,", "",
         "equip.csv:6:1: the table has 3 data rows, the game needs 4 (the pieces of the equipment screen)", true},
        {"value.csv", "\r\n魂力恢复,2", "",
         "value.csv:10:1: the table has 7 data rows, the game needs 8 (the hero's eight values)", true},
        {"equip.csv", ",info,info_max", "",
         "equip.csv:1:7: the header has 6 cells, the game reads info_max in column 8"},
    };
    // The tables as shipped have to start, or the messages below would prove nothing about the
    // changes.
    EXPECT_EQ(startUpError(xh::test::dataDir()), "");
    for (const Case& c : cases) {
        std::string text = shipped(c.file);
        const size_t at = text.find(c.from);
        // Stops the test when a shipped table no longer has this text; replacing at npos would
        // throw.
        ASSERT_NE(at, std::string::npos) << c.file << ": " << c.from;
        // npos as the length replaces everything up to the end of the file, which is how whole
        // rows or header cells are dropped.
        text.replace(at, c.cutToEnd ? std::string::npos : std::strlen(c.from), c.to);
        EXPECT_EQ(startUpError(brokenData(c.file, text)), c.message) << c.file << ": " << c.to;
    }  // The same table as an editor may save it: LF line ends, or a final line end.
    std::string lf = shipped("skill_atk.csv");
    // Takes out the CR of each CRLF until none is left, which leaves the file with LF alone.
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    EXPECT_EQ(
        startUpError(brokenData("skill_atk.csv", lf)).rfind("skill_atk.csv:1:1: the line ends with LF alone; ", 0), 0u);
    const std::string skills = shipped("skill_atk.csv");
    const std::string finalEnd = startUpError(brokenData("skill_atk.csv", skills + "\r\n"));
    // The last line has no line end, so the number of lines is one more than the count of line
    // feeds. The message names this line, the one whose end is not wanted.
    const std::string lastLine = std::to_string(std::count(skills.begin(), skills.end(), '\n') + 1);
    EXPECT_EQ(finalEnd.rfind("skill_atk.csv:" + lastLine + ":1: the file ends with a line end; ", 0), 0u) << finalEnd;
}

// Every ranged column of every table schema, at a value just past each end of its range, in the
// first data row: start-up stops naming the cell and the range, which pins both ends.
TEST(AppStartTest, EveryRangedColumnRefusesAValueJustPastEitherEnd) {
    struct Case {
        const char* file;
        int col;
        const char* name;
        const char* below;
        const char* above;
        const char* range;
    };
    // Columns are counted from 0 here and from 1 in the message. Whole-number columns step one
    // past the limit, such as 601 for 0..600; columns with decimals go past it by a fraction, such
    // as 0.09 or 100.5 for 0.1..100.
    const Case cases[] = {
        {"battle0.csv", 1, "step_time", "-1", "601", "0..600"},
        {"battle1.csv", 2, "hp_bs", "0.09", "100.5", "0.1..100"},
        {"battle2.csv", 3, "atk_bs", "0.09", "100.5", "0.1..100"},
        {"battle0.csv", 4, "add_num0", "-1", "21", "0..20"},
        {"battle1.csv", 5, "add_num1", "-1", "21", "0..20"},
        {"enemy0.csv", 1, "en_hp", "0", "1000001", "1..1000000"},
        {"enemy1.csv", 2, "en_atk", "-1", "100001", "0..100000"},
        {"enemy2.csv", 3, "speed", "-0.5", "20.5", "0..20"},
        {"skill_atk.csv", 2, "skill_value0", "-0.5", "200.5", "0..200"},
        {"skill_atk.csv", 3, "skill_value1", "-0.5", "200.5", "0..200"},
        {"skill_atk.csv", 4, "skill_value2", "-0.5", "200.5", "0..200"},
        {"skill_atk.csv", 5, "skill_value3", "-0.5", "200.5", "0..200"},
        {"equip.csv", 2, "max_value", "-1", "1000001", "0..1000000"},
        {"equip.csv", 3, "need_money", "-1", "1000001", "0..1000000"},
        {"equip.csv", 4, "video_add_num", "-1", "1001", "0..1000"},
        {"equip.csv", 5, "value_index", "-1", "8", "0..7"},
    };
    for (const Case& c : cases) {
        for (const char* value : {c.below, c.above}) {
            // The first data row (line 3), split at its commas, with cell `col` replaced.
            std::string text = shipped(c.file);
            size_t start = 0;
            for (int line = 1; line < 3; ++line) start = text.find("\r\n", start) + 2;
            size_t cell = start;
            // Passes one comma for each column before the wanted one; for column 0 it would stay
            // at the start of the line.
            for (int i = 0; i < c.col; ++i) cell = text.find(',', cell) + 1;
            // The cell ends at a comma or, when it is the last of its line, at the CR.
            const size_t end = text.find_first_of(",\r", cell);
            text.replace(cell, end - cell, value);
            const std::string expected = std::string(c.file) + ":3:" + std::to_string(c.col + 1) + ": " + value +
                                         " is outside " + c.range + " for " + c.name;
            EXPECT_EQ(startUpError(brokenData(c.file, text)), expected) << c.file << " " << c.name << " = " << value;
        }
    }
}

// A decimal comma is a longer line: the table still loads (the extra cells dropped), and
// start-up says where, so the shift of every later cell does not pass unseen.
TEST(AppStartTest, CellsBeyondTheHeaderAreDroppedWithALogLineNamingThem) {
    std::string text = shipped("enemy1.csv");
    const size_t at = text.find("幽冥狼,12,8,1.6");
    ASSERT_NE(at, std::string::npos);
    // The speed 1.6 written as "1,6" with an extra "x" makes six cells where the header has four.
    // The speed is then read as 1, and "6" and "x" are left over.
    text.replace(at, std::strlen("幽冥狼,12,8,1.6"), "幽冥狼,12,8,1,6,x");
    GameOptions o;
    o.dataDir = brokenData("enemy1.csv", text);
    o.assetDir = xh::test::assetDir();
    World w;
    ScriptedHost h;
    auto store = PlayerPrefs::open(":memory:");
    Game g(w, *store, h, o);
    g.launch();
    // Column 3 of the first data row, read from the loaded table: the part before the comma has
    // become the speed.
    EXPECT_EQ(CsvManager::Instance()->enemy_data[1].cell(3, 0), "1");
    const auto& lines = w.log().lines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "enemy1.csv:3: 2 cells beyond the header's 4 dropped: \"6\",\"x\""), 1);
    // The word appears in one line of the whole log, so the other tables, unchanged, cause no such
    // line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("dropped") != std::string::npos; }),
              1);
}
