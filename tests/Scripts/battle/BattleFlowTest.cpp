// The battle's state machine: start, the win and loss delays, one revival per battle, the
// pause and attack controls, soul-power recovery and warning, the win check and clean-up.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Scripts/battle/SkillManager.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Pause.h"
#include "Scripts/screens/UI_Relive.h"
#include "platform/camera/FollowCamera.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "tests/Scripts/battle/BattleFixture.h"

using namespace xh;
using WinType = UI_Game::WinType;

namespace {

// Adds only the two visibility checks and the forced loss to the fixture. The timed tests share
// one pattern: set the state through battle(), step to just before the limit, check that nothing
// has changed, then take one more step.
class BattleFlowTest : public test::BattleFixture {
protected:
    // A null pointer counts as not shown, so a screen that does not exist yet can be checked
    // without a guard. The hierarchy check also makes an object under an inactive parent count as
    // hidden.
    bool shown(const Component* c) const { return c && c->gameObject().activeInHierarchy(); }
    bool shown(const Ref<GameObject>& go) const { return go && go->activeInHierarchy(); }
    // The hero falls at once.
    void fell() {
        // With dodge and defence at zero the whole hit lands, and 100 more than the base life is
        // enough to kill whatever the profile's life is.
        plainHero();
        hero().beAttack(App::base_hp_add + 100);
        // A failed ASSERT returns from this helper only, so the calling test carries on after it.
        ASSERT_EQ(battle().game_is_win, WinType::Lose);
    }
};

// One battle index with the single map it should show and whether its countdown is visible.
struct Start {
    int battle;
    int map;
    bool timer;
};

class BattleStartTest : public BattleFlowTest, public ::testing::WithParamInterface<Start> {};

TEST_P(BattleStartTest, ShowsTheBattlesMapTimerAndTablesAndResetsTheContext) {
    const Start& c = GetParam();
    startBattle(c.battle);
    UI_Game& g = battle();
    // Checking all three maps, not just the expected one, also catches a map left visible by
    // mistake.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(g.game_map[static_cast<size_t>(i)]), i == c.map) << i;
    EXPECT_EQ(shown(g.sp_map), c.map > 0);
    EXPECT_EQ(g.game_battle_step, 0);
    EXPECT_EQ(g.GameTime, 600);
    EXPECT_EQ(shown(g.img_time), c.timer);
    EXPECT_EQ(g.txt_time->text, "10:00");
    // Indexes from 100 up are practice battles, which have no tables of their own: two enemy kinds
    // with fixed values replace the rows.
    if (c.battle >= 100) {
        EXPECT_EQ(g.max_step_count, 9999999);
        ASSERT_EQ(g.enemyDataList.size(), 2u);
        for (const EnemyData& d : g.enemyDataList) {
            EXPECT_EQ(d.en_atk, 1);
            EXPECT_EQ(d.en_hp, 1);
            EXPECT_FLOAT_EQ(d.speed, 2.5f);
        }
    } else {
        // A story battle has a step for each row of its battle table and an enemy kind for
        // each row of its enemy table (name, life, attack, speed; the boss last).
        const size_t b = static_cast<size_t>(c.battle);
        // The battle index is also the index into both table lists, which is why this branch must
        // stay limited to story battles.
        EXPECT_EQ(g.max_step_count, tables().battle_data[b].rows());
        const CsvTable& kinds = tables().enemy_data[b];
        ASSERT_GE(kinds.rows(), 3) << "two spawn kinds and the boss";
        // This has to be an ASSERT, because the loop below indexes enemyDataList by table row and
        // would read past its end if the sizes differed.
        ASSERT_EQ(g.enemyDataList.size(), static_cast<size_t>(kinds.rows()));
        for (int r = 0; r < kinds.rows(); ++r) {
            const EnemyData& d = g.enemyDataList[static_cast<size_t>(r)];
            EXPECT_EQ(d.en_hp, cellInt(kinds, 1, r)) << kinds.cell(0, r);
            EXPECT_EQ(d.en_atk, cellInt(kinds, 2, r)) << kinds.cell(0, r);
            EXPECT_FLOAT_EQ(d.speed, cellFloat(kinds, 3, r)) << kinds.cell(0, r);
        }
    }
    EXPECT_EQ(g.game_is_win, WinType::None);
    EXPECT_EQ(g.boss_is_dead, -1);
    EXPECT_EQ(g.can_show_boss, 0);
    EXPECT_EQ(App::game_result, App::Result_type::Count);
    EXPECT_FALSE(shown(g.img_boss_hp));
    // The camera keeps to the shown map.
    FollowCamera& cam = *app().cv_camera;
    EXPECT_EQ(cam.orthographicSize, 7);
    EXPECT_EQ(cam.follow.get(), &hero().gameObject());
    EXPECT_EQ(app().cConfiner.get(), g.game_map[static_cast<size_t>(c.map)].get());
    // The camera's limits are compared in world coordinates with the shown map's own polygon, so a
    // confiner kept from another map would fail here.
    EXPECT_EQ(cam.confiner(), g.game_map[static_cast<size_t>(c.map)]->getComponent<PolygonCollider2D>()->worldPoints());
    // The hero's values come from the profile, which stores none yet: value.csv's starts. An
    // attack costs 5 without the skill that lowers it.
    EXPECT_EQ(App::base_hp_add, startValue(0));
    EXPECT_EQ(App::base_mp, startValue(1));
    EXPECT_EQ(App::base_use_mp, startValue(1)) << "full soul power";
    EXPECT_EQ(App::game_use_mp, 5);
    EXPECT_EQ(App::game_add_mp, startValue(7));
    EXPECT_EQ(App::game_del_hp, 0);
    // The start message must be the last line logged: anything startGame logs after it breaks this
    // check.
    EXPECT_EQ(world.log().lines().back(), "game_battle_index = " + std::to_string(c.battle));
}

// Each story battle has its own map, while both practice battles share map 2 and hide the
// countdown.
INSTANTIATE_TEST_SUITE_P(Battles, BattleStartTest,
                         ::testing::Values(Start{0, 0, true}, Start{1, 1, true}, Start{2, 2, true},
                                           Start{100, 2, false}, Start{101, 2, false}));

TEST_F(BattleFlowTest, TheWinIsHandedOverTwoSecondsLaterTheLossOneSecondLater) {
    struct Case {
        WinType state;
        float delay;
        bool offer;  // the loss offers a revival (none used yet)
    };
    // The second pass starts a new battle in the same game, so it also relies on startBattle
    // clearing the result and the state left by the win.
    for (Case c : {Case{WinType::Win, 2, false}, Case{WinType::Lose, 1, true}}) {
        startBattle(0);
        battle().game_is_win = c.state;
        battle().counter_win = 0;
        // stepsFor adds up the same float step as the game's timer, so rounding falls the same way
        // in both and one step fewer is still inside the delay.
        step(stepsFor(c.delay) - 1);
        EXPECT_EQ(battle().game_is_win, c.state);
        EXPECT_EQ(App::game_result, App::Result_type::Count);
        step();
        EXPECT_EQ(battle().game_is_win, WinType::Count);
        EXPECT_EQ(battle().counter_win, 0) << "the overshoot is dropped";
        EXPECT_EQ(shown(app().ui_relive.get()), c.offer);
        EXPECT_EQ(App::game_result, c.state == WinType::Win ? App::Result_type::Win : App::Result_type::Count);
        // Nothing in the loop leaves Count.
        world.time().setTimeScale(1);
        // The revival offer sets the time scale to 0, hence the reset just before. At 50 steps a
        // second, 200 steps are four seconds, longer than either delay, so a second hand-over
        // would show.
        step(200);
        EXPECT_EQ(battle().game_is_win, WinType::Count);
    }
}

TEST_F(BattleFlowTest, OneRevivalPerBattleAndItKeepsTheBattleAsItWas) {
    startBattle(0);
    EnemyGame* e = place(0, {8, 8});
    // 17 and the 321 below differ from a fresh battle's values, so a revival that restarted the
    // battle would be noticed.
    App::base_use_mp = 17;
    battle().GameTime = 321;
    fell();
    step(stepsFor(1));
    ASSERT_TRUE(shown(app().ui_relive.get()));
    EXPECT_EQ(world.time().timeScale(), 0);
    // Read again after the delay instead of expecting 17, because soul power can recover during
    // the second before the offer appears.
    const int mp = App::base_use_mp;

    app().ui_relive->videoSuccess();
    EXPECT_EQ(world.time().timeScale(), 1);
    EXPECT_EQ(battle().game_is_win, WinType::None);
    EXPECT_EQ(App::game_del_hp, 0);
    EXPECT_EQ(hero().can_relive, 1);
    EXPECT_EQ(App::base_use_mp, mp);
    EXPECT_EQ(battle().GameTime, 321);
    // Comparing pointers proves that the same enemy survived, not that a new one took its place.
    EXPECT_EQ(enemies(), std::vector<EnemyGame*>{e});
    // Two seconds of protection, then hits land again.
    hero().beAttack(500);
    EXPECT_EQ(App::game_del_hp, 0);
    // The extra step carries the run past the end of the protection; while it lasts, the hit in
    // fell() would do nothing and its ASSERT would fail.
    step(stepsFor(2) + 1);
    fell();
    step(stepsFor(1));
    EXPECT_FALSE(shown(app().ui_relive.get())) << "a second fall gets no offer";
    EXPECT_TRUE(shown(app().ui_end.get()));
    EXPECT_EQ(App::game_result, App::Result_type::Lose);
}

// A drag held on the stick as the revival offer opens does not steer under the offer: the
// knob goes back to rest and moving the pointer over the dialog changes nothing.
TEST_F(BattleFlowTest, TheStickLetsGoUnderTheRevivalOffer) {
    startBattle(0);
    auto drag = [&](InputEvent::Type type, float x, float y) {
        InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.key = type == InputEvent::Type::PointerMove ? "" : "left";
        e.pressed = type != InputEvent::Type::PointerUp;
        game->handleEvent(e);
        world.frame(1.0 / 60);
    };
    VirtualJoystick& stick = *hero().joysk;
    drag(InputEvent::Type::PointerDown, 200, 560);
    drag(InputEvent::Type::PointerMove, 260, 560);
    ASSERT_TRUE(stick.touchActive());
    EXPECT_GT(stick.horizontal(), 0.5f);

    fell();
    step(stepsFor(1));
    ASSERT_TRUE(shown(app().ui_relive.get()));
    drag(InputEvent::Type::PointerMove, 330, 520);
    EXPECT_FALSE(stick.touchActive());
    EXPECT_EQ(stick.axes(), Vec2{});
    drag(InputEvent::Type::PointerUp, 330, 520);
}

// The boss's bar sits under the timer's place unless the boss's figure reaches up there; then
// it waits at the bottom of the view.
TEST_F(BattleFlowTest, TheBossBarMovesOutOfTheBossesWay) {
    startBattle(0);
    EnemyGame* boss = place(50, {0, -3});
    ASSERT_NE(boss, nullptr);
    battle().dealBossHp(*boss);
    const UiRect& bar = *battle().img_boss_hp->getComponent<UiRect>();
    step(2);
    EXPECT_EQ(bar.anchor, Anchor::Top) << "the boss below the middle of the view";
    boss->transform().setPosition({1, 4.5f, 0});
    step(2);
    EXPECT_EQ(bar.anchor, Anchor::Bottom) << "the boss at the top of the view";
    boss->transform().setPosition({-9, 4.5f, 0});
    step(2);
    EXPECT_EQ(bar.anchor, Anchor::Top) << "the boss at the top, far to the side of the bar";
}

TEST_F(BattleFlowTest, DecliningTheRevivalHandsOverTheLossAtOnce) {
    startBattle(1);
    fell();
    step(stepsFor(1));
    app().ui_relive->btnNo();
    EXPECT_EQ(App::game_result, App::Result_type::Lose);
    EXPECT_TRUE(shown(app().ui_end.get()));
    // Declining leaves the revival unused, whereas accepting it sets this to 1.
    EXPECT_EQ(hero().can_relive, 0);
}

TEST_F(BattleFlowTest, ThePauseButtonWorksOnlyWhileFighting) {
    startBattle(0);
    for (WinType s : {WinType::Win, WinType::Lose, WinType::Count}) {
        battle().game_is_win = s;
        battle().btnPause();
        EXPECT_FALSE(shown(app().ui_pause.get())) << static_cast<int>(s);
    }
    battle().game_is_win = WinType::None;
    // The click goes through the script command, so the button's wiring is covered as well as the
    // handler that the loop above calls directly.
    run("click UI_Game.btnPause\n");
    EXPECT_TRUE(shown(app().ui_pause.get()));
    EXPECT_EQ(world.time().timeScale(), 0);
}

TEST_F(BattleFlowTest, HoldingXAttacksOncePressingAgainAttacksAgain) {
    startBattle(0);
    Input& input = Input::of(world);
    auto key = [&](bool down) {
        InputEvent e;
        e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        e.key = "x";
        input.push(e);
    };
    // An attack with soul power to pay marks itself paid; the mark shows each attack.
    auto attacked = [&] {
        // Reading the mark also clears it, so each call reports only attacks made since the
        // previous call.
        bool was = App::can_make_skill == 1;
        App::can_make_skill = 0;
        return was;
    };
    App::can_make_skill = 0;
    key(true);
    step();
    EXPECT_TRUE(attacked());
    step(30);
    EXPECT_FALSE(attacked()) << "held, not pressed again";
    key(false);
    step();
    key(true);
    step();
    EXPECT_TRUE(attacked());
    // A tap inside one frame that runs two fixed steps is still one attack.
    key(false);
    step();
    key(true);
    key(false);
    // The small extra time makes sure that rounding cannot leave the second step out. No endFrame
    // runs between these advances, so the one tap is open to three steps and must be used once.
    world.advance(2 * Time::kFixedDeltaTime + 1e-6);
    EXPECT_TRUE(attacked());
    world.advance(Time::kFixedDeltaTime);
    EXPECT_FALSE(attacked());
}

TEST_F(BattleFlowTest, EveryTapOfXAttacksOnceAtEveryPhaseOfTheFrameAndStepCadence) {
    startBattle(0);
    // Waves are off but the run is long, and the shield keeps a loss from ending it before the
    // taps are counted.
    shieldHero();
    auto key = [&](bool down) {
        InputEvent e;
        e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        e.key = "x";
        game->handleEvent(e);
    };
    // 60 frames and 50 steps a second: the cadence repeats every six frames, one of which runs
    // no step. Taps seven frames apart take every phase in turn; half of them go down and up
    // inside one frame, the others are held over one frame.
    for (int i = 0; i < 24; ++i) {
        // Taps 0 to 5 and 12 to 17 go down and up inside one frame, the rest are held over one.
        // Seven frames per tap shift the phase by one, so each group of six meets all six phases.
        const bool oneFrame = (i / 6) % 2 == 0;
        key(true);
        if (oneFrame) key(false);
        frames(1);
        if (!oneFrame) key(false);
        frames(6);
    }
    // A tap lost on the frame without a step would give fewer than 24, and one used by two steps
    // would give more.
    EXPECT_EQ(hero().attacks, 24);
    // Held for two seconds: one attack.
    key(true);
    frames(120);
    key(false);
    frames(2);
    EXPECT_EQ(hero().attacks, 25);
    EXPECT_FALSE(battle().is_press);
}

TEST_F(BattleFlowTest, TheDebugSwitchStopsWavesTimerAndBoss) {
    for (int index : {0, 101}) {
        startBattle(index, /*quiet=*/true);
        step(stepsFor(5));
        EXPECT_EQ(battle().GameTime, 600);
        EXPECT_TRUE(effects(battle().hun_layer, "efx_born").empty());
        // An expired timer and a boss allowed to appear are forced here, so the next ten steps
        // show that the switch holds the boss back too.
        battle().GameTime = 0;
        battle().can_show_boss = 1;
        step(10);
        EXPECT_TRUE(effects(battle().hun_layer, "efx_born").empty());
        EXPECT_TRUE(enemies().empty());
        // The same battle with the switch off spawns.
        app().is_debug = false;
        // The timer was set to 0 above and has to be put back before spawning is expected.
        battle().GameTime = 600;
        step(stepsFor(1));
        EXPECT_FALSE(effects(battle().hun_layer, "efx_born").empty()) << index;
    }
}

TEST_F(BattleFlowTest, SoulPowerRecoversEachSecondUpToItsMaximum) {
    struct Case {
        int use, max, add, expect;
    };
    for (Case c : {Case{40, 50, 2, 42}, Case{49, 50, 2, 50}, Case{40, 50, 0, 40}, Case{50, 50, 3, 50}}) {
        // Starting a battle loads these values from the profile, so the case's numbers must be set
        // after it.
        startBattle(0);
        App::base_use_mp = c.use;
        App::base_mp = c.max;
        App::game_add_mp = c.add;
        step(stepsFor(1) - 1);
        EXPECT_EQ(App::base_use_mp, c.use);
        step();
        // The amount arrives in one piece when the second is complete and is capped: 49 + 2 would
        // be 51 but stops at 50.
        EXPECT_EQ(App::base_use_mp, c.expect) << c.use << " + " << c.add;
    }
}

TEST_F(BattleFlowTest, TheWarningGoesOnTheFirstStepAfterMoreThanOneSecond) {
    startBattle(0);
    battle().txt_warn->setActive(true);
    battle().counter_warn = 0;
    // This timer compares with > where the others here use >=, so a count that lands exactly on
    // one second still needs another step.
    step(stepsFor(1, /*strict=*/true) - 1);
    EXPECT_TRUE(battle().txt_warn->activeSelf());
    step();
    EXPECT_FALSE(battle().txt_warn->activeSelf());
}

TEST_F(BattleFlowTest, TheWinIsDeclaredOnlyWithEveryStepRunTheBossDeadAndTheFieldClear) {
    struct Case {
        const char* what;
        int battle;
        bool last_step, boss_dead, field_clear;
        WinType before;
        bool wins;
    };
    const Case cases[] = {
        {"all hold", 0, true, true, true, WinType::None, true},
        {"practice battle", 100, true, true, true, WinType::None, false},
        {"a step still to run", 0, false, true, true, WinType::None, false},
        {"boss alive", 0, true, false, true, WinType::None, false},
        {"an enemy left", 0, true, true, false, WinType::None, false},
        {"during the loss delay", 0, true, true, true, WinType::Lose, true},
    };
    for (const Case& c : cases) {
        startBattle(c.battle);
        UI_Game& g = battle();
        g.game_battle_step = c.last_step ? g.max_step_count : g.max_step_count - 1;
        g.boss_is_dead = c.boss_dead ? 1 : 0;
        if (!c.field_clear) place(0, {9, 9});
        // A stray shot shows whether the win also clears the field: it must go when the win is
        // declared and stay when it is not.
        GameObject* shot = world.createObject("shot", g.bullet_layer.get());
        shot->setTag("bullet");
        g.game_is_win = c.before;
        // Stands for a delay already partly run. A win during the loss delay must restart it from
        // 0, or its two seconds would be cut short by 0.7.
        g.counter_win = 0.7f;
        g.dealWin();
        EXPECT_EQ(g.game_is_win == WinType::Win, c.wins) << c.what;
        EXPECT_EQ(shot->isDestroying(), c.wins) << c.what;
        if (c.wins) {
            EXPECT_EQ(g.counter_win, 0) << c.what;
        }
    }
}

TEST_F(BattleFlowTest, TheBossDeathEffectWinsTheBattle) {
    startBattle(0);
    UI_Game& g = battle();
    g.game_battle_step = g.max_step_count;
    // 0 is a boss still alive and 1 a dead one; a battle starts at -1.
    g.boss_is_dead = 0;
    EnemyGame* boss = place(50, {6, 0});
    EnemyGame* other = place(0, {-9, 9});
    boss->addHit(boss->enemy_hp, 0);
    EXPECT_EQ(g.boss_is_dead, 1);
    ASSERT_EQ(effects(g.sp_layer, "efx_dead").size(), 1u);
    EXPECT_EQ(effects(g.sp_layer, "efx_dead")[0]->transform().localScale(), (Vec3{3, 3, 1}));
    // 60 steps are 1.2 seconds, in which the boss's effect plays out. Its end does not win,
    // because the other enemy is still on the field.
    step(60);
    EXPECT_EQ(g.game_is_win, WinType::None) << "another enemy is still alive";
    other->addHit(other->enemy_hp, 0);
    step(60);
    EXPECT_EQ(g.game_is_win, WinType::Win) << "the last death effect with the field clear wins";
}

// Whatever a played battle leaves on its layers (enemies, shots, effects, drops, numbers) is
// cleared; objects the battle did not make stay.
TEST_F(BattleFlowTest, CleaningTheFieldRemovesOnlyTheBattlesTransientObjects) {
    startBattle(0, false);
    shieldHero();
    App::can_make_skill = 1;
    UI_Game& g = battle();
    const Ref<GameObject> layers[] = {g.sp_layer, g.bullet_layer, g.hun_layer, g.num_layer};
    // Objects already on the layers are remembered, so that only those made during play are
    // expected to go.
    std::set<GameObject*> before;
    std::vector<GameObject*> kept;
    for (const Ref<GameObject>& l : layers) {
        for (Transform* t : l->transform().children()) before.insert(&t->gameObject());
        kept.push_back(world.createObject("not_the_battles", l.get()));
    }
    for (int i = 0; i < 900; ++i) {
        if (i % 5 == 0) g.btnAtk();
        // Kills all living enemies at steps 89, 179 and so on up to 539, which leaves drops
        // behind. None are killed in bulk after step 600, so later waves can still be alive at the
        // clean-up.
        if (i % 90 == 89 && i < 600)
            for (EnemyGame* e : enemies()) e->addHit(e->enemy_hp, 0);
        step();
    }
    std::vector<GameObject*> made;
    std::set<std::string> tags;
    for (const Ref<GameObject>& l : layers)
        for (Transform* t : l->transform().children()) {
            GameObject* go = &t->gameObject();
            // Objects already being destroyed are left out, since they would pass the check below
            // whatever cleanGame does.
            if (before.count(go) || go->isDestroying() || go->name() == "not_the_battles") continue;
            made.push_back(go);
            tags.insert(go->tag());
        }
    // The run must have produced the kinds of thing the clean-up is for.
    for (const char* kind : {"game_enemy", "efx", "item"}) EXPECT_TRUE(tags.count(kind)) << kind;
    g.cleanGame();
    // No step runs between the clean-up and this check, so the collected pointers are tested while
    // the objects are only marked for destruction.
    for (GameObject* go : made) EXPECT_TRUE(go->isDestroying()) << go->name() << " tagged " << go->tag();
    for (GameObject* go : kept) EXPECT_FALSE(go->isDestroying()) << go->parent()->name();
}

TEST_F(BattleFlowTest, LeavingTheBattleHidesItsWorld) {
    startBattle(0);
    EXPECT_TRUE(battle().game_world->activeSelf());
    app().ui_pause->show();
    app().ui_pause->btnExit();
    EXPECT_FALSE(shown(&battle()));
    // The world is checked separately from the battle screen, because hiding one does not prove
    // that the other is hidden.
    EXPECT_FALSE(battle().game_world->activeSelf());
}

}  // namespace
