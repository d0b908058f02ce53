// The battle controller's flow and waves: starting a battle, the fixed-step loop, the win and
// the loss, the wave clocks of story and practice battles, spawning and the boss, the field.
#include "Scripts/battle/UI_Game.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/battle/Efx.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SkillManager.h"
#include "Scripts/battle/SpNum.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/core/App.h"
#include "Scripts/core/CsvManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/Wiring.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Text.h"

namespace xh {

namespace {

// The callers hand over scene references straight, with no null test here, so go must be set. That
// is why these references are listed in checkWiring.
void setShown(const Ref<GameObject>& go, bool on) {
    go->setActive(on);
}

// Destroys the children of a container that carry one of the tags.
void destroyTagged(World& world, const Ref<GameObject>& layer, std::initializer_list<const char*> tags) {
    for (Transform* child : layer->transform().children()) {
        GameObject& go = child->gameObject();
        // The first tag that matches settles a child. The break leaves just this tag loop, so a
        // child is handed to destroy once and the walk goes on with the next child.
        for (const char* tag : tags)
            if (go.compareTag(tag)) {
                world.destroy(&go);
                break;
            }
    }
}

// Stands in for a table's row count in an endless battle. endlessWaves does not compare its step
// with it, and dealWin turns an endless battle away before it would.
constexpr int32_t kEndlessSteps = 9999999;

}  // namespace

// The flow below uses many of these references with no null test, so a new scene reference that it
// relies on belongs in this list too.
void UI_Game::checkWiring(Wiring& w) const {
    w.require("main_camera", main_camera);
    w.require("game_world", game_world);
    w.require("sp_map", sp_map);
    w.require("game_map", game_map);
    w.require("sp_layer", sp_layer);
    w.require("hun_layer", hun_layer);
    w.require("bullet_layer", bullet_layer);
    w.require("num_layer", num_layer);
    w.require("sp_role", sp_role);
    w.require("sp_num", sp_num);
    w.require("enemy_arrows", enemy_arrows);
    w.require("bullet_move_wide", bullet_move_wide);
    w.require("add_point", add_point);
    w.require("txt_get_money", txt_get_money);
    w.require("txt_role_hp", txt_role_hp);
    w.require("txt_time", txt_time);
    w.require("txt_role_mp", txt_role_mp);
    w.require("img_hp", img_hp);
    w.require("img_mp", img_mp);
    w.require("game_boss_hp", game_boss_hp);
    w.require("img_time", img_time);
    w.require("img_boss_hp", img_boss_hp);
    w.require("txt_warn", txt_warn);
    // The templates the battle copies.
    w.require("role_hit", role_hit);
    w.require("efx_born", efx_born);
    w.require("efx_dead", efx_dead);
    w.require("sp_bullet_bdl", sp_bullet_bdl);
    w.require("sp_bullet_bdl2", sp_bullet_bdl2);
    w.require("sp_bullet_bdl3", sp_bullet_bdl3);
    w.require("efx_daozhen", efx_daozhen);
    w.require("efx_bomb", efx_bomb);
    w.require("efx_luolei", efx_luolei);
    w.require("efx_suo", efx_suo);
    w.require("sp_enemy", sp_enemy);
    w.require("sp_boss", sp_boss);
    w.require("enemy_toward", enemy_toward);
    w.require("sp_item", sp_item);
}

bool UI_Game::isEndless() const {
    // Indices from 100 up mean endless. A story index is used directly as a subscript: battle 1
    // takes game_map[1], enemy templates 2 and 3, and boss index 51. It must therefore stay within
    // 0 to 2.
    return App::game_battle_index >= 100;
}

// ---- starting and leaving ------------------------------------------------------------------

void UI_Game::show() {
    App* app = App::Instance();
    const int32_t battle = App::game_battle_index;
    const bool endless = isEndless();

    setShown(txt_warn, false);
    counter_mp = 0;
    can_show_boss = 0;
    // Runs from -1 (no boss yet) to 0 when CreateEnemy calls the boss in. dealWin waits for 1.
    boss_is_dead = -1;
    counter_warn = 0;

    enemyDataList.clear();
    if (!endless) {
        const CsvTable& t = CsvManager::Instance()->enemy_data[static_cast<size_t>(battle)];
        // The cells are not taken in column order: column 2 fills the first field, column 1 the
        // second and column 3 the third.
        for (int r = 0; r < t.rows(); ++r)
            enemyDataList.push_back({cellInt(t, 2, r), cellInt(t, 1, r), cellFloat(t, 3, r)});
    } else {
        enemyDataList.push_back({1, 1, 2.5f});
        enemyDataList.push_back({1, 1, 2.5f});
    }

    gameObject().setActive(true);
    setShown(game_world, true);
    setShown(sp_map, false);
    // Hide all the maps before showing one, or the map of the previous battle would stay visible
    // under the new one.
    for (const Ref<GameObject>& map : game_map) setShown(map, false);
    // An endless battle has no map of its own and borrows the third. Its index of 100 or more
    // would run past the array.
    const int map_index = endless ? 2 : battle;
    GameObject* map = game_map[static_cast<size_t>(map_index)].get();
    map->setActive(true);

    if (app) {
        FollowCamera* cam = app->cv_camera.get();
        cam->orthographicSize = 7;
        cam->follow = &sp_role->gameObject();
        if (auto* shape = map->getComponent<PolygonCollider2D>())
            cam->setConfiner(shape->worldPoints());
        else
            cam->clearConfiner();
        // The confiner is cleared when the map has no polygon, because otherwise the camera would
        // still be held to the bounds of an earlier map.
        app->cConfiner = map;
    }
    // Outside the test for app, so the enemies' bounds follow the new map even when there is no
    // App instance.
    setArena(map);
    if (map_index > 0) setShown(sp_map, true);

    if (SkillManager* skills = SkillManager::Instance()) skills->initGame();

    // The step must be 0 before the loaders below run, since both read game_battle_step to choose
    // the figures they fill in.
    game_battle_step = 0;
    counter_step_time = 0;
    GameTime = 600;
    battleData = BattleData{};
    if (endless)
        dealBattleData_wj(true);
    else
        dealBattleData(true);

    App::game_del_hp = 0;
    App::game_get_money = 0;
    App::game_result = App::Result_type::Count;
    tally = BattleTally{};
    setShown(img_boss_hp, false);

    // The last battle's actors, shots and drops are cleared here, because btnClose just hides the
    // field and leaves them in their containers.
    cleanGame();
    sp_role->init();
    game_is_win = WinType::None;
    counter_win = 0;

    if (app) {
        app->as_main->stop();
        if (App::is_sound() == 1) app->as_battle->play();
        app->showBattleGuide();
    }

    dealUI();
    setShown(img_time, true);
    txt_time->text = TimeToString(static_cast<float>(GameTime));
    // An endless battle does not count GameTime down, so its clock would stand still at the start
    // value.
    if (endless) setShown(img_time, false);

    world().log().info("game_battle_index = " + std::to_string(battle));
}

void UI_Game::btnClose() {
    gameObject().setActive(false);
    setShown(game_world, false);
}

void UI_Game::cleanGame() {
    World& w = world();
    // Clearing goes by tag, so a child of these containers with none of the listed tags stays. A
    // new kind of spawned object needs its tag here to be removed between battles.
    destroyTagged(w, sp_layer, {"efx", "game_enemy", "js_hand"});
    destroyTagged(w, bullet_layer, {"bullet", "efx"});
    destroyTagged(w, hun_layer, {"item", "jianshu", "efx", "fuzhou", "js_hand", "toward"});
    destroyTagged(w, num_layer, {"num"});
    sp_num->clear();
}

// ---- the fixed-step loop -------------------------------------------------------------------

void UI_Game::fixedUpdate() {
    const float dt = world().time().fixedDeltaTime();
    App* app = App::Instance();

    // Waking comes first in the step, so that a drop or ambusher the hero has just reached can
    // still take its own step, which follows this one.
    if (SpRole* hero = sp_role.get()) {
        const Vec2 h = hero->transform().position().xy();
        resting_drops.wakeNear(h);
        resting_lurkers.wakeNear(h);
    }

    dealMoveWide();
    // The tally stops as soon as the battle is won or lost, so the delay before the result screen
    // does not count.
    if (game_is_win == WinType::None) tally.tick(dt, game_battle_step);

    // Once a second the gain is added and capped: at 98 of 100 with a gain of 5, the sum of 103
    // becomes 100. At full mp the counter stands still and keeps its part of a second, so the
    // first gain after spending can come sooner than a full second.
    if (App::game_add_mp >= 1 && App::base_use_mp < App::base_mp) {
        counter_mp += dt;
        if (counter_mp >= 1) {
            counter_mp = 0;
            App::base_use_mp += App::game_add_mp;
            if (App::base_use_mp > App::base_mp) App::base_use_mp = App::base_mp;
            dealUI_map();
        }
    }

    if (txt_warn->activeSelf()) {
        // makeWarn sets this counter back to 0, so a repeated warning stays up for a further
        // second from the latest call.
        counter_warn += dt;
        if (counter_warn > 1) txt_warn->setActive(false);
    }

    // One attack per press of X (or of the gamepad's A), however long it is held. Presses are
    // counted for the step, so one inside a single frame, or in a frame that runs no step, is
    // not lost; and the key's state, not its release edge, ends the hold.
    Input& input = Input::of(world());
    // Two presses counted in one step launch two attacks in that step.
    for (int n = input.keyPresses("x") + input.buttonPresses("a"); n > 0; --n) {
        is_press = true;
        sp_role->makeAttack();
    }
    if (!input.getKey("x")) is_press = false;
    // The increment is the last test, so the count moves only while auto-attack is on and the
    // battle undecided. At 0.02 s a step, 13 steps make 0.26 s.
    if (auto_attack && game_is_win == WinType::None && ++auto_attack_steps_ >= kAutoAttackSteps) {
        // Waits at the ready while nothing is in reach, so no 目标太远 for every tick.
        auto_attack_steps_ = kAutoAttackSteps;
        // With the count held at its limit, the next step passes the test above again. The hero
        // therefore strikes in the first step that finds a target, without a fresh wait.
        if (!candidates().empty()) {
            auto_attack_steps_ = 0;
            sp_role->makeAttack();
        }
    }

    // Both wave functions advance their counters themselves, so skipping the call freezes the wave
    // clock and GameTime, which go on later from where they stood.
    if (!(app && app->is_debug) && !waves_held) {
        if (isEndless())
            endlessWaves();
        else
            CreateEnemy();
    }

    // Two seconds pass between the win and the result screen. Moving on to Count makes both this
    // test and the next one fail from then on, so the result is asked for once.
    if (game_is_win == WinType::Win) {
        counter_win += dt;
        if (counter_win >= 2) {
            game_is_win = WinType::Count;
            counter_win = 0;
            if (app) app->resultGame(App::Result_type::Win);
        }
    }
    if (game_is_win == WinType::Lose) {
        counter_win += dt;
        if (counter_win >= 1) {
            game_is_win = WinType::Count;
            counter_win = 0;
            // A can_relive other than 0 turns the defeat straight into a loss. At 0 the revival
            // screen opens instead, and its answer comes back through gameRelive.
            if (sp_role->can_relive != 0) {
                if (app) app->resultGame(App::Result_type::Lose);
            } else if (app) {
                app->showRelive();
            }
        }
    }
}

void UI_Game::dealWin() {
    // A win needs a story battle whose wave steps have all run and whose boss has died, with
    // nobody left on the field.
    if (isEndless() || game_battle_step != max_step_count || boss_is_dead != 1) return;
    // Enemies already being destroyed are not counted, so the last death can win the battle if the
    // enemy is marked for destruction before this call.
    if (liveEnemyCount() > 0) return;
    dealPullItem();
    game_is_win = WinType::Win;
    counter_win = 0;
    destroyTagged(world(), bullet_layer, {"bullet"});
}

void UI_Game::roleRelive() {
    // Back to None, which lets auto-attack, the tally, the pause button and a later win work again
    // after the defeat.
    game_is_win = WinType::None;
    App::game_del_hp = 0;
    dealUI();
}

void UI_Game::gameRelive(bool is_success) {
    if (is_success) {
        // Normal speed is restored before the hero is revived. A refusal leaves the time scale as
        // it is and goes directly to the loss result.
        world().time().setTimeScale(1);
        sp_role->makeRelive();
    } else if (App* app = App::Instance()) {
        app->resultGame(App::Result_type::Lose);
    }
}

void UI_Game::btnAtk() {
    sp_role->makeAttack();
}

void UI_Game::btnPause() {
    // Pausing is refused from the moment the battle is decided, including the one or two seconds
    // before the result or revival screen.
    if (game_is_win != WinType::None) return;
    if (App* app = App::Instance()) app->showPause();
}

// ---- waves ---------------------------------------------------------------------------------

void UI_Game::dealBattleData(bool is_init) {
    // The wave step is the row number, so callers must keep it below the row count. CreateEnemy
    // tests this before it loads the next step, and the first call stores the count in
    // max_step_count.
    const CsvTable& t = CsvManager::Instance()->battle_data[static_cast<size_t>(App::game_battle_index)];
    const int s = game_battle_step;
    battleData.step_time = cellInt(t, 1, s);
    battleData.hp_bs = cellFloat(t, 2, s);
    battleData.atk_bs = cellFloat(t, 3, s);
    battleData.add_num0 = cellInt(t, 4, s);
    battleData.add_num1 = cellInt(t, 5, s);
    counter_add_enemy = 0;
    if (is_init) max_step_count = t.rows();
}

void UI_Game::dealBattleData_wj(bool is_init) {
    const int32_t s = game_battle_step;
    // The figures grow with the step s. Step 0 gives factors 1 and 1 with counts 2 and 1; step 6
    // gives 61 and 7 with counts 8 and 3, as s / 3 is whole division.
    battleData.step_time = 10;
    battleData.hp_bs = static_cast<float>(10 * s + 1);
    battleData.atk_bs = static_cast<float>(s + 1);
    battleData.add_num0 = s + 2;
    battleData.add_num1 = s / 3 + 1;
    counter_add_enemy = 0;
    if (is_init) max_step_count = kEndlessSteps;
}

void UI_Game::waveTick() {
    // Each entry of the list is one newcomer and draws its own position, so a wave is scattered
    // over the spawn area.
    for (int32_t kind : battleData.getAddEnemyNum()) addEnemyBorn(kind, getRandomPosition());
}

bool UI_Game::waveSecond() {
    // Whole steps are counted: fifty 0.02 s steps summed as floats fall just short of 1.0, and
    // every second of the wave clock and of the timer would last 51 steps. The counter holds
    // whole steps' worth of seconds.
    const int32_t steps = Time::stepsIn(counter_add_enemy) + 1;
    // With 49 steps on the counter, this one makes 50 and completes the second. Until then the new
    // count is stored back as seconds.
    if (steps < Time::stepsIn(1.0f)) {
        counter_add_enemy = static_cast<float>(steps) * Time::kFixedDeltaTime;
        return false;
    }
    counter_add_enemy = 0;
    return true;
}

void UI_Game::CreateEnemy() {
    // While GameTime runs, this spawns waves and counts down once a second. At 0 it turns to the
    // boss, which waits for an empty field.
    if (GameTime > 0) {
        if (!waveSecond()) return;
        // Steps advance only while GameTime is above 0, and dealWin needs the last one finished.
        // The table's step times must therefore add up to no more than the 600 seconds of the
        // clock. If they add up to less, the clock runs on without waves.
        if (game_battle_step < max_step_count) {
            waveTick();
            ++counter_step_time;
            // The wave is spawned before this test, so a step of 10 seconds gives ten waves before
            // the next row is loaded.
            if (counter_step_time >= battleData.step_time) {
                counter_step_time = 0;
                ++game_battle_step;
                if (game_battle_step < max_step_count) dealBattleData(false);
            }
        }
        --GameTime;
        if (GameTime == 0) {
            setShown(img_time, false);
            can_show_boss = 1;
        }
        txt_time->text = TimeToString(static_cast<float>(GameTime));
    } else if (can_show_boss == 1) {
        // The boss is held back until the ordinary enemies are gone, and this is tried again at
        // each fixed step.
        if (liveEnemyCount() > 0) return;
        addEnemyBorn(50 + App::game_battle_index, getRandomPosition());
        // Clearing the flag keeps a second boss from coming. With boss_is_dead at 0, the field can
        // stand empty while the birth effect plays without counting as a win.
        can_show_boss = 0;
        boss_is_dead = 0;
    }
}

void UI_Game::endlessWaves() {
    // The same second clock as in a story battle, but without GameTime, a last step or a boss.
    if (!waveSecond()) return;
    waveTick();
    ++counter_step_time;
    if (counter_step_time >= battleData.step_time) {
        counter_step_time = 0;
        ++game_battle_step;
        dealBattleData_wj(false);
    }
}

Vec3 UI_Game::getRandomPosition() {
    Random& rnd = world().random();
    const Vec3 c0 = add_point[0]->transform().position();
    const Vec3 c1 = add_point[1]->transform().position();
    const Vec3 c2 = add_point[2]->transform().position();
    // Point 1 gives the upper bound of both axes, point 0 the lower x and point 2 the lower y.
    // With x of -8 and 8 and y of -5 and 5, the position falls in that box.
    const float x = rnd.range(c0.x, c1.x);
    const float y = rnd.range(c2.y, c1.y);
    return {x, y, 0};
}

void UI_Game::addEnemyBorn(int32_t index, Vec3 pos) {
    // No enemy is made yet: the birth effect carries the index, and addGameEnemy is what creates
    // the enemy from such an index. From 50 up it means a boss, whose effect is drawn three times
    // as large.
    GameObject* go = spawn(efx_born, pos, 0, hun_layer.get());
    if (!go) return;
    if (index >= 50) go->transform().setLocalScale({3, 3, 1});
    if (Efx* fx = go->getComponent<Efx>()) {
        fx->born_index = index;
        fx->init();
    }
}

void UI_Game::addGameEnemy(int32_t index, Vec3 pos) {
    const Prefab* prefab = nullptr;
    int32_t data_index = 0;
    if (index >= 50) {
        // Index 51 is boss 1. There are three boss templates, so a higher number is dropped
        // without a spawn.
        const int32_t boss = index - 50;
        if (boss > 2) return;
        prefab = &sp_boss[static_cast<size_t>(boss)];
        data_index = 2;
    } else {
        const int32_t kind = index == 1 ? 1 : 0;
        // An endless battle draws a level for each enemy. The bound 3 has to stay excluded, since
        // level 3 would read past the six templates.
        const int32_t level = isEndless() ? world().random().range(0, 3) : App::game_battle_index;
        // The templates lie in pairs by level: level 2 with kind 1 gives 2 * 2 + 1 = 5, the last
        // one.
        prefab = &sp_enemy[2 * static_cast<size_t>(level) + static_cast<size_t>(kind)];
        data_index = kind;
    }
    GameObject* go = spawn(*prefab, pos, 0, sp_layer.get());
    if (!go) return;
    if (EnemyGame* enemy = go->getComponent<EnemyGame>()) {
        // The data index is set before init, and the tally reads the maximum life after it.
        enemy->enemy_data_index = data_index;
        enemy->init();
        tally.spawned(game_battle_step, enemy->enemy_max_hp, index >= 50);
    }
}

void UI_Game::restUntilNear(Resting kind, Component& c, RestingField::Spot& spot, Vec2 at, const Transform* frame) {
    // On this early return nothing is laid to rest, and the component goes on taking its own
    // steps.
    if (!c.fixedUpdateFollows(*this) || !isActiveAndEnabled()) return;
    setWatching(true);
    (kind == Resting::Drop ? resting_drops : resting_lurkers).lay(c, spot, at, frame);
}

void UI_Game::onWatchedChange() {
    if (!isActiveAndEnabled()) wakeResting();
}

void UI_Game::wakeResting() {
    resting_drops.wakeAll();
    resting_lurkers.wakeAll();
}

void UI_Game::setArena(GameObject* map) {
    wakeResting();  // an ambusher's step keeps it inside the field
    // Cleared first, so that a map without a polygon leaves no arena instead of the previous one.
    has_arena = false;
    auto* shape = map ? map->getComponent<PolygonCollider2D>() : nullptr;
    if (!shape) return;
    std::vector<Vec2> pts = shape->worldPoints();
    if (pts.empty()) return;
    arena_min = arena_max = pts[0];
    for (Vec2 p : pts) {
        arena_min = {std::min(arena_min.x, p.x), std::min(arena_min.y, p.y)};
        arena_max = {std::max(arena_max.x, p.x), std::max(arena_max.y, p.y)};
    }
    // The arena is the polygon's bounding box drawn in on all four sides: -10 to 10 with an inset
    // of 1 becomes -9 to 9. If the inset leaves no width or height, there is no arena.
    arena_min = arena_min + Vec2{fence_inset, fence_inset};
    arena_max = arena_max - Vec2{fence_inset, fence_inset};
    has_arena = arena_min.x < arena_max.x && arena_min.y < arena_max.y;
}

int UI_Game::liveEnemyCount() const {
    int n = 0;
    for (Transform* child : sp_layer->transform().children()) {
        const GameObject& go = child->gameObject();
        // The tag test is needed because sp_layer also holds effects, such as those of addDead and
        // addSkill5_efx.
        if (go.compareTag("game_enemy") && !go.isDestroying()) ++n;
    }
    return n;
}

GameObject* UI_Game::spawn(const Prefab& prefab, Vec3 pos, float rotationZ, GameObject* layer) {
    GameObject* go = world().instantiate(prefab, pos, rotationZ);
    // The position is kept as local to the layer, which equals the world position just as long as
    // the container stays at the origin. A failed copy is passed on as null for the caller to
    // test.
    if (go && layer) go->setParent(layer, false);
    return go;
}

}  // namespace xh
