// The battle screen and the controller of the battle in progress. Its operations keep the
// game's names (actors, scripts and recordings call them); its concerns are in parts:
//   UI_Game.cpp        flow and waves: start and clean-up, the fixed-step loop, the win and the
//                      loss, the wave clocks, spawning and the boss, the field (arena, resting)
//   UI_GameCombat.cpp  combat: targeting, the hero's attacks and skill casts, deaths and drops
//   UI_GameVolleys.cpp the enemies' and bosses' volleys
//   UI_GameHud.cpp     the display and the floating labels, placed by a NumberSpread
// The screens it opens (pause, revival, the guide, the result) it asks of App.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/battle/BattleTally.h"
#include "Scripts/battle/NumberSpread.h"
#include "Scripts/battle/RestingField.h"
#include "Scripts/battle/SpNum.h"
#include "Scripts/core/BattleData.h"
#include "_All/Scripts/SingletonBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"

namespace xh {

class Camera;
class Text;
class Image;
class SpRole;
class EnemyGame;
class EnemyArrows;
class SpNum;
struct SkillAll;

// A targeting candidate and its distance from the firing point.
struct SpInfo {
    Ref<GameObject> sp;
    float sp_dis = 0;
    SpInfo(Ref<GameObject> s, float d) : sp(std::move(s)), sp_dis(d) {}
};

class UI_Game : public SingletonBehaviour<UI_Game> {
public:
    enum class WinType : int32_t { None = 0, Win = 1, Lose = 2, Count = 3 };

    // Set in the scene.
    Ref<Camera> main_camera;
    Ref<GameObject> sp_map;
    std::array<Ref<GameObject>, 3> game_map;
    Ref<GameObject> sp_layer;
    Ref<GameObject> bullet_layer;
    Ref<GameObject> num_layer;
    Prefab role_hit;
    Prefab efx_born;
    Prefab efx_dead;
    Ref<GameObject> hun_layer;
    Ref<SpRole> sp_role;
    Prefab sp_bullet_bdl, sp_bullet_bdl2, sp_bullet_bdl3;
    Prefab efx_daozhen, efx_bomb, efx_luolei, efx_suo;
    Ref<SpNum> sp_num;  // the floating numbers and texts, on num_layer
    std::array<Prefab, 6> sp_enemy;
    std::array<Prefab, 3> sp_boss;
    Prefab enemy_toward;
    Prefab sp_item;
    std::array<Ref<GameObject>, 4> bullet_move_wide;
    std::array<Ref<GameObject>, 3> add_point;
    Ref<Text> txt_get_money, txt_role_hp, txt_time, txt_role_mp;
    Ref<Image> img_hp, img_mp, game_boss_hp;
    Ref<GameObject> img_time, img_boss_hp;
    Ref<GameObject> txt_warn;
    // The battle's world objects (maps, containers, hero, camera): shown and hidden with the screen.
    Ref<GameObject> game_world;
    // How far inside each map's bounds the inner face of its fence lies.
    float fence_inset = 0;
    // The arrows to the enemies left while the boss waits.
    Ref<EnemyArrows> enemy_arrows;
    // The auto-attack setting, kept up to date by the scene: the hero attacks on its own about
    // four times a second (every kAutoAttackSteps fixed steps) whenever an attack would find a
    // target, exactly as a press would (cost, targets, volleys).
    bool auto_attack = false;
    static constexpr int32_t kAutoAttackSteps = 13;
    // The screen-shake and flashes settings, kept up to date by the scene: the hero's hurt
    // shakes the drawn view, hits wash the figures red.
    bool screen_shake = true;
    bool flashes = true;
    void checkWiring(Wiring& w) const override;

    // Battle state.
    WinType game_is_win = WinType::None;
    float counter_win = 0;
    int32_t counter_step_time = 0;
    int32_t GameTime = 600;
    float counter_add_enemy = 0;
    std::vector<EnemyData> enemyDataList;
    int32_t game_battle_step = 0;
    BattleData battleData;
    int32_t max_step_count = 0;
    int32_t boss_is_dead = -1;
    float counter_warn = 0;
    float counter_mp = 0;
    int32_t can_show_boss = 0;
    bool is_press = false;
    bool waves_held = false;  // no waves and no timer while something else keeps the field
    // The battle's figures so far; a new tally at each start.
    BattleTally tally;
    // The coins of the pickups lying on the field now.
    int32_t coinsOnFloor() const;

    // Flow (UI_Game.cpp).
    void show();
    void btnClose();
    void fixedUpdate() override;
    void dealWin();
    void cleanGame();
    void roleRelive();
    void gameRelive(bool is_success);
    void btnAtk();
    void btnPause();

    // Waves (UI_Game.cpp).
    void dealBattleData(bool is_init);
    void dealBattleData_wj(bool is_init);
    void CreateEnemy();
    Vec3 getRandomPosition();
    void addEnemyBorn(int32_t index, Vec3 pos);
    void addGameEnemy(int32_t index, Vec3 pos);
    bool isEndless() const;

    // Hero attacks and skill casts; a null skill is one not learnt (UI_GameCombat.cpp).
    void makeWarn();
    void addBullet_Brindle(const SkillAll* t_data, const SkillAll* t_data2);
    void addSkill3_bullet(const SkillAll& t_data);
    void addSkill4_bullet(const SkillAll& t_data);
    void addSkill5_efx(const SkillAll& t_data);
    void addSkill1_efx(const SkillAll& t_data, GameObject* t_sp);
    void addSkill2_efx(const SkillAll& t_data, GameObject* t_sp);
    void addSkill6_efx(const SkillAll& t_data, GameObject* t_sp);

    // Display and labels (UI_GameHud.cpp).
    void dealUI();
    void dealUI_map();
    void dealBossHp(EnemyGame& sp_boss);
    static std::string TimeToString(float time);
    void addGameNum(Vec3 pos, int32_t t_num, int32_t type);
    void addGameBigNum(Vec3 pos, int32_t t_num);
    void addGameStr(Vec3 pos, const std::string& t_str, int32_t index);
    // A notice about the hero (目标太远, 闪避): this far over where addGameStr would put it at
    // the hero's position, so it stands over the head instead of on the figure.
    void addRoleStr(const std::string& t_str, int32_t index);
    static constexpr float kRoleStrAbove = 0.7f;

    // Deaths and drops (UI_GameCombat.cpp).
    void addDead(EnemyGame& t_sp, float t_scale);
    void addItem(Vec3 pos, int32_t t_index);
    void dealPullItem();
    void dealMoveWide();

    // Enemy and boss volleys (UI_GameVolleys.cpp).
    void EnemyAddBullet(EnemyGame& t_enemy);
    void BossAddBullet0(EnemyGame& t_enemy, int32_t t_num);
    void BossAddBullet1(EnemyGame& t_enemy, int32_t t_num);
    void BossAddBullet2(EnemyGame& t_enemy, int32_t t_num, int32_t t_num2);

    // The field (UI_Game.cpp, but isTarget: UI_GameCombat.cpp).
    // Children of sp_layer tagged "game_enemy".
    int liveEnemyCount() const;
    // Whether the hero's basic and aimed volleys may pick this enemy: one that can be struck,
    // within range, and where a shot gets before the view's edge takes it (its distance out).
    bool isTarget(const GameObject& enemy, float* distance = nullptr) const;

    // The field inside the shown map's fence, where every enemy must stay (none without a map).
    bool hasArena() const { return has_arena; }
    Vec2 arenaMin() const { return arena_min; }
    Vec2 arenaMax() const { return arena_max; }

    // Drops and hidden ambushers lying still leave the step until the hero comes within their
    // reach (the pick-up's 2, the ambush's 3): this step, which comes before theirs, wakes them.
    // Nothing happens to one whose step does not come after this one's, or while this one is
    // not running.
    enum class Resting { Drop, Lurker };
    void restUntilNear(Resting kind, Component& c, RestingField::Spot& spot, Vec2 at, const Transform* frame = nullptr);
    // An ambusher resting so is a tagged enemy, not being removed, and hidden: scans of the
    // crowd may pass it over knowing that much.
    bool lurkerResting(const GameObject& go) const { return resting_lurkers.holds(&go); }

private:
    // Flow, waves and the field (UI_Game.cpp).
    int32_t auto_attack_steps_ = 0;  // fixed steps since the last attack it made
    void setArena(GameObject* map);
    // Stopped or gone: whatever lies resting is woken, as nothing would wake it.
    void onWatchedChange() override;
    void wakeResting();
    RestingField resting_drops{2}, resting_lurkers{3};
    // One step of the wave clock: true when it completes a second.
    bool waveSecond();
    void endlessWaves();
    void waveTick();
    // Creates a template copy at a world position under a container (containers sit at the origin).
    GameObject* spawn(const Prefab& prefab, Vec3 pos, float rotationZ, GameObject* layer);
    bool has_arena = false;
    Vec2 arena_min{}, arena_max{};

    // Combat (UI_GameCombat.cpp, UI_GameVolleys.cpp).
    // Launches one enemy projectile (volleys).
    void launchEnemyBullet(const Prefab& t, Vec3 p, float angle, float force, Vec2 dir, int32_t atk);
    std::vector<SpInfo> candidates() const;
    bool shotCanReach(Vec3 aim) const;
    Vec3 firingPoint() const;

    // Labels (UI_GameHud.cpp): where a number starting at `at` with this ink shows, moved clear
    // of the others of the same step.
    Vec3 spreadNumber(Vec3 at, const SpNum::Ink& ink);
    NumberSpread num_spread;
};

}  // namespace xh
