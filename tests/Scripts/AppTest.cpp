// Start-up, the battle context hand-over, the profile rules and the table loader at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Scripts/App.h"
#include "Scripts/CsvManager.h"
#include "Scripts/Logo.h"
#include "Scripts/UI_Cover.h"
#include "Scripts/UI_End.h"
#include "Scripts/UI_Main.h"
#include "tests/support/GameFixture.h"

using namespace xh;
using xh::test::GameFixture;

namespace {

bool visible(const Component* c) {
    return c && c->gameObject().activeInHierarchy();
}

int count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

class AppTest : public GameFixture {};

}  // namespace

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
    EXPECT_EQ(count(host.calls(), "initGameSDK"), 0);

    app->ui_logo->btnPress(7);  // not a choice
    EXPECT_TRUE(visible(app->ui_logo.get()));
    app->ui_logo->btnPress(1);
    EXPECT_FALSE(visible(app->ui_logo.get()));
    EXPECT_EQ(App::has_agree(), 1);
    EXPECT_EQ(count(host.calls(), "initGameSDK"), 1);
}

TEST_F(AppTest, LaterRunStartsTheHostOnceAndKeepsTheAgreementHidden) {
    prefs->setInt("has_agree", 1);
    boot();
    App* app = App::Instance();
    EXPECT_FALSE(visible(app->ui_logo.get()));
    EXPECT_TRUE(visible(app->ui_cover.get()));
    frames(30);
    EXPECT_EQ(count(host.calls(), "initGameSDK"), 1);
}

TEST_F(AppTest, DecliningTheAgreementQuits) {
    boot();
    App::Instance()->ui_logo->btnPress(0);
    EXPECT_TRUE(game->quitRequested());
    EXPECT_EQ(App::has_agree(), 0);
}

TEST_F(AppTest, SecondAppIsDestroyedAndTheFirstStays) {
    boot();
    App* first = App::Instance();
    Ref<GameObject> dup = world.createObject("App (copy)");
    dup->addComponent<App>();
    frames(1);
    EXPECT_FALSE(dup);
    EXPECT_EQ(App::Instance(), first);
}

TEST_F(AppTest, ResultIsStoredBeforeTheResultScreenOpens) {
    boot();
    App::game_result = App::Result_type::Count;
    App::Instance()->resultGame(App::Result_type::Lose);
    EXPECT_EQ(App::game_result, App::Result_type::Lose);
    EXPECT_TRUE(visible(App::Instance()->ui_end.get()));
}

TEST_F(AppTest, FreshProfileReadsItsDefaults) {
    boot();
    EXPECT_EQ(App::total_money(), 200);
    EXPECT_EQ(App::is_sound(), 1);
    for (const auto& [key, def] : App::plainKeys()) {
        if (std::string(key) != "total_money" && std::string(key) != "is_sound") {
            EXPECT_EQ(def, 0) << key;
        }
    }
    const CsvTable& values = CsvManager::Instance()->value_data;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(App::getBaseValue(i), cellInt(values, 1, i)) << i;
    EXPECT_EQ(App::getSkillLevel(3), 0);
    EXPECT_FALSE(prefs->hasKey("total_money"));  // reading writes nothing
    EXPECT_EQ(App::getValueName(6), values.cell(0, 6));
}

TEST_F(AppTest, IndexedKeysUseThePrefixAndTheDecimalIndex) {
    boot();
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
    const Case cases[] = {
        {{2026, 1, 31}, true},                          // first run: day_time starts at 0
        {{2026, 1, 31}, false},                         // same day
        {{2026, 2, 1}, false},                          // 31 January and 1 February are both day 61
        {{2026, 2, 2}, true},   {{2027, 2, 2}, false},  // the year plays no part
    };
    for (const Case& c : cases) {
        App::has_sign_normal(1);
        App::has_sign_video(1);
        size_t before = world.log().lines().size();
        world.clock().setToday(c.date);
        App::Instance()->resetDay();
        bool reset = world.log().lines().size() > before;
        EXPECT_EQ(reset, c.resets) << c.date.month << "-" << c.date.day;
        if (reset) {
            EXPECT_EQ(world.log().lines().back(), "====== resetDay =====");
        }
        EXPECT_EQ(App::day_time(), c.date.month * 30 + c.date.day);
        EXPECT_EQ(App::has_sign_normal(), c.resets ? 0 : 1);
        EXPECT_EQ(App::has_sign_video(), c.resets ? 0 : 1);
    }
}

TEST_F(AppTest, RandomSortListKeepsElementsAndIsUniform) {
    boot();
    EXPECT_TRUE(App::RandomSortList(std::vector<int>{}).empty());
    EXPECT_EQ(App::RandomSortList(std::vector<int>{9}), std::vector<int>{9});
    const std::vector<int> in = {1, 2, 3};
    std::map<std::vector<int>, int> seen;
    for (int i = 0; i < 6000; ++i) {
        auto out = App::RandomSortList(in);
        ASSERT_TRUE(std::is_permutation(out.begin(), out.end(), in.begin()));
        ++seen[out];
    }
    EXPECT_EQ(in, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, n] : seen) EXPECT_NEAR(n, 1000, 150);
}

namespace {

// A copy of the shipped tables in a temp folder, one of which the test then breaks.
std::string brokenData(const std::string& file, const std::string& text) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / ("xh_data_" + file);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(xh::test::dataDir())) fs::copy(e.path(), dir / e.path().filename());
    if (text.empty()) {
        fs::remove(dir / file);
    } else {
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    return dir.string();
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
        GameOptions o;
        o.dataDir = brokenData(c.file, c.text);
        World w;
        ScriptedHost h;
        auto store = PlayerPrefs::open(":memory:");
        try {
            Game g(w, *store, h, o);
            g.launch();
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}
