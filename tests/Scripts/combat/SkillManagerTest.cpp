// The battle's skill list, built from the learnt levels and the shipped skill table.
#include <algorithm>
#include <map>
#include <vector>

#include "Scripts/battle/SkillManager.h"
#include "Scripts/core/App.h"
#include "Scripts/core/CsvManager.h"
#include "Scripts/core/SkillKinds.h"
#include "tests/support/GameFixture.h"

using namespace xh;

namespace {

// Boots the game, writes learnt levels through App and calls initGame(), then reads the records
// back from game_skill_list and getGameSkillByIndex(). The manager is a single shared instance, so
// a changed level is visible after initGame() has run again.
class SkillManagerTest : public test::GameFixture {
protected:
    SkillManager& skills() { return *SkillManager::Instance(); }
};

TEST_F(SkillManagerTest, NothingLearntMeansNoRecordsAndEveryLookupNone) {
    boot();
    skills().initGame();
    EXPECT_TRUE(skills().game_skill_list.empty());
    for (int i = 0; i < kSkillCount; ++i) EXPECT_EQ(skills().getGameSkillByIndex(i), nullptr) << i;
}

TEST_F(SkillManagerTest, LearntSkillsBecomeRecordsFromTheirRowsInIndexOrder) {
    boot();
    // Levels are stored out of index order (7, 3, 8), so the ascending order expected below has to
    // come from initGame().
    App::setSkillLevel(7, 1);
    App::setSkillLevel(3, 2);
    App::setSkillLevel(8, 4);
    skills().initGame();

    const auto& list = skills().game_skill_list;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].sk_index, 3);
    EXPECT_EQ(list[1].sk_index, 7);
    EXPECT_EQ(list[2].sk_index, 8);

    const SkillAll* s = skills().getGameSkillByIndex(3);
    ASSERT_NE(s, nullptr);
    // Stored levels count from 1 and sk_level from 0. A skill's data sits at row skill * 5 +
    // sk_level, so skill 3 at stored level 2 reads row 3 * 5 + 1 = 16, and skill 8 at level 4
    // reads row 8 * 5 + 3 = 43.
    EXPECT_EQ(s->sk_level, 1);
    const CsvTable& t = CsvManager::Instance()->skill_atk_data;
    EXPECT_EQ(s->skill_name, t.cell(0, 16));
    EXPECT_EQ(s->skill_info, t.cell(1, 16));
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(s->skill_value[static_cast<size_t>(c)], cellFloat(t, 2 + c, 16));
    EXPECT_FLOAT_EQ(skills().getGameSkillByIndex(8)->skill_value[0], cellFloat(t, 2, 43));

    // Not learnt: none, never a neighbour's record.
    EXPECT_EQ(skills().getGameSkillByIndex(4), nullptr);
    EXPECT_EQ(skills().getGameSkillByIndex(0), nullptr);
}

TEST_F(SkillManagerTest, EachBattleStartRebuildsTheList) {
    boot();
    App::setSkillLevel(5, 3);
    skills().initGame();
    ASSERT_NE(skills().getGameSkillByIndex(5), nullptr);
    // Level 0 means not learnt, so the rebuild must drop the record that the previous call made.
    App::setSkillLevel(5, 0);
    skills().initGame();
    EXPECT_TRUE(skills().game_skill_list.empty());
}

// The attack casts its extra skills after the volley in the order 3, 4, 5, and a shot's first
// hit places 1, 2, 6: the order in which their projectiles and effects take the random numbers.
// A skill added later casts after them.
TEST(SkillKinds, EachTriggerCastsItsSkillsInTheAttacksOrder) {
    std::map<SkillTrigger, std::vector<int>> by;
    for (const SkillKind& k : kSkillKinds) by[k.trigger].push_back(k.id);
    auto first = [&](SkillTrigger t, size_t n) {
        const std::vector<int>& ids = by[t];
        return std::vector<int>(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(std::min(n, ids.size())));
    };
    EXPECT_EQ(first(SkillTrigger::Volley, 2), (std::vector<int>{kSplitShot, kPiercing}));
    EXPECT_EQ(first(SkillTrigger::PaidAttack, 3), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(first(SkillTrigger::FirstHit, 3), (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(first(SkillTrigger::HeroStart, 1), (std::vector<int>{kSoulThrift}));
    // Cast skills, and only they, have a cast.
    for (const SkillKind& k : kSkillKinds) {
        const bool casts = k.trigger == SkillTrigger::PaidAttack || k.trigger == SkillTrigger::FirstHit;
        EXPECT_EQ(casts, k.cast != nullptr) << k.name;
    }
}

}  // namespace
