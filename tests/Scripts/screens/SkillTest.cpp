// The skills screen: four rows a skill built from the template, learnt one level at a time by
// video, all of them on the screen.
#include <gtest/gtest.h>

#include "Scripts/core/CsvManager.h"
#include "Scripts/core/SkillKinds.h"
#include "Scripts/screens/ImgSkill.h"
#include "Scripts/screens/UI_Skill.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// The skills screen is checked as a flat list of rows, four to a skill, so row i stands for skill
// i / 4 at level i % 4. Tests write the learnt levels to the profile first and then open the
// screen, which builds its rows from them. Learning goes from a row's control through the video
// dialog to the host's answer, and after that the stored level, the marks and the notice are
// compared.
constexpr int kRows = kSkillCount * kSkillLevelsOffered;

class SkillTest : public test::ScreenFixture {
protected:
    // Needs the hub on the screen, since it presses one of the hub's controls. Base value 6 is
    // written before the click so that it is in place when the screen opens.
    void openSkills() {
        App::setBaseValue(6, 41);
        run("click UI_Main.btnMain 4\n");
    }
    // Reopening the screen replaces its rows, so fetch the list again afterwards instead of using
    // pointers from before.
    std::vector<ImgSkill*> rows() { return app().ui_skill->rows(); }
    const CsvTable& table() { return CsvManager::Instance()->skill_atk_data; }
    // The table keeps five entries a skill although four rows are shown, hence the factor 5 here
    // and 4 for rows. Skill 3 at level 1 is entry 16 but row 13.
    std::string nameOf(int skill, int level) { return table().cell(0, skill * 5 + level); }
    // Which of a skill's four rows offer the learn control and which carry the mark.
    std::string marks(int skill) {
        std::string s;
        for (int level = 0; level < 4; ++level) {
            ImgSkill* row = rows()[static_cast<size_t>(skill) * 4 + static_cast<size_t>(level)];
            bool open = row->btn_open->activeSelf(), learnt = row->img_open->gameObject().activeSelf();
            // A row offering both at once becomes '?', which no expected string contains, so that
            // contradiction fails a test. A dot is a level that is neither learnt nor yet on
            // offer.
            s += open && learnt ? '?' : open ? 'o' : learnt ? 'x' : '.';
        }
        return s;
    }
};

class SkillStoredLevelTest : public SkillTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_F(SkillTest, ANewPlayerSeesEverySkillReadyAtItsFirstLevel) {
    bootToHub();
    openSkills();
    auto r = rows();
    ASSERT_EQ(r.size(), static_cast<size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
        const int skill = i / 4, level = i % 4;
        ImgSkill& row = *r[static_cast<size_t>(i)];
        EXPECT_EQ(row.skill_index, skill);
        EXPECT_EQ(row.level_index, level);
        // Levels count from 0 in the code and from 1 on the screen.
        EXPECT_EQ(text(row.txt_name), nameOf(skill, level) + " Lv." + std::to_string(level + 1));
        EXPECT_EQ(text(row.txt_info), table().cell(1, skill * 5 + level));
        EXPECT_EQ(row.img_icon->sprite, "skill_icon_" + std::to_string(skill));
        EXPECT_EQ(row.img_open->sprite, "skill_open_" + std::to_string(skill));
    }
    for (int skill = 0; skill < kSkillCount; ++skill) EXPECT_EQ(marks(skill), "o...") << skill;
}

// However many skills there are, every row shows whole, under the title bar, on no other row.
TEST_F(SkillTest, EveryRowLiesOnTheScreenBelowTheBarAndOnNoOther) {
    bootToHub();
    openSkills();
    GameObject& screen = app().ui_skill->gameObject();
    const Rect whole = boundsOf(layoutOf(screen));
    const Rect bar = boundsOf(layoutOf(*screen.findChild("top_bar")));
    auto overlap = [](const Rect& a, const Rect& b) {
        // The comparisons are strict, so rows that only share an edge do not overlap: one from 0
        // to 10 and the next from 10 to 20 pass.
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    std::vector<Rect> bodies;
    for (ImgSkill* row : rows()) bodies.push_back(boundsOf(layoutOf(*row->gameObject().findChild("body"))));
    ASSERT_EQ(bodies.size(), static_cast<size_t>(kRows));
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Rect& r = bodies[i];
        EXPECT_TRUE(whole.contains(r.min()) && whole.contains(r.max())) << "row " << i << " leaves the screen";
        EXPECT_FALSE(overlap(r, bar)) << "row " << i << " under the title bar";
        // Comparing with earlier rows only takes each pair once and never a row with itself.
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(r, bodies[j])) << "rows " << j << " and " << i;
    }
}

TEST_F(SkillTest, LevelsAreLearntStrictlyInOrder) {
    bootToHub();
    openSkills();
    std::string err;
    // Row 13 is the second level of skill 3. With the first not learnt its control is hidden, so
    // the script stops with code 2.
    EXPECT_EQ(runFailing("click ImgSkill[13].btnOpen\n", err), 2);
    EXPECT_NE(err.find("line 1: no visible control for ImgSkill[13].btnOpen"), std::string::npos) << err;

    run("click ImgSkill[12].btnOpen\nclick UI_Video.btnVideo 1\n");
    finishVideo(false);
    EXPECT_EQ(App::getSkillLevel(3), 0) << "an unfinished video teaches nothing";
    // The dialog stays up after the failed video, so it can be pressed again without going back to
    // the row.
    run("click UI_Video.btnVideo 1\n");
    finishVideo(true);
    EXPECT_EQ(App::getSkillLevel(3), 1);
    EXPECT_EQ(marks(3), "xo..");
    EXPECT_EQ(notice(), "领悟 " + nameOf(3, 0) + " Lv.1");
    EXPECT_EQ(marks(2), "o...") << "other skills are untouched";

    // The notice is closed first. Row 13, refused above, now has its control because level 1 is
    // learnt.
    run("click UI_TS.btnClose\nclick ImgSkill[13].btnOpen\nclick UI_Video.btnVideo 1\n");
    finishVideo(true);
    EXPECT_EQ(App::getSkillLevel(3), 2);
    EXPECT_EQ(marks(3), "xxo.");
    EXPECT_EQ(notice(), "领悟 " + nameOf(3, 1) + " Lv.2");
}

TEST_P(SkillStoredLevelTest, AFullyLearntSkillShowsFourMarks) {
    bootToHub();
    App::setSkillLevel(5, GetParam());
    openSkills();
    EXPECT_EQ(marks(5), "xxxx");
}

// 4 is exactly the number of rows; 5 and 9 lie beyond it and must still give four marks.
INSTANTIATE_TEST_SUITE_P(Levels, SkillStoredLevelTest, ::testing::Values(4, 5, 9));

TEST_F(SkillTest, ReopeningRebuildsTheListFromTheProfileAtTheTop) {
    bootToHub();
    App::setSkillLevel(0, 2);
    openSkills();
    std::vector<ImgSkill*> first = rows();
    // Moving the list away from its origin gives the reopening something to reset; otherwise the
    // position check would pass by itself.
    app().ui_skill->sk_content->transform().setLocalPosition({0, -300, 0});
    run("click UI_Skill.btnClose\nclick UI_Main.btnMain 4\n");
    frames(1);
    std::vector<ImgSkill*> second = rows();
    ASSERT_EQ(second.size(), static_cast<size_t>(kRows));
    EXPECT_EQ(app().ui_skill->sk_content->transform().localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(app().ui_skill->sk_content->transform().childCount(), kRows) << "the old rows are gone";
    // The first list serves only for its addresses; its rows are not read after the reopening.
    EXPECT_NE(second[0], first[0]);
    EXPECT_EQ(marks(0), "xxo.");
}
