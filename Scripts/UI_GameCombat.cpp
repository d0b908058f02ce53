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
        addRoleStr("目标太远", 0);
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

// ---- the skill table's casts ----------------------------------------------------------------

namespace cast {
void seekingDarts(UI_Game& game, const SkillAll& skill, GameObject*) {
    game.addSkill3_bullet(skill);
}
void eightWayBlades(UI_Game& game, const SkillAll& skill, GameObject*) {
    game.addSkill4_bullet(skill);
}
void thunder(UI_Game& game, const SkillAll& skill, GameObject*) {
    game.addSkill5_efx(skill);
}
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

namespace {

uint64_t numKey(int32_t x, int32_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

}  // namespace

// The square's entry, or the empty one where it would go: looking a square up claims nothing,
// so the table holds only squares that have numbers.
UI_Game::NumCell& UI_Game::numCell(int32_t x, int32_t y) {
    const uint64_t key = numKey(x, y);
    const size_t mask = num_cells.size() - 1;
    for (size_t i = static_cast<size_t>((key * 0x9e3779b97f4a7c15ull) >> 40) & mask;; i = (i + 1) & mask) {
        NumCell& c = num_cells[i];
        if (c.head == 0 || c.key == key) return c;
    }
}

namespace {

constexpr float kNumSquare = 0.5f;  // side of the squares the placed numbers are kept by
// Between the ink of neighbouring places (3 pixels at the battle's zoom), and the least a
// number keeps from any other: half of it, so that the places of spots a hair apart still fit.
constexpr float kNumGap = 0.06f, kNumClear = kNumGap / 2;

int32_t numSquare(float v) {
    return static_cast<int32_t>(std::floor(v / kNumSquare));
}

}  // namespace

void UI_Game::addNumPlaced(const NumPlaced& p) {
    const int32_t x = numSquare(p.at.x), y = numSquare(p.at.y);
    NumCell& c = numCell(x, y);
    c.key = numKey(x, y);
    num_placed.push_back(p);
    num_next.push_back(c.head);
    c.head = static_cast<uint32_t>(num_placed.size());
}

bool UI_Game::numPlaceFree(float left, float right, float bottom, float top) {
    // A placed number whose ink comes that near shows from a point in this range.
    const int32_t x0 = numSquare(left - kNumClear - num_reach.right);
    const int32_t x1 = numSquare(right + kNumClear + num_reach.left);
    const int32_t y0 = numSquare(bottom - kNumClear - num_reach.above);
    const int32_t y1 = numSquare(top + kNumClear + num_reach.below);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            for (uint32_t i = numCell(x, y).head; i != 0; i = num_next[i - 1]) {
                const NumPlaced& o = num_placed[i - 1];
                if (left < o.right + kNumClear && o.left < right + kNumClear && bottom < o.top + kNumClear &&
                    o.bottom < top + kNumClear)
                    return false;
            }
    return true;
}

Vec3 UI_Game::spreadNumber(Vec3 at, const SpNum::Ink& ink) {
    // Hits landing in one step (a volley into one enemy, a blast over a crowd) would stack or
    // crowd their numbers: each takes the first of its spot's places where its ink keeps clear
    // of every number placed before it in the step: the spot itself, right, left, then a row
    // up. Columns are as wide as the widest number of the step at its size, rows as tall as
    // the number, both with a gap, so the places of one spot never touch each other.
    if (ink.em <= 0) return at;  // nothing shows
    const long long now = world().time().fixedStepCount();
    if (now != num_step) {
        num_step = now;
        num_crowded = 0;
        num_placed.clear();
        num_next.clear();
        num_widest.clear();
        num_reach = {};
        std::fill(num_cells.begin(), num_cells.end(), NumCell{});
    }
    // Squares sit in a table by hash (a blast over a crowd shows a thousand numbers in one step).
    if (num_cells.size() < 2 * (num_placed.size() + 1)) {
        size_t size = 64;
        while (size < 4 * (num_placed.size() + 1)) size *= 2;
        num_cells.assign(size, NumCell{});
        std::vector<NumPlaced> placed;
        placed.swap(num_placed);
        num_next.clear();
        for (const NumPlaced& p : placed) addNumPlaced(p);
    }
    auto widest = std::find_if(num_widest.begin(), num_widest.end(), [&](const auto& w) { return w.first == ink.em; });
    if (widest == num_widest.end())
        widest = num_widest.insert(num_widest.end(), {ink.em, ink.width()});
    else
        widest->second = std::max(widest->second, ink.width());
    const float column = widest->second + kNumGap, row = ink.height() + kNumGap;

    // Past eight rows the numbers would climb out of sight (a crowd can take hundreds of hits
    // around one spot in a step), so the search stops there and the rest go round those places again.
    constexpr int kMost = 24;
    static constexpr float kColumns[3] = {0, 1, -1};
    auto place = [&](int n) {
        const int up = n / 3;  // three to a row: right, left, then one row up
        return at.xy() + Vec2{kColumns[n % 3] * column, static_cast<float>(up) * row};
    };
    int n = 0;
    for (; n < kMost; ++n) {
        const Vec2 p = place(n);
        if (numPlaceFree(p.x - ink.left, p.x + ink.right, p.y - ink.below, p.y + ink.above)) break;
    }
    if (n == kMost) n = num_crowded++ % kMost;
    const Vec2 p = place(n);
    addNumPlaced({p, p.x - ink.left, p.x + ink.right, p.y - ink.below, p.y + ink.above});
    num_reach.left = std::max(num_reach.left, ink.left);
    num_reach.right = std::max(num_reach.right, ink.right);
    num_reach.below = std::max(num_reach.below, ink.below);
    num_reach.above = std::max(num_reach.above, ink.above);
    return {p.x, p.y, at.z};
}

void UI_Game::addGameNum(Vec3 pos, int32_t t_num, int32_t type) {
    sp_num->addNum(spreadNumber(pos + Vec3{0, 0.8f, 0}, sp_num->numInk(t_num, type)), t_num, type);
}

void UI_Game::addGameBigNum(Vec3 pos, int32_t t_num) {
    sp_num->addBigNum(spreadNumber(pos + Vec3{0, 0.8f, 0}, sp_num->bigNumInk(t_num)), t_num);
}

void UI_Game::addGameStr(Vec3 pos, const std::string& t_str, int32_t index) {
    sp_num->addStr(pos + Vec3{0, 1, 0}, t_str, index);
}

void UI_Game::addRoleStr(const std::string& t_str, int32_t index) {
    addGameStr(sp_role->transform().position() + Vec3{0, kRoleStrAbove, 0}, t_str, index);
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

int32_t UI_Game::coinsOnFloor() const {
    int32_t coins = 0;
    for (Transform* ch : hun_layer->transform().children()) {
        const GameObject& go = ch->gameObject();
        if (go.isDestroying() || !go.compareTag("item")) continue;
        if (const auto* item = go.getComponent<SpItem>()) coins += item->coins();
    }
    return coins;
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
