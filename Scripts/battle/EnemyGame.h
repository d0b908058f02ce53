// Every foe of a battle: stats from the enemy rows, a small behaviour per kind, contact
// damage, hit intake with status marks, rage for bosses, and dying.
#pragma once
#include "Scripts/battle/RestingField.h"
#include "Scripts/battle/StatusTimer.h"
#include "Scripts/core/BattleData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Wiring.h"
#include "platform/render/Renderer.h"

namespace xh {

class Image;
class SkeletonAnimation;
class Collider2D;
class UI_Game;

enum class EnemyType : int32_t { Enemy0 = 0, Enemy1 = 1, Enemy2 = 2, Enemy3 = 3, Enemy4 = 4, Boss = 5 };

// What each type of enemy does, a row per EnemyType in its order. Its step is EnemyGame::act;
// the looks of the kinds the battles field are the battle templates' (two a level, and a boss),
// their figures the enemy tables'.
struct EnemyKind {
    EnemyType type;
    const char* name;  // in a word, as the battle's tally counts its hits
    bool shoots;       // fires shots: its template carries en_bullet
    bool dashes;       // charges: a direction marker, and its dash hurts by passing through the hero
};
inline constexpr EnemyKind kEnemyKinds[] = {
    {EnemyType::Enemy0, "chaser", false, false},   {EnemyType::Enemy1, "charger", false, true},
    {EnemyType::Enemy2, "shooter", true, false},   {EnemyType::Enemy3, "chaser", false, false},
    {EnemyType::Enemy4, "ambusher", false, false}, {EnemyType::Boss, "boss", true, false},
};
// The row of a type; null for a value no row has.
const EnemyKind* enemyKind(EnemyType t);
// What a kind does, in a word: chaser, charger, shooter, ambusher or boss ("?" for no kind).
const char* enemyKindName(EnemyType t);

class EnemyGame : public Component {
    // The state looked at every step comes first, on as few lines of memory as it takes: a
    // late crowd is thousands of enemies, each visited every step.
public:
    EnemyType enemy_index = EnemyType::Enemy0;  // set in the template
    bool can_be_attack = true;

private:
    struct Extent {
        bool known = false;
        Vec3 scale{};
        Vec2 lo{}, hi{};
    };
    mutable Extent extent_;  // bodyExtent's answer, for the scale it was worked out at
    int32_t act_index = -1;
    // What an ambusher last did to its body, hit box and bar: 0 hid them, 1 showed them, -1
    // not known (set up anew, or the body switched by a charge).
    int8_t shown_ = -1;
    float move_speed = 0;
    int32_t in_attack = 0;
    float counter_delay = 0;
    int32_t chongji_state = 0;
    float chongji_time = 0;
    Vec3 chongjiDir{};
    // The status marks: each a flag and its seconds, named below by the flag and the time.
    using Counts = StatusTimer::Counts;
    StatusTimer push_{Counts::Left};          // push-back, seconds left
    StatusTimer be_hit_{Counts::Lasting};     // the red tint of a hit, 0.2 s
    StatusTimer fire_{Counts::Lasting};       // the burn mark, 0.5 s
    StatusTimer area_{Counts::Lasting};       // the slow, 1 s
    StatusTimer atking_{Counts::Lasting, 1};  // the contact cool-down, atking_delay s
    float atking_delay = 1;
    int32_t baozou_state = 0;
    float atk3_roation = 0;
    StatusTimer atk3_{Counts::Left};  // the attack layer's spin, seconds left
    int32_t push_index() const { return push_.on() ? 1 : 0; }
    float push_time() const { return push_.seconds(); }
    bool is_be_hit() const { return be_hit_.on(); }
    float hit_time() const { return be_hit_.seconds(); }
    bool is_fire() const { return fire_.on(); }
    float fire_time() const { return fire_.seconds(); }
    bool is_area() const { return area_.on(); }
    float area_time() const { return area_.seconds(); }
    bool is_atking() const { return atking_.on(); }
    float counter_atking() const { return atking_.seconds(); }
    float atk3_state() const { return atk3_.on() ? 1 : 0; }
    float atk3_time() const { return atk3_.seconds(); }
    RestingField::Spot rest_;  // where it lies resting, if it does

public:
    // Set in the template.
    Ref<GameObject> en_canvas;
    Ref<GameObject> en_body;
    int32_t boss_index = 0;
    int32_t enemy_data_index = 0;
    Ref<SkeletonAnimation> sp_efx;
    Ref<Image> img_hp;
    Ref<GameObject> boss1_layer;
    Ref<GameObject> atk_layer;
    Prefab en_bullet;
    Prefab en_bullet2;
    // The shots go with the kinds that fire them.
    void checkWiring(Wiring& w) const override {
        w.require("en_canvas", en_canvas);
        w.require("en_body", en_body);
        w.require("sp_efx", sp_efx);
        w.require("img_hp", img_hp);
        if (const EnemyKind* k = enemyKind(enemy_index); k && k->shoots) w.require("en_bullet", en_bullet);
        if (enemy_index == EnemyType::Boss && boss_index == 2) w.require("en_bullet2", en_bullet2);
        w.optional("boss1_layer", boss1_layer, "a part only some looks carry");
        w.optional("atk_layer", atk_layer, "a part only some looks carry");
    }

    int32_t enemy_atk = 0;
    int32_t enemy_hp = 0;
    int32_t enemy_max_hp = 0;

    void init();
    void fixedUpdate() override;
    void makeEfxAct(int32_t index);
    void turnLeft(bool is_left);
    void dealHp();
    void dealColor(Color color);
    void makeChongji();
    void onCollisionStay2D(Collider2D& other) override;
    void onTriggerEnter2D(Collider2D& other) override;

    // Hit intake.
    void addHit(int32_t del_hp, int32_t is_big);
    void bePush(float time);
    void addHit_fire(int32_t del_hp);
    void addHit_area(int32_t del_hp);

    // Read by tests, the automation state and the hit rules.
    int32_t in_attack_state() const { return in_attack; }
    int32_t chongji() const { return chongji_state; }
    bool enraged() const { return baozou_state == 1; }
    bool slowed() const { return is_area(); }
    bool burning() const { return is_fire(); }
    bool pushed() const { return push_index() == 1; }
    bool hitTinted() const { return is_be_hit(); }
    bool contactCooling() const { return is_atking(); }
    float delayLeft() const { return counter_delay; }
    Vec3 chargeDirection() const { return chongjiDir; }

private:
    bool dashes() const {
        const EnemyKind* k = enemyKind(enemy_index);
        return k && k->dashes;
    }
    // Death: boss flags, death effect and drop, then the object goes.
    void dead();
    // The parts of one step: status marks, the boss's spinning layer, staying on the field, the
    // kind's own move when free (false: it chases instead), the chase, the charge.
    void runMarks(float dt);
    void spinAttackLayer(float dt);
    // False when it had to put the enemy back inside.
    bool keepOnField(UI_Game& game);
    bool act(UI_Game& game, Vec3 e, Vec3 h);
    void chase(Vec3 e, Vec3 h, float dt);
    void startCharge(UI_Game& game, Vec3 e, Vec3 h);
    void charge(UI_Game& game, float dt);
    void endCharge();
    // The solid body's box relative to the enemy's position, and a position moved just enough
    // for that box to stay inside the fence.
    void bodyExtent(Vec2& lo, Vec2& hi) const;
    Vec3 clampToField(const UI_Game& game, Vec3 p) const;
    // An ambusher's body, hit box and bar, switched on or off unless they already are.
    void showLurker(bool shown);
    // A hidden ambusher with no mark running and nothing under way: until the hero comes within
    // 3 or something changes it, its step does nothing, and it may rest (UI_Game::restUntilNear).
    // Whatever changes it wakes it: its object's changes through the watch, the rest here.
    bool lurking() const;
    void stopResting() { RestingField::lift(*this, rest_); }
    void onWatchedChange() override {
        stopResting();
        setWatching(false);
    }
    Ref<GameObject> en_toawrd;
    EnemyData en_data;
    bool listen_gj = false;  // the attack clip's end is being listened for
};

}  // namespace xh
