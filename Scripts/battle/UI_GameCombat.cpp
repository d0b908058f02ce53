// The battle controller's combat: targeting, the hero's attacks and skill casts, deaths and
// drops. The display and labels are in UI_GameHud.cpp, the enemies' volleys in UI_GameVolleys.cpp.
#include <algorithm>
#include <cmath>

#include "Scripts/battle/BulletGame.h"
#include "Scripts/battle/Efx.h"
#include "Scripts/battle/EfxBomb.h"
#include "Scripts/battle/EfxDaoZhen.h"
#include "Scripts/battle/EfxLuoLei.h"
#include "Scripts/battle/EfxSuo.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SkillManager.h"
#include "Scripts/battle/SpItem.h"
#include "Scripts/battle/SpNum.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody2D.h"

namespace xh {

namespace {

constexpr float kRange = 8;       // targets strictly nearer than this, in three dimensions
constexpr Vec3 kAim{0, 0.4f, 0};  // an enemy's aim point above its feet
constexpr Vec3 kMuzzle{0, 0.5f, 0};

// Launch angle about z that turns a projectile's up axis from `from` onto `to` (x and y only).
float launchAngle(Vec3 from, Vec3 to) {
    Vec2 d = (to - from).xy();
    Vec2 up{0, 1};
    // The lengths are multiplied for the cosine below. When both points coincide the product is
    // near 0, and the angle stays 0 instead of dividing by it.
    float lengths = d.length() * up.length();
    float a = 0;
    // Rounding can push the quotient slightly past 1, where acos gives no number, hence the clamp.
    if (lengths >= 1e-15f) a = std::acos(std::clamp(Vec2::dot(d, up) / lengths, -1.0f, 1.0f)) * 57.29578f;
    // acos gives 0 to 180 degrees without a side, so the sign comes from x. From (0, 0) to (1, 1)
    // the angle is 45 and the target lies to the right, which gives -45, a clockwise turn.
    return to.x < from.x ? a : -a;
}

// The common set-up of every hero projectile, then its one push.
BulletGame* armHeroShot(GameObject* go) {
    if (!go) return nullptr;
    BulletGame* b = go->getComponent<BulletGame>();
    if (b) {
        // The attack is written after init, so nothing init sets can replace it.
        b->init(true);
        b->bullet_atk = App::base_atk_add;
    }
    return b;
}

void push(GameObject* go, float angle, float force) {
    if (!go) return;
    // The direction is the up axis turned by the angle: 0 pushes along +y and -90 along +x,
    // matching launchAngle.
    if (auto* rb = go->getComponent<Rigidbody2D>()) rb->addForce(rotate({0, 1}, angle) * force, ForceMode::Force);
}

// The enemy root of whatever was struck (the hit box is a child of the enemy).
GameObject* enemyRoot(GameObject* t_sp) {
    if (!t_sp) return nullptr;
    EnemyGame* e = t_sp->getComponentInParent<EnemyGame>();
    // Something struck that has no EnemyGame above it is returned itself, so the effect still gets
    // a place.
    return e ? &e->gameObject() : t_sp;
}

void scaleBySkill(GameObject* go, const SkillAll& s) {
    // The skill value is a percentage: 150 gives a scale of 1.5 in x and y.
    float k = s.skill_value[0] / 100;
    go->transform().setLocalScale({k, k, 1});
}

}  // namespace

// ---- targeting ------------------------------------------------------------------------------

Vec3 UI_Game::firingPoint() const {
    // Range checks and launches both start from this point, so the distance tested is the one the
    // shot has to cover.
    return sp_role->transform().position() + kMuzzle;
}

bool UI_Game::shotCanReach(Vec3 p) const {
    // The view's edge markers take every hero shot that touches them (left, right, top,
    // bottom); a shot aimed at a point closer to one than its own width is gone before it gets
    // there. So of the range, only what lies inside the view is in reach.
    constexpr float kShotWidth = 0.25f;
    const Camera* cam = main_camera.get();
    const Vec3 lo = cam->viewportToWorld({0, 0, 0}), hi = cam->viewportToWorld({1, 1, 0});
    // With the view's left and right edges at -12 and 12, the aim point's x must lie strictly
    // between -11.75 and 11.75.
    return p.x > lo.x + kShotWidth && p.x < hi.x - kShotWidth && p.y > lo.y + kShotWidth && p.y < hi.y - kShotWidth;
}

bool UI_Game::isTarget(const GameObject& enemy, float* distance) const {
    // The resting test comes first because it already tells that the enemy is hidden, which spares
    // the tag and component look-ups.
    if (lurkerResting(enemy)) return false;
    if (!enemy.compareTag("game_enemy") || enemy.isDestroying()) return false;
    // A hidden ambusher has no hit box to strike: an attack at it would be paid for nothing.
    const EnemyGame* e = enemy.getComponent<EnemyGame>();
    // An enemy object without an EnemyGame component is not turned away here.
    if (e && !e->can_be_attack) return false;
    const Vec3 aim = enemy.transform().position() + kAim;
    const float d = Vec3::distance(firingPoint(), aim);
    // The distance is written only for an accepted target, so a caller must not read it after
    // false.
    if (!(d < kRange) || !shotCanReach(aim)) return false;
    if (distance) *distance = d;
    return true;
}

std::vector<SpInfo> UI_Game::candidates() const {
    std::vector<SpInfo> out;
    for (Transform* ch : sp_layer->transform().children()) {
        GameObject& go = ch->gameObject();
        float d = 0;
        // The list keeps the order of the layer. Whoever wants the nearest first has to sort it,
        // as addBullet_Brindle does.
        if (isTarget(go, &d)) out.emplace_back(Ref<GameObject>(&go), d);
    }
    return out;
}

// ---- the hero's attack ----------------------------------------------------------------------

void UI_Game::makeWarn() {
    txt_warn->setActive(true);
    // The counter restarts even if the warning is already showing; fixedUpdate hides it after a
    // second.
    counter_warn = 0;
}

void UI_Game::addBullet_Brindle(const SkillAll* t_data, const SkillAll* t_data2) {
    std::vector<SpInfo> list = candidates();
    // Without can_make_skill the attack is one plain shot: both skill arguments are ignored and no
    // mp is taken.
    bool paid = App::can_make_skill == 1;
    int shots = 1;
    if (paid && t_data) shots = static_cast<int>(t_data->skill_value[0]);
    // No more shots than targets: a skill value of 5 with 3 candidates gives 3 shots, each at a
    // different enemy.
    shots = std::min(shots, static_cast<int>(list.size()));
    // Leaving here comes before the mp is taken, so an attack with nothing in reach costs nothing.
    if (shots < 1) {
        addRoleStr("目标太远", 0);
        return;
    }
    App::can_make_other = 1;
    if (paid) {
        App::base_use_mp -= App::game_use_mp;
        dealUI_map();
    }
    int through = paid && t_data2 ? static_cast<int>(t_data2->skill_value[0]) : 0;
    // Nearest first, so that when there are more candidates than shots the farthest are left out.
    std::sort(list.begin(), list.end(), [](const SpInfo& a, const SpInfo& b) { return a.sp_dis < b.sp_dis; });

    Vec3 fp = firingPoint();
    for (int i = 0; i < shots; ++i) {
        GameObject* target = list[static_cast<size_t>(i)].sp.get();
        if (!target) continue;
        float angle = launchAngle(fp, target->transform().position() + kAim);
        GameObject* go = spawn(sp_bullet_bdl, fp, angle, bullet_layer.get());
        if (BulletGame* b = armHeroShot(go)) {
            // After the sort the lowest numbers are the nearest targets. With a value of 2 and 5
            // shots, those at the two nearest enemies pass through.
            b->can_through = i < through ? 1 : 0;
            b->can_deal_efx = paid ? 1 : 0;
        }
        push(go, angle, 600);
    }

    App* app = App::Instance();
    // A sound still playing is left to finish, so quick attacks do not restart it.
    if (app && App::is_sound() == 1 && !app->as_atk->isPlaying()) app->as_atk->play();
}

void UI_Game::addSkill3_bullet(const SkillAll& t_data) {
    // Taken in the order of the enemy layer, not by distance.
    std::vector<SpInfo> list = candidates();
    int count = std::min(static_cast<int>(t_data.skill_value[0]), static_cast<int>(list.size()));
    Vec3 fp = firingPoint();
    for (int i = 0; i < count; ++i) {
        GameObject* target = list[static_cast<size_t>(i)].sp.get();
        if (!target) continue;
        float angle = launchAngle(fp, target->transform().position() + kAim);
        // The copy is spawned unturned; the angle steers just its push, unlike the basic shot,
        // which is also rotated.
        GameObject* go = spawn(sp_bullet_bdl2, fp, 0, bullet_layer.get());
        armHeroShot(go);
        push(go, angle, 400);
    }
}

void UI_Game::addSkill4_bullet(const SkillAll& t_data) {
    int n = static_cast<int>(t_data.skill_value[0]);
    // This also keeps the division below from a divisor of 0.
    if (n < 1) return;
    // For 8 shots the spacing is 45. For 7 it is 51, the last shot goes out at 306 and the gap
    // back to 0 is 54.
    int spacing = 360 / n;  // whole degrees: 7 shots leave a wider gap before 0
    Vec3 fp = firingPoint();
    for (int i = 0; i < n; ++i) {
        float angle = static_cast<float>(spacing * i);
        GameObject* go = spawn(sp_bullet_bdl3, fp, angle, bullet_layer.get());
        armHeroShot(go);
        push(go, angle, 500);
    }
}

void UI_Game::addSkill5_efx(const SkillAll& t_data) {
    // Targets are gathered before anything is spawned, because the effects are added to sp_layer,
    // the container this loop walks.
    std::vector<Ref<GameObject>> found;
    const Vec3 fp = firingPoint();
    for (Transform* ch : sp_layer->transform().children()) {
        GameObject& go = ch->gameObject();
        if (lurkerResting(go)) continue;  // hidden
        if (!go.compareTag("game_enemy") || go.isDestroying()) continue;
        EnemyGame* e = go.getComponent<EnemyGame>();
        if (!e || !e->can_be_attack) continue;
        // The range is the same as for shots, but shotCanReach is left out: the effect appears at
        // the enemy and has no view edge to cross.
        if (Vec3::distance(fp, go.transform().position() + kAim) < kRange) found.emplace_back(&go);
    }
    if (found.empty()) return;
    // The list is shuffled and its first entries are taken, so with 5 enemies in range and a value
    // of 3, three different ones are struck at random.
    found = App::RandomSortList(found, world().random());
    int count = std::min(static_cast<int>(t_data.skill_value[0]), static_cast<int>(found.size()));
    for (int i = 0; i < count; ++i) {
        GameObject* enemy = found[static_cast<size_t>(i)].get();
        if (!enemy) continue;
        Vec3 p = enemy->transform().position();
        // Placed 0.3 below the enemy's position and put in the enemy layer. It carries no tag that
        // liveEnemyCount should count.
        GameObject* go = spawn(efx_luolei, {p.x, p.y - 0.3f, 0}, 0, sp_layer.get());
        if (EfxLuoLei* fx = go ? go->getComponent<EfxLuoLei>() : nullptr) fx->init(enemy, App::base_atk_add);
    }
}

// ---- where a basic shot strikes -------------------------------------------------------------

void UI_Game::addSkill1_efx(const SkillAll& t_data, GameObject* t_sp) {
    GameObject* enemy = enemyRoot(t_sp);
    if (!enemy) return;
    GameObject* go = spawn(efx_daozhen, enemy->transform().position() + kAim, 0, bullet_layer.get());
    if (!go) return;
    // The size is set before init, so the effect starts at its full scale.
    scaleBySkill(go, t_data);
    if (auto* fx = go->getComponent<EfxDaoZhen>()) fx->init();
}

void UI_Game::addSkill2_efx(const SkillAll& t_data, GameObject* t_sp) {
    GameObject* enemy = enemyRoot(t_sp);
    if (!enemy) return;
    GameObject* go = spawn(efx_bomb, enemy->transform().position() + kAim, 0, bullet_layer.get());
    if (!go) return;
    scaleBySkill(go, t_data);
    if (auto* fx = go->getComponent<EfxBomb>()) {
        // The attack is handed over before init, so it is in place when the effect starts.
        fx->bomb_atk = App::base_atk_add;
        fx->init();
    }
}

void UI_Game::addSkill6_efx(const SkillAll& t_data, GameObject* t_sp) {
    GameObject* enemy = enemyRoot(t_sp);
    if (!enemy) return;
    // Placed at the enemy's own position, without the kAim lift that the two effects above use.
    GameObject* go = spawn(efx_suo, enemy->transform().position(), 0, bullet_layer.get());
    if (!go) return;
    scaleBySkill(go, t_data);
    if (auto* fx = go->getComponent<EfxSuo>()) fx->init();
}

// ---- the skill table's casts ----------------------------------------------------------------

namespace cast {
// The casts share one signature whether or not they need the struck object, so they can be used
// interchangeably. The first three leave it unnamed, as they find their own targets or directions.
void seekingDarts(UI_Game& game, const SkillAll& skill, GameObject*) {
    game.addSkill3_bullet(skill);
}
void eightWayBlades(UI_Game& game, const SkillAll& skill, GameObject*) {
    game.addSkill4_bullet(skill);
}
void thunder(UI_Game& game, const SkillAll& skill, GameObject*) {
    game.addSkill5_efx(skill);
}
// This cast and the two after it are centred on what was struck. With a null object they do
// nothing, because enemyRoot then returns null.
void bladeRing(UI_Game& game, const SkillAll& skill, GameObject* struck) {
    game.addSkill1_efx(skill, struck);
}
void blast(UI_Game& game, const SkillAll& skill, GameObject* struck) {
    game.addSkill2_efx(skill, struck);
}
void soulLock(UI_Game& game, const SkillAll& skill, GameObject* struck) {
    game.addSkill6_efx(skill, struck);
}
}  // namespace cast

// ---- death and drops ------------------------------------------------------------------------

void UI_Game::addDead(EnemyGame& t_sp, float t_scale) {
    Vec3 at = t_sp.transform().position();
    if (GameObject* e = spawn(efx_dead, at + kAim, 0, sp_layer.get())) {
        if (Efx* fx = e->getComponent<Efx>()) fx->init();
        // Applied after init, so the size asked for by the caller is the one that holds.
        e->transform().setLocalScale({t_scale, t_scale, 1});
    }
    // A boss leaves no coin from here; other kinds drop one Money1 item.
    if (t_sp.enemy_index != EnemyType::Boss) addItem(at, static_cast<int32_t>(ItemType::Money1));
}

void UI_Game::addItem(Vec3 pos, int32_t t_index) {
    Random& rnd = world().random();
    // The drop is scattered by up to half a unit on each axis: a death at (3, 2) puts it within
    // 2.5 to 3.5 and 1.5 to 2.5.
    float dx = rnd.range(-0.5f, 0.5f);
    float dy = rnd.range(-0.5f, 0.5f);
    GameObject* go = spawn(sp_item, pos + Vec3{dx, dy, 0}, 0, hun_layer.get());
    if (!go) return;
    if (auto* item = go->getComponent<SpItem>()) item->init(static_cast<ItemType>(t_index));
}

int32_t UI_Game::coinsOnFloor() const {
    int32_t coins = 0;
    for (Transform* ch : hun_layer->transform().children()) {
        const GameObject& go = ch->gameObject();
        // Items already being removed are passed over, so their coins are not counted as still
        // lying there.
        if (go.isDestroying() || !go.compareTag("item")) continue;
        if (const auto* item = go.getComponent<SpItem>()) coins += item->coins();
    }
    return coins;
}

void UI_Game::dealPullItem() {
    // The position is read once, so all the items are sent to where the hero stands at this
    // moment.
    Vec3 hero = sp_role->transform().position();
    for (Transform* ch : hun_layer->transform().children()) {
        GameObject& go = ch->gameObject();
        if (!go.compareTag("item")) continue;
        if (auto* item = go.getComponent<SpItem>()) item->moveTo(hero);
    }
}

void UI_Game::dealMoveWide() {
    Camera* cam = main_camera.get();
    // The order is left, right, top, bottom, and bullet_move_wide must be wired in the same order.
    static constexpr Vec3 kEdges[4] = {{0, 0.5f, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}};
    for (size_t i = 0; i < bullet_move_wide.size(); ++i) {
        GameObject* wall = bullet_move_wide[i].get();
        Vec3 p = cam->viewportToWorld(kEdges[i]);
        // fixedUpdate calls this each step, so the walls keep up with the camera. The depth is set
        // to 0 instead of taking the camera's.
        wall->transform().setPosition({p.x, p.y, 0});
    }
}

}  // namespace xh
