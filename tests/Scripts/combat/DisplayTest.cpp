// The battle display, floating labels, the death drop and the walls that follow the view.
#include "Scripts/battle/SpItem.h"
#include "Scripts/battle/SpNum.h"
#include "platform/camera/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/Scripts/combat/CombatFixture.h"

using namespace xh;

namespace {

// Calls the battle controller's display methods directly and reads back what they leave behind:
// strings, bar fills, floating labels, dropped items and wall positions. The tests that need a
// particular widget create it and put it in the controller before the call. Spacing between
// numbers is judged by turning labels into rectangles with inkBox and comparing two of them with
// gapBetween. Time moves only through steps, so labels added with no step between them belong to
// the same moment, and the spreading tests depend on that.
class DisplayTest : public test::CombatFixture {
protected:
    Text* text(const char* name) { return world.createObject(name)->addComponent<Text>(); }
    Image* image(const char* name) { return world.createObject(name)->addComponent<Image>(); }

    // The box a number's ink covers as it shows (a big one at scale 1.5).
    struct Box {
        float left, right, bottom, top;
    };
    // The ink size comes from the length of the string, not its glyphs, so this suits digits and
    // signs but not multi-byte text. The 1.4 threshold lies between the two scales in use: an
    // ordinary number has an em of 1.3 x 0.4 = 0.52, a big one 1.5 x 0.5 = 0.75.
    Box inkBox(const SpNum::Shown& n) const {
        const float em = n.scale * (n.scale > 1.4f ? game->sp_num->bigNum.size : game->sp_num->num.size);
        SpNum::Ink ink = SpNum::inkOf(n.text.size(), em);
        const Vec3 p = n.position;
        return {p.x - ink.left, p.x + ink.right, p.y - ink.below, p.y + ink.above};
    }
    // How far apart two numbers' ink is: the larger of the gaps across and up; 0 or less when
    // they touch or overlap.
    float gapBetween(const SpNum::Shown& a, const SpNum::Shown& b) const {
        Box p = inkBox(a), q = inkBox(b);
        // Separation on one axis is enough for two numbers to be readable, hence the maximum. With
        // equal heights of 0.5 and spans 0 to 1 and 1.2 to 2.2, the gap across is 0.2 and the one
        // up is -0.5, so the result is 0.2.
        return std::max(std::max(q.left - p.right, p.left - q.right), std::max(q.bottom - p.top, p.bottom - q.top));
    }
};

TEST_F(DisplayTest, BarsAndTexts) {
    game->txt_get_money = text("money");
    game->txt_role_hp = text("hp");
    game->txt_role_mp = text("mp");
    game->img_hp = image("hp_bar");
    game->img_mp = image("mp_bar");
    App::base_hp_add = 100;
    App::base_mp = 50;
    App::base_use_mp = 50;
    game->dealUI();
    EXPECT_EQ(game->txt_role_hp->text, "100/ 100");
    EXPECT_EQ(game->txt_get_money->text, "0");
    EXPECT_EQ(game->txt_role_mp->text, "50/ 50");

    // Health is kept as damage taken and shown as the maximum less that: 100 - 20 gives 80 and a
    // fill of 0.8. Soul power is kept as what is left, so 45 of 50 is shown as it stands, with a
    // fill of 0.9.
    App::game_del_hp = 20;
    App::game_get_money = 7;
    App::base_use_mp = 45;
    game->dealUI();
    EXPECT_EQ(game->txt_role_hp->text, "80/ 100");
    EXPECT_FLOAT_EQ(game->img_hp->fillAmount, 0.8f);
    EXPECT_EQ(game->txt_get_money->text, "7");
    EXPECT_EQ(game->txt_role_mp->text, "45/ 50");
    EXPECT_FLOAT_EQ(game->img_mp->fillAmount, 0.9f);

    // No soul power at all is a value the profile allows: the bar is empty, not 0 / 0.
    App::base_mp = App::base_use_mp = 0;
    game->dealUI();
    EXPECT_EQ(game->txt_role_mp->text, "0/ 0");
    // A float 0 / 0 is NaN, which this comparison does not accept as equal to anything, so the
    // check fails if the division is ever done unguarded.
    EXPECT_FLOAT_EQ(game->img_mp->fillAmount, 0.0f);
}

TEST_F(DisplayTest, BossBarShowsWithItsFill) {
    GameObject* bar = world.createObject("img_boss_hp");
    bar->setActive(false);
    game->img_boss_hp = bar;
    game->game_boss_hp = image("fill");
    EnemyGame* boss = enemy({0, 0}, 800, EnemyType::Boss);
    // The helper sets current and maximum health to the same 800, so the current value is lowered
    // afterwards to get a fill of 200 / 800 = 0.25.
    boss->enemy_hp = 200;
    game->dealBossHp(*boss);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_FLOAT_EQ(game->game_boss_hp->fillAmount, 0.25f);
}

TEST_F(DisplayTest, TimeText) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions of a second are dropped, not rounded: 61.9 counts as 61 and gives 01:01, where
    // rounding would give 01:02. Both fields are padded to two digits.
    for (Case c : {Case{600, "10:00"}, Case{59, "00:59"}, Case{0, "00:00"}, Case{61.9f, "01:01"}, Case{3599, "59:59"}})
        EXPECT_EQ(UI_Game::TimeToString(c.seconds), c.text) << c.seconds;
}

TEST_F(DisplayTest, NumberStyles) {
    struct Case {
        int type;
        const char* text;
        Color color;
    };
    // Equal in value to the white of style 0, so for styles 11 and 3 the colour check cannot tell
    // a colour that was set from one left as the template had it.
    const Color templateWhite = Color::rgba(255, 255, 255, 255);
    const Case cases[] = {
        {0, "42", Color::rgba(255, 255, 255, 255)},
        {1, "+42", Color::rgba(255, 255, 0, 255)},
        {10, "+42", Color::rgba(0, 255, 0, 255)},
        {11, "42", templateWhite},
        {3, "", templateWhite},  // unknown style: the template's own text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        game->addGameNum({1, 2, 0}, 42, c.type);
        auto shown = labels(false);
        // One label is expected because the clean-up at the end of the previous pass emptied the
        // list. Asserting it stops the test before shown[0] could read past an empty vector.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].color, c.color);
        game->cleanGame();  // the battle's clean-up takes every label
        EXPECT_EQ(game->sp_num->count(), 0u);
    }
}

TEST_F(DisplayTest, LabelsRiseOneUnitInHalfASecondThenGo) {
    game->addGameNum({1, 2, 0}, 5, 0);
    game->addGameBigNum({1, 2, 0}, 9);
    game->addGameStr({1, 2, 0}, "闪避", 1);
    game->addGameStr({1, 2, 0}, "目标太远", 0);
    game->addGameStr({1, 2, 0}, "?", 7);

    auto nums = labels(false);
    auto strs = labels(true);
    ASSERT_EQ(nums.size(), 2u);
    ASSERT_EQ(strs.size(), 3u);
    EXPECT_EQ(nums[1].text, "9");
    Color bigColour = game->sp_num->bigNum.color;
    EXPECT_EQ(nums[1].color, bigColour);  // a big hit keeps its template's colour
    // If the big template were plain white, the check above could not tell its colour from that of
    // an ordinary number.
    EXPECT_NE(bigColour, Color::rgba(255, 255, 255, 255));
    EXPECT_EQ(strs[0].color, Color::rgba(255, 255, 0, 255));
    EXPECT_EQ(strs[1].color, Color::rgba(255, 255, 255, 255));
    EXPECT_EQ(strs[2].text, "?");

    // The second number of the same moment at the same spot stands aside to the right, clear
    // of the first (texts do not move).
    const float y0[5] = {2.8f, 2.8f, 3, 3, 3}, scale[5] = {1.3f, 1.5f, 1.3f, 1.3f, 1.3f};
    auto all = game->sp_num->shown();  // in the order they were added
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_NEAR(all[i].position.y, y0[i], 1e-5);
        if (i != 1) {
            EXPECT_NEAR(all[i].position.x, 1, 1e-5);
        }
        EXPECT_FLOAT_EQ(all[i].scale, scale[i]);
    }
    EXPECT_GT(all[1].position.x, 1);
    EXPECT_GT(gapBetween(all[0], all[1]), 0);
    steps(24);  // 0.48 s: nearly there
    all = game->sp_num->shown();
    ASSERT_EQ(all.size(), 5u);
    // The rise is even: 0.48 s of the 0.5 s gives 0.96 of the one unit. The label that was moved
    // aside rises with the rest.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i].position.y, y0[i] + 0.96f, 1e-3);
    // Now at 26 steps, or 0.52 s, just past the end of the rise.
    steps(2);
    EXPECT_EQ(game->sp_num->count(), 0u);
}

TEST_F(DisplayTest, NumbersOfOneStepAtOneSpotAreSpreadSoEachCanBeRead) {
    // Six hits on one enemy in one step, one on another enemy well away.
    for (int i = 0; i < 6; ++i) game->addGameNum({1, 2, 0}, 30, 0);
    game->addGameNum({6, 2, 0}, 30, 0);
    auto nums = labels(false);
    ASSERT_EQ(nums.size(), 7u);
    // Compares all 15 pairs, not just neighbours, since a number moved clear of one could land on
    // another.
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = i + 1; j < 6; ++j) EXPECT_GT(gapBetween(nums[i], nums[j]), 0) << i << " and " << j;
    EXPECT_NEAR(nums[0].position.x, 1, 1e-5) << "the first stays where a number goes";
    EXPECT_NEAR(nums[6].position.x, 6, 1e-5) << "one elsewhere is not moved";
    EXPECT_NEAR(nums[6].position.y, 2.8f, 1e-5);
    // The next step starts afresh.
    steps(1);
    // The earlier numbers are still on show, barely risen, yet the new one is not pushed aside:
    // spreading takes account of the numbers of the current step alone.
    game->addGameNum({1, 2, 0}, 30, 0);
    nums = labels(false);
    EXPECT_NEAR(nums.back().position.x, 1, 1e-5);
    EXPECT_NEAR(nums.back().position.y, 2.8f, 1e-5);
}

TEST_F(DisplayTest, AHeapOfNumbersAtOneSpotStaysWithinEightRowsOfIt) {
    // A blast over a packed crowd: 200 numbers around one spot in one step.
    for (int i = 0; i < 200; ++i) game->addGameNum({1 + 0.001f * static_cast<float>(i % 7), 2, 0}, 30, 0);
    auto nums = labels(false);
    ASSERT_EQ(nums.size(), 200u);
    float top = 0;
    for (const auto& n : nums) top = std::max(top, n.position.y);
    // Three numbers fit in a row, so the fourth is the first of the second row, and its height
    // above the first number gives the row spacing without relying on a fixed figure. Eight rows
    // of three make the 24 places checked below.
    const float row = nums[3].position.y - nums[0].position.y;
    EXPECT_GT(row, 0);
    EXPECT_NEAR(top, 2.8f + 7 * row, 1e-3) << "the eighth row is the highest";
    // The first 24 still take 24 places clear of each other.
    for (size_t i = 0; i < 24; ++i)
        for (size_t j = i + 1; j < 24; ++j) EXPECT_GT(gapBetween(nums[i], nums[j]), 0) << i << " and " << j;
}

TEST_F(DisplayTest, NumbersOfOneStepNeverTouchUpToTheTwentyFourPlacesOfASpot) {
    // The font's digits stand 0.55 of the text size apart: two of them at a number's size
    // (0.4 x 1.3) are that wide before their shadow.
    EXPECT_GE(game->sp_num->numInk(10, 0).width(), 2 * 0.55f * 0.4f * 1.3f);
    EXPECT_GE(game->sp_num->bigNumInk(10).width(), 2 * 0.55f * 0.5f * 1.5f);
    struct Hit {
        Vec2 at;
        int value;
        bool big;
    };
    // At 0.55 apart, two-digit numbers 0.572 wide or more would already overlap their neighbours
    // if none of them moved.
    auto row = [](int n, float apart, int value) {
        std::vector<Hit> hits;
        for (int i = 0; i < n; ++i) hits.push_back({{static_cast<float>(i) * apart, 0}, value, false});
        return hits;
    };
    auto spot = [](int n, Vec2 at, int value, bool big, float jitter = 0) {
        std::vector<Hit> hits;
        for (int i = 0; i < n; ++i) hits.push_back({at + Vec2{jitter * static_cast<float>(i % 3), 0}, value, big});
        return hits;
    };
    // Keeps the order, with all of the first group added before the second; later numbers have to
    // find room around earlier ones.
    auto both = [](std::vector<Hit> a, const std::vector<Hit>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<Hit> hits;
    };
    const Case cases[] = {
        {"a crowd in a row, 0.55 apart, one 10 each", row(6, 0.55f, 10)},
        {"a crowd in a row, 0.3 apart, one 10 each", row(8, 0.3f, 10)},
        {"three hits on the boss a pixel or two apart", spot(3, {0, 0}, 10, false, 0.03f)},
        {"three critical hits on the boss", spot(3, {0, 0}, 10, true)},
        {"24 hits on one enemy", spot(24, {0, 0}, 10, false)},
        {"24 critical hits of 100 on one enemy", spot(24, {0, 0}, 100, true)},
        {"hits and critical hits mixed on one enemy", both(spot(8, {0, 0}, 10, false), spot(8, {0, 0}, 10, true))},
        {"a wide number among narrow ones", both(spot(5, {0, 0}, 7, false), spot(5, {0, 0}, 12345, false))},
        {"two enemies side by side, 12 each", both(spot(12, {0, 0}, 10, false), spot(12, {0.3f, 0.1f}, 10, false))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Hit& h : c.hits) {
            if (h.big)
                game->addGameBigNum({h.at.x, h.at.y, 0}, h.value);
            else
                game->addGameNum({h.at.x, h.at.y, 0}, h.value, 0);
        }
        auto nums = labels(false);
        ASSERT_EQ(nums.size(), c.hits.size());
        for (size_t i = 0; i < nums.size(); ++i)
            for (size_t j = i + 1; j < nums.size(); ++j)
                EXPECT_GT(gapBetween(nums[i], nums[j]), 0.02f)
                    << nums[i].text << " at " << nums[i].position.x << ", " << nums[i].position.y << " and "
                    << nums[j].text << " at " << nums[j].position.x << ", " << nums[j].position.y;
        // Without this the old labels would still be counted in the next case's size check.
        game->sp_num->clear();
        steps(1);  // the next case is a step of its own
    }
}

TEST_F(DisplayTest, AnOrdinaryDeathDropsOneCoinNearbyAndABossNone) {
    EnemyGame* minion = enemy({3, -2});
    game->addDead(*minion, 1);
    auto items = under<SpItem>(game->hun_layer);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->item_index, ItemType::Money1);
    Vec3 p = items[0]->transform().position();
    EXPECT_LE(std::fabs(p.x - 3), 0.5f);
    // Adding 2 measures the distance from the enemy's y of -2; the coin may be up to half a unit
    // off on each axis.
    EXPECT_LE(std::fabs(p.y + 2), 0.5f);
    EXPECT_TRUE(items[0]->gameObject().compareTag("item"));
    // Only the coin's picture shows.
    for (size_t i = 0; i < items[0]->img_item.size(); ++i) EXPECT_EQ(items[0]->img_item[i]->activeSelf(), i == 0);

    EnemyGame* boss = enemy({0, 0}, 100, EnemyType::Boss);
    game->addDead(*boss, 3);
    // The count is still the one coin of the first death, so the boss added nothing.
    EXPECT_EQ(under<SpItem>(game->hun_layer).size(), 1u);
}

TEST_F(DisplayTest, WallsFollowTheEdgesOfTheView) {
    GameObject* camObj = world.createObject("camera");
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 7;
    camObj->transform().setPosition({5, 3, -10});
    game->main_camera = cam;
    for (auto& w : game->bullet_move_wide) w = wall({0, 0}, {1, 1});
    game->dealMoveWide();
    // The camera size is half the view's height, so half the width is that times the aspect ratio.
    float half = 7 * cam->aspect();
    // The array order is part of the contract: left, right, top, bottom. With the camera at y 3
    // and a half height of 7, top and bottom are at 10 and -4. Depth stays 0 although the camera
    // is at -10.
    const Vec3 expected[4] = {{5 - half, 3, 0}, {5 + half, 3, 0}, {5, 10, 0}, {5, -4, 0}};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = game->bullet_move_wide[static_cast<size_t>(i)]->transform().position();
        EXPECT_NEAR(p.x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(p.y, expected[i].y, 1e-3) << i;
        EXPECT_EQ(p.z, 0) << i;
    }
}

}  // namespace
