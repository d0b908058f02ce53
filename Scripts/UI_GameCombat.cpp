// The battle controller's attacks, skill casts, display, labels and drops.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Scripts/App.h"
#include "Scripts/BulletGame.h"
#include "Scripts/Efx.h"
#include "Scripts/EfxBomb.h"
#include "Scripts/EfxDaoZhen.h"
#include "Scripts/EfxLuoLei.h"
#include "Scripts/EfxSuo.h"
#include "Scripts/EnemyGame.h"
#include "Scripts/SkillManager.h"
#include "Scripts/SpItem.h"
#include "Scripts/SpNum.h"
#include "Scripts/SpRole.h"
#include "Scripts/UI_Game.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace xh {

namespace {

constexpr float kRange = 8;       // targets strictly nearer than this, in three dimensions
constexpr Vec3 kAim{0, 0.4f, 0};  // an enemy's aim point above its feet
constexpr Vec3 kMuzzle{0, 0.5f, 0};

// Launch angle about z that turns a projectile's up axis from `from` onto `to` (x and y only).
float launchAngle(Vec3 from, Vec3 to) {
    Vec2 d = (to - from).xy();
    Vec2 up{0, 1};
    float lengths = d.length() * up.length();
    float a = 0;
    if (lengths >= 1e-15f) a = std::acos(std::clamp(Vec2::dot(d, up) / lengths, -1.0f, 1.0f)) * 57.29578f;
    return to.x < from.x ? a : -a;
}

// The common set-up of every hero projectile, then its one push.
BulletGame* armHeroShot(GameObject* go) {
    if (!go) return nullptr;
    BulletGame* b = go->getComponent<BulletGame>();
    if (b) {
        b->init(true);
        b->bullet_atk = App::base_atk_add;
    }
    return b;
}

void push(GameObject* go, float angle, float force) {
    if (!go) return;
    if (auto* rb = go->getComponent<Rigidbody2D>()) rb->addForce(rotate({0, 1}, angle) * force, ForceMode::Force);
}

// The enemy root of whatever was struck (the hit box is a child of the enemy).
GameObject* enemyRoot(GameObject* t_sp) {
    if (!t_sp) return nullptr;
    EnemyGame* e = t_sp->getComponentInParent<EnemyGame>();
    return e ? &e->gameObject() : t_sp;
}

void scaleBySkill(GameObject* go, const SkillAll& s) {
    float k = s.skill_value[0] / 100;
    go->transform().setLocalScale({k, k, 1});
}

}  // namespace

// ---- targeting ------------------------------------------------------------------------------

Vec3 UI_Game::firingPoint() const {
    return sp_role->transform().position() + kMuzzle;
}

bool UI_Game::shotCanReach(Vec3 p) const {
    // The view's edge markers take every hero shot that touches them (left, right, top,
    // bottom); a shot aimed at a point closer to one than its own width is gone before it gets
    // there. So of the range, only what lies inside the view is in reach.
    constexpr float kShotWidth = 0.25f;
    const Camera* cam = main_camera.get();
    const Vec3 lo = cam->viewportToWorld({0, 0, 0}), hi = cam->viewportToWorld({1, 1, 0});
    return p.x > lo.x + kShotWidth && p.x < hi.x - kShotWidth && p.y > lo.y + kShotWidth && p.y < hi.y - kShotWidth;
}

bool UI_Game::isTarget(const GameObject& enemy, float* distance) const {
    if (lurkerResting(enemy)) return false;
    if (!enemy.compareTag("game_enemy") || enemy.isDestroying()) return false;
    // A hidden ambusher has no hit box to strike: an attack at it would be paid for nothing.
    const EnemyGame* e = enemy.getComponent<EnemyGame>();
    if (e && !e->can_be_attack) return false;
    const Vec3 aim = enemy.transform().position() + kAim;
    const float d = Vec3::distance(firingPoint(), aim);
    if (!(d < kRange) || !shotCanReach(aim)) return false;
    if (distance) *distance = d;
    return true;
}

std::vector<SpInfo> UI_Game::candidates() const {
    std::vector<SpInfo> out;
    for (Transform* ch : sp_layer->transform().children()) {
        GameObject& go = ch->gameObject();
        float d = 0;
        if (isTarget(go, &d)) out.emplace_back(Ref<GameObject>(&go), d);
    }
    return out;
}

// ---- the hero's attack ----------------------------------------------------------------------

void UI_Game::makeWarn() {
    txt_warn->setActive(true);
    counter_warn = 0;
}

void UI_Game::addBullet_Brindle(const SkillAll* t_data, const SkillAll* t_data2) {
    std::vector<SpInfo> list = candidates();
    bool paid = App::can_make_skill == 1;
    int shots = 1;
    if (paid && t_data) shots = static_cast<int>(t_data->skill_value[0]);
    shots = std::min(shots, static_cast<int>(list.size()));
    if (shots < 1) {
        addGameStr(sp_role->transform().position(), "目标太远", 0);
        return;
    }
    App::can_make_other = 1;
    if (paid) {
        App::base_use_mp -= App::game_use_mp;
        dealUI_map();
    }
    int through = paid && t_data2 ? static_cast<int>(t_data2->skill_value[0]) : 0;
    std::sort(list.begin(), list.end(), [](const SpInfo& a, const SpInfo& b) { return a.sp_dis < b.sp_dis; });

    Vec3 fp = firingPoint();
    for (int i = 0; i < shots; ++i) {
        GameObject* target = list[static_cast<size_t>(i)].sp.get();
        if (!target) continue;
        float angle = launchAngle(fp, target->transform().position() + kAim);
        GameObject* go = spawn(sp_bullet_bdl, fp, angle, bullet_layer.get());
        if (BulletGame* b = armHeroShot(go)) {
            b->can_through = i < through ? 1 : 0;
            b->can_deal_efx = paid ? 1 : 0;
        }
        push(go, angle, 600);
    }

    App* app = App::Instance();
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
        GameObject* go = spawn(sp_bullet_bdl2, fp, 0, bullet_layer.get());
        armHeroShot(go);
        push(go, angle, 400);
    }
}

void UI_Game::addSkill4_bullet(const SkillAll& t_data) {
    int n = static_cast<int>(t_data.skill_value[0]);
    if (n < 1) return;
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
    std::vector<Ref<GameObject>> found;
    const Vec3 fp = firingPoint();
    for (Transform* ch : sp_layer->transform().children()) {
        GameObject& go = ch->gameObject();
        if (lurkerResting(go)) continue;  // hidden
        if (!go.compareTag("game_enemy") || go.isDestroying()) continue;
        EnemyGame* e = go.getComponent<EnemyGame>();
        if (!e || !e->can_be_attack) continue;
        if (Vec3::distance(fp, go.transform().position() + kAim) < kRange) found.emplace_back(&go);
    }
    if (found.empty()) return;
    found = App::RandomSortList(found, world().random());
    int count = std::min(static_cast<int>(t_data.skill_value[0]), static_cast<int>(found.size()));
    for (int i = 0; i < count; ++i) {
        GameObject* enemy = found[static_cast<size_t>(i)].get();
        if (!enemy) continue;
        Vec3 p = enemy->transform().position();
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
        fx->bomb_atk = App::base_atk_add;
        fx->init();
    }
}

void UI_Game::addSkill6_efx(const SkillAll& t_data, GameObject* t_sp) {
    GameObject* enemy = enemyRoot(t_sp);
    if (!enemy) return;
    GameObject* go = spawn(efx_suo, enemy->transform().position(), 0, bullet_layer.get());
    if (!go) return;
    scaleBySkill(go, t_data);
    if (auto* fx = go->getComponent<EfxSuo>()) fx->init();
}

// ---- display --------------------------------------------------------------------------------

void UI_Game::dealUI() {
    int32_t hp = App::base_hp_add - App::game_del_hp;
    txt_get_money->text = std::to_string(App::game_get_money);
    txt_role_hp->text = std::to_string(hp) + "/ " + std::to_string(App::base_hp_add);
    img_hp->fillAmount = static_cast<float>(hp) / static_cast<float>(App::base_hp_add);
    dealUI_map();
}

void UI_Game::dealUI_map() {
    txt_role_mp->text = std::to_string(App::base_use_mp) + "/ " + std::to_string(App::base_mp);
    // A hero without soul power (a value in range) has an empty bar, not 0 / 0.
    img_mp->fillAmount =
        App::base_mp > 0 ? static_cast<float>(App::base_use_mp) / static_cast<float>(App::base_mp) : 0.0f;
}

void UI_Game::dealBossHp(EnemyGame& boss) {
    img_boss_hp->setActive(true);
    game_boss_hp->fillAmount = static_cast<float>(boss.enemy_hp) / static_cast<float>(boss.enemy_max_hp);
}

std::string UI_Game::TimeToString(float time) {
    int t = static_cast<int>(time);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t / 60, t % 60);
    return buf;
}

// ---- labels ---------------------------------------------------------------------------------

UI_Game::NumCell& UI_Game::numCell(int32_t x, int32_t y) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    const size_t mask = num_cells.size() - 1;
    for (size_t i = static_cast<size_t>((key * 0x9e3779b97f4a7c15ull) >> 40) & mask;; i = (i + 1) & mask) {
        NumCell& c = num_cells[i];
        if (c.head == 0 || c.key == key) {
            c.key = key;
            return c;
        }
    }
}

void UI_Game::addNumSpot(Vec2 p) {
    constexpr float kNear = 0.5f;
    NumCell& c = numCell(static_cast<int32_t>(std::floor(p.x / kNear)), static_cast<int32_t>(std::floor(p.y / kNear)));
    num_spots.push_back(p);
    num_next.push_back(c.head);
    c.head = static_cast<uint32_t>(num_spots.size());
}

Vec3 UI_Game::spreadNumber(Vec3 at) {
    // Hits landing in one step (a volley into one enemy, a blast over a crowd) would stack
    // their numbers on one spot: each further one near an earlier one of the same step moves
    // aside, right, left, then a row up, so every number can be read.
    constexpr float kNear = 0.5f, kColumn = 0.6f, kRow = 0.45f;
    const long long now = world().time().fixedStepCount();
    if (now != num_step) {
        num_step = now;
        num_crowded = 0;
        num_spots.clear();
        num_next.clear();
        std::fill(num_cells.begin(), num_cells.end(), NumCell{});
    }
    // Every earlier one nearer than kNear lies in this square of that size or the eight around it
    // (a blast over a crowd shows a thousand numbers in one step). Squares sit in a table by
    // hash, each the head of a list of its spots.
    if (num_cells.size() < 2 * (num_spots.size() + 1)) {
        size_t size = 64;
        while (size < 4 * (num_spots.size() + 1)) size *= 2;
        num_cells.assign(size, NumCell{});
        std::vector<Vec2> spots;
        spots.swap(num_spots);
        num_next.clear();
        for (Vec2 p : spots) addNumSpot(p);
    }
    auto square = [](float v) { return static_cast<int32_t>(std::floor(v / kNear)); };
    const int32_t sx = square(at.x), sy = square(at.y);
    // Past eight rows the numbers would climb out of sight (a crowd can take hundreds of hits
    // around one spot in a step), so counting stops there and the rest go round those places again.
    constexpr int kMost = 24;
    // The count does not depend on the order of the squares: its own first, where a crowded
    // spot usually finds them all.
    static constexpr int32_t kAround[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                              {1, 0}, {-1, 1},  {0, 1},  {1, 1}};
    int n = 0;
    for (int k = 0; k < 9 && n < kMost; ++k)
        for (uint32_t i = numCell(sx + kAround[k][0], sy + kAround[k][1]).head; i != 0 && n < kMost;
             i = num_next[i - 1])
            if (Vec2::distance(num_spots[i - 1], at.xy()) < kNear) ++n;
    if (n == kMost) n = num_crowded++ % kMost;
    addNumSpot(at.xy());
    static constexpr float kColumns[3] = {0, 1, -1};
    const int row = n / 3;  // three to a row: right, left, then one row up
    return at + Vec3{kColumns[n % 3] * kColumn, static_cast<float>(row) * kRow, 0};
}

void UI_Game::addGameNum(Vec3 pos, int32_t t_num, int32_t type) {
    sp_num->addNum(spreadNumber(pos + Vec3{0, 0.8f, 0}), t_num, type);
}

void UI_Game::addGameBigNum(Vec3 pos, int32_t t_num) {
    sp_num->addBigNum(spreadNumber(pos + Vec3{0, 0.8f, 0}), t_num);
}

void UI_Game::addGameStr(Vec3 pos, const std::string& t_str, int32_t index) {
    sp_num->addStr(pos + Vec3{0, 1, 0}, t_str, index);
}

// ---- death and drops ------------------------------------------------------------------------

void UI_Game::addDead(EnemyGame& t_sp, float t_scale) {
    Vec3 at = t_sp.transform().position();
    if (GameObject* e = spawn(efx_dead, at + kAim, 0, sp_layer.get())) {
        if (Efx* fx = e->getComponent<Efx>()) fx->init();
        e->transform().setLocalScale({t_scale, t_scale, 1});
    }
    if (t_sp.enemy_index != EnemyType::Boss) addItem(at, static_cast<int32_t>(ItemType::Money1));
}

void UI_Game::addItem(Vec3 pos, int32_t t_index) {
    Random& rnd = world().random();
    float dx = rnd.range(-0.5f, 0.5f);
    float dy = rnd.range(-0.5f, 0.5f);
    GameObject* go = spawn(sp_item, pos + Vec3{dx, dy, 0}, 0, hun_layer.get());
    if (!go) return;
    if (auto* item = go->getComponent<SpItem>()) item->init(static_cast<ItemType>(t_index));
}

void UI_Game::dealPullItem() {
    Vec3 hero = sp_role->transform().position();
    for (Transform* ch : hun_layer->transform().children()) {
        GameObject& go = ch->gameObject();
        if (!go.compareTag("item")) continue;
        if (auto* item = go.getComponent<SpItem>()) item->moveTo(hero);
    }
}

void UI_Game::dealMoveWide() {
    Camera* cam = main_camera.get();
    static constexpr Vec3 kEdges[4] = {{0, 0.5f, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}};
    for (size_t i = 0; i < bullet_move_wide.size(); ++i) {
        GameObject* wall = bullet_move_wide[i].get();
        Vec3 p = cam->viewportToWorld(kEdges[i]);
        wall->transform().setPosition({p.x, p.y, 0});
    }
}

}  // namespace xh
