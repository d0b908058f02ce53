// The wiring root: what the whole scene promises once it is built.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/screens/BtnValueUp.h"
#include "Scripts/screens/ImgGK.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_Skill.h"
#include "Scripts/screens/UI_TS.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/Camera.h"
#include "platform/core/Wiring.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Button.h"
#include "scene/ReturningPlayer.h"
#include "scene/menus/BackKey.h"
#include "tests/support/GameFixture.h"

using namespace xh;
using namespace xh::test;

namespace {

// Gathers the T components of the whole world, root by root, into one vector that is handed on
// from root to root. The pointers are borrowed from the world, so they hold only while it and
// their objects live.
template <class T>
std::vector<T*> everywhere(World& world) {
    std::vector<T*> out;
    for (GameObject* root : world.roots()) root->getComponentsInChildren(out);
    return out;
}

class GameTest : public GameFixture {};

}  // namespace

TEST_F(GameTest, EverySoundTheSceneNamesIsRegistered) {
    boot();
    const auto sources = everywhere<AudioSource>(world);
    // A floor on the count, here and in the button test below: with an empty list the loop would
    // check nothing and the test would still pass.
    ASSERT_GE(sources.size(), 4u);
    for (const AudioSource* s : sources)
        EXPECT_TRUE(AudioSystem::of(world).hasClip(s->clip))
            << s->gameObject().name() << " plays \"" << s->clip << "\", which the game never registers";
}

TEST_F(GameTest, EveryButtonOfTheSceneIsBoundToAHandlerTheGameHas) {
    boot();
    // Every screen's buttons exist from the start (screens are shown and hidden, never rebuilt),
    // so a button the player can ever see is among these.
    const auto buttons = everywhere<Button>(world);
    ASSERT_GE(buttons.size(), 50u);
    for (const Button* b : buttons) {
        SCOPED_TRACE(b->gameObject().name());
        // Checked before the skip below, so a button without a handler name must still have a
        // callback.
        EXPECT_TRUE(b->onClick) << "a button that does nothing";
        if (b->handler.empty()) continue;  // bound straight to a callback (the pause's wiring, say)
        EXPECT_TRUE(game->handlers().has(b->handler)) << b->handler << " is not a handler of the game";
        // A negative index means the button passes none, while 0 is a real index. Where buttons
        // share a handler and differ only by index, a handler that ignored it would treat them all
        // alike.
        if (b->index >= 0) {
            EXPECT_TRUE(game->handlers().takesIndex(b->handler)) << b->handler << " ignores its index";
        }
    }
}

TEST_F(GameTest, TheBuiltSceneAndEveryTemplateItCopiesAreFullyWired) {
    boot();
    EXPECT_NO_THROW(checkWiring(world));
    // Templates are built when the game copies them; each copy must come out as wired.
    const UI_Game& g = *App::Instance()->ui_game;
    // Holds pointers to the game's own prefab fields, not copies, so the scene's objects must
    // outlive the loop below.
    std::vector<const Prefab*> templates = {&g.role_hit,
                                            &g.efx_born,
                                            &g.efx_dead,
                                            &g.sp_bullet_bdl,
                                            &g.sp_bullet_bdl2,
                                            &g.sp_bullet_bdl3,
                                            &g.efx_daozhen,
                                            &g.efx_bomb,
                                            &g.efx_luolei,
                                            &g.efx_suo,
                                            &g.enemy_toward,
                                            &g.sp_item,
                                            &App::Instance()->ui_skill->unitClone};
    for (const Prefab& p : g.sp_enemy) templates.push_back(&p);
    for (const Prefab& p : g.sp_boss) templates.push_back(&p);
    // Goes by index and reads size() again on each pass, because the body appends the shots it
    // finds. A range-for would break here: push_back may move the vector's storage and leave its
    // iterators dangling.
    for (size_t i = 0; i < templates.size(); ++i) {
        GameObject* copy = world.instantiate(*templates[i]);
        ASSERT_NE(copy, nullptr) << templates[i]->name;
        // Compared with an empty list rather than tested for emptiness, so that a failure prints
        // the problems themselves.
        EXPECT_EQ(wiringProblems(*copy), std::vector<std::string>{}) << templates[i]->name;
        // The shots an enemy fires are templates too.
        if (const EnemyGame* e = copy->getComponent<EnemyGame>()) {
            // The address is that of a field inside the copy just made, so the copies have to stay
            // in the world until the loop has reached their shots; none is destroyed here. A shot
            // shared by several enemies is queued, and checked, once for each.
            if (e->en_bullet) templates.push_back(&e->en_bullet);
            if (e->en_bullet2) templates.push_back(&e->en_bullet2);
        }
    }
    // Thirteen templates are listed by name above, so at least thirteen more must come from the
    // enemies, the bosses and their shots. Empty enemy lists would fail here instead of passing
    // unnoticed.
    EXPECT_GE(templates.size(), 26u);
}

// Each case builds a whole game, empties one field and expects the check to throw with a message
// that names it. The cases cover a screen, a list entry, a nested component, a template and a
// component fetched from its object.
TEST(GameWiringTest, AFieldTheSceneLeftEmptyStopsTheCheckNamingComponentFieldAndObject) {
    struct Case {
        std::function<void(App&)> unset;
        // Only a part of the message is matched. Entries that end in "(" leave the object's path
        // open.
        const char* expected;
    };
    const std::vector<Case> cases = {
        {[](App& a) { a.ui_ts.reset(); }, "App.ui_ts: not set (App)"},
        {[](App& a) { a.ui_game->sp_role.reset(); }, "UI_Game.sp_role: not set (Canvas/ui_game)"},
        {[](App& a) { a.ui_game->game_map[1].reset(); }, "UI_Game.game_map[1]: not set (Canvas/ui_game)"},
        {[](App& a) { a.ui_game->sp_role->sp_efx.reset(); }, "SpRole.sp_efx: not set (battle_world/sp_role)"},
        {[](App& a) { a.ui_skill->unitClone = {}; }, "UI_Skill.unitClone: not set (Canvas/ui_skill)"},
        {[](App& a) { a.ui_value_up->btn_value_up[2]->txt_time.reset(); }, "BtnValueUp.txt_time: not set ("},
        {[](App& a) { a.ui_dadian->img_gk[0]->img_complete.reset(); }, "ImgGK.img_complete: not set ("},
        {[](App& a) { a.ui_ts->getComponent<BackKey>()->control.reset(); }, "BackKey.control: not set (Canvas/ui_ts)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new game for each case: in a shared one the field emptied earlier would still be
        // empty, and the check could report that one instead. App::Instance() is read only after
        // build(), so it is this run's App that is changed.
        HeadlessGame run(HeadlessGame::Options{});
        run.build();
        c.unset(*App::Instance());
        // Caught by hand because the text of the error matters as well as its type. An exception
        // of another type is not caught here and fails the test.
        try {
            checkWiring(run.world);
            ADD_FAILURE() << "the check passed";
        } catch (const WiringError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(GameTest, StartUpStopsWhenTheSceneHoldsAnUnwiredComponent) {
    // Something built beside the scene without its fields: the game must not start around it.
    world.createObject("stray_notice")->addComponent<UI_TS>();
    // The stray object is already in the world when boot() runs, so it is the start-up's own check
    // that has to find it.
    try {
        boot();
        ADD_FAILURE() << "the game started";
    } catch (const WiringError& e) {
        EXPECT_NE(std::string(e.what()).find("UI_TS.txt_ts: not set (stray_notice)"), std::string::npos) << e.what();
    }
}

TEST(GameDrawTest, AHeadlessGameLeavesTheWorldUndrawnButItsCameraKnowsTheView) {
    // Headless, nobody sees the world: drawing it would only cost time. The interface is still
    // drawn (it lays itself out to the output), and the camera still learns the size of its
    // view, which the game reads to place spawns and arrows.
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "with a window");
        // The game is given references to the prefs, the world and the host, so all three are
        // declared before it and are destroyed after it.
        std::unique_ptr<PlayerPrefs> prefs = PlayerPrefs::open(":memory:");
        ReturningPlayer{}.writeProfile(*prefs);
        World world{7};
        ScriptedHost host;
        GameOptions o;
        o.dataDir = dataDir();
        o.assetDir = assetDir();
        o.headless = headless;
        Game game(world, *prefs, host, o);
        game.launch();
        // The profile has to be written before launch(), while entering needs the App and so comes
        // after it.
        ReturningPlayer{}.enter(*App::Instance());
        Automation a(game);
        addGameCommands(game, a);
        std::istringstream in("battle 0\nwait 1\n");
        std::ostringstream out, err;
        ASSERT_EQ(a.run(in, out, err), 0) << err.str();
        NullRenderer r(1000, 1000);  // letterboxed to a 1000 x 562 view
        game.draw(r);
        const auto cameras = everywhere<Camera>(world);
        ASSERT_FALSE(cameras.empty());
        // Read after draw(), the one place where the game is given a renderer and with it the size
        // of the output.
        const Camera* cam = cameras.front();
        EXPECT_EQ(cam->pixelWidth(), 1000);
        EXPECT_EQ(cam->pixelHeight(), 562);
        EXPECT_GT(r.triangles(), 0) << "the interface is drawn either way";
        if (headless)
            EXPECT_EQ(SceneRenderer::of(world).lastDrawn(), 0);
        else
            EXPECT_GT(SceneRenderer::of(world).lastDrawn(), 0);
    }
}
