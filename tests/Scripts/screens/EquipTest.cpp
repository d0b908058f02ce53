// Equipment: selecting an item, upgrading it for currency or by video, and its cap.
#include <gtest/gtest.h>

#include "Scripts/core/CsvManager.h"
#include "Scripts/screens/UI_Equip.h"
#include "Scripts/screens/UI_Main.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// Drives the equipment screen by scripted clicks and checks its texts, marks and buttons, the
// stored values and the money. Expected figures are read from the same table the game uses,
// addressed as column then item, so the tests hold when the table's numbers change. An item has to
// be selected before an upgrade, because the upgrade applies to the selection. Values are set up
// through App after the boot and before the clicks that show them.
class EquipTest : public test::ScreenFixture {
protected:
    UI_Equip& equip() { return *app().ui_equip; }
    const CsvTable& table() { return CsvManager::Instance()->equip_data; }
    // Gives the index of the marked item, -1 when none is marked and -2 when several are, so
    // comparing with one index also proves that no second mark is left.
    int marked() {
        int which = -1, count = 0;
        // The comma keeps both the index and the count under the if without braces.
        for (size_t i = 0; i < equip().img_equip.size(); ++i)
            if (equip().img_equip[i]->findChild("img_select")->activeSelf()) which = static_cast<int>(i), ++count;
        return count > 1 ? -2 : which;
    }
    // True when both buttons are shown; one hidden button is enough to make it false.
    bool upgradable() { return shown(equip().btn_up[0]) && shown(equip().btn_up[1]); }
};

// The parameter is how much the player lacks of the price.
class EquipPriceTest : public EquipTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(EquipPriceTest, AnUpgradeCostsExactlyItsPrice) {
    const int short_by = GetParam();
    bootToHub();
    run("click UI_Main.btnMain 2\nclick UI_Equip.btnEquip 1\n");
    // For item 1, column 3 holds the price and column 5 the index of the base value that the
    // upgrade raises.
    const int price = cellInt(table(), 3, 1), raised = cellInt(table(), 5, 1);
    const int before = App::getBaseValue(raised);
    // With an argument total_money stores the amount, without one it reads it. Money equal to the
    // price must be enough.
    App::total_money(price - short_by);
    run("click UI_Equip.btnUp 0\n");
    if (short_by == 0) {
        EXPECT_EQ(App::total_money(), 0);
        EXPECT_EQ(App::getBaseValue(raised), before + 1);
        EXPECT_EQ(notice(), App::getValueName(raised) + " +1");
        // The hub's own display has to follow the purchase, though the equipment screen is the one
        // in front.
        EXPECT_EQ(text(app().ui_main->txt_money), "0");
    } else {
        EXPECT_EQ(App::total_money(), price - 1);
        // A refused purchase takes neither the money nor raises the value.
        EXPECT_EQ(App::getBaseValue(raised), before);
        EXPECT_EQ(notice(), "元宝不足");
    }
}

// 0 pays with the exact price, 1 falls a single coin short: the two sides of the limit.
INSTANTIATE_TEST_SUITE_P(Money, EquipPriceTest, ::testing::Values(0, 1));

TEST_F(EquipTest, ASelectedItemShowsItsRow) {
    bootToHub();
    run("click UI_Main.btnMain 2\n");
    // Opening the screen selects nothing, so the details stay hidden until an item is clicked.
    EXPECT_FALSE(shown(equip().info_layer));
    EXPECT_EQ(marked(), -1);
    run("click UI_Equip.btnEquip 2\n");
    EXPECT_TRUE(shown(equip().info_layer));
    EXPECT_EQ(text(equip().txt_name), table().cell(1, 2));
    // Item 2 raises base value 6, the speed, and the text joins its name with the value now
    // stored, not one from the table.
    EXPECT_EQ(text(equip().txt_value), "(" + table().cell(0, 2) + ": " + std::to_string(App::getBaseValue(6)) + ")");
    EXPECT_EQ(text(equip().txt_money), table().cell(3, 2));
    EXPECT_EQ(text(equip().txt_video), "提升" + table().cell(4, 2) + "点");
    EXPECT_EQ(text(equip().txt_info), table().cell(6, 2));
    EXPECT_TRUE(upgradable());
}

TEST_F(EquipTest, TheMarkFollowsTheSelectionAndAnUnknownUpgradeDoesNothing) {
    bootToHub();
    run("click UI_Main.btnMain 2\nclick UI_Equip.btnEquip 1\n");
    EXPECT_EQ(marked(), 1);
    run("click UI_Equip.btnEquip 3\n");
    EXPECT_EQ(marked(), 3);
    // Clicking the selected item again keeps its mark; the click is no toggle.
    run("click UI_Equip.btnEquip 3\n");
    EXPECT_EQ(marked(), 3);
    // The whole profile is compared, so a change to any stored value or to the money would be
    // noticed.
    auto before = state()["profile"];
    // Called directly with an index beyond the two upgrade buttons, 0 for money and 1 for video.
    equip().btnUp(2);
    EXPECT_EQ(state()["profile"], before);
    EXPECT_EQ(notice(), "");
    // Closing and opening again must forget the selection.
    run("click UI_Equip.btnClose\nclick UI_Main.btnMain 2\n");
    EXPECT_EQ(marked(), -1);
    EXPECT_FALSE(shown(equip().info_layer));
}

TEST_F(EquipTest, AVideoUpgradeStopsAtTheCapAndTheNoticeTellsTheGainMade) {
    bootToHub();
    // The boots: speed, capped by column 2, raised by column 4 per video.
    const int cap = cellInt(table(), 2, 2), gain = cellInt(table(), 4, 2);
    // A gain of 1 would reach the cap without being cut, and the test would prove nothing.
    ASSERT_GT(gain, 1);
    // One below the cap, so with a gain of 5, for example, only 1 is added and the notice must say
    // +1.
    App::setBaseValue(6, cap - 1);
    run("click UI_Main.btnMain 2\nclick UI_Equip.btnEquip 2\nclick UI_Equip.btnUp 1\nclick UI_Video.btnVideo 1\n");
    finishVideo(true);
    EXPECT_EQ(App::getBaseValue(6), cap);
    EXPECT_EQ(notice(), "速度 +1");
    // At the cap the text comes from column 7 in place of column 6.
    EXPECT_EQ(text(equip().txt_info), table().cell(7, 2));
    // Checked one by one, as upgradable() is already false when a single button is hidden.
    EXPECT_FALSE(shown(equip().btn_up[0]));
    EXPECT_FALSE(shown(equip().btn_up[1]));
}

TEST_F(EquipTest, AValueAlreadyOverItsCapIsShownAndLeftAlone) {
    bootToHub();
    const int cap = cellInt(table(), 2, 0);
    // A value above the cap is shown as it is: neither opening nor selecting cuts it back to the
    // cap.
    App::setBaseValue(4, cap + 5);
    run("click UI_Main.btnMain 2\nclick UI_Equip.btnEquip 0\n");
    EXPECT_EQ(text(equip().txt_info), table().cell(7, 0));
    EXPECT_FALSE(upgradable());
    EXPECT_EQ(text(equip().txt_value), "(" + table().cell(0, 0) + ": " + std::to_string(cap + 5) + ")");
    EXPECT_EQ(App::getBaseValue(4), cap + 5);
}
