// The battle: the screen with its display and controls, and the world it shows — the maps,
// the four containers at the origin, the hero, the camera, the edge markers, the spawn area
// and every template the battle copies.
#include "scene/battle/BattleScene.h"

#include <algorithm>
#include <cmath>

#include "Scripts/battle/EnemyArrows.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/RoleFeedback.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "scene/battle/BattleRigs.h"
#include "scene/battle/BattleSceneParts.h"
#include "scene/battle/CombatArt.h"
#include "scene/battle/CombatPrefabs.h"
#include "scene/kit/MenuKit.h"

namespace xh {

namespace {

using namespace ui;

// Keeps the boss's bar off the boss: under the timer's place while the boss stands lower in
// the view, at the bottom centre (between the stick and the attack button) while its figure
// reaches up to where the bar would be.
class BossBarPlace : public Component {
public:
    Ref<UI_Game> game;
    void update() override {
        UI_Game* g = game.get();
        auto* rect = getComponent<UiRect>();
        if (!g || !rect || !gameObject().activeSelf()) return;
        const Camera* cam = g->main_camera.get();
        const GameObject* layer = g->sp_layer.get();
        if (!cam || !layer) return;
        bool inTheWay = false;
        for (const Transform* t : layer->transform().children()) {
            const auto* e = t->gameObject().getComponent<EnemyGame>();
            if (!e || e->enemy_index != EnemyType::Boss || !t->gameObject().activeInHierarchy()) continue;
            // The figure, generously: its feet and the size of the largest boss's art (canvas
            // units, y up from the middle; the view is the 1280 x 720 canvas).
            const Vec3 feet = cam->worldToViewport(t->position());
            const float x = (feet.x - 0.5f) * 1280, y = (feet.y - 0.5f) * 720;
            const float unit = 360 / std::max(cam->orthographicSize, 0.01f);  // canvas units per world unit
            const float halfWidth = 2.2f * unit, height = 4.8f * unit;
            inTheWay = inTheWay || (y + height > kTopY - kHalfHeight && y < kTopY + kHalfHeight &&
                                    x + halfWidth > -kHalfWidth && x - halfWidth < kHalfWidth);
        }
        rect->set(inTheWay ? Anchor::Bottom : Anchor::Top, inTheWay ? Vec2{0, 56} : Vec2{0, -104}, {560, 30});
    }

private:
    static constexpr float kTopY = 360 - 104, kHalfHeight = 15, kHalfWidth = 320;  // the bar, its tag included
};

// A bar on the display: dark track, the fill image, and its value written over it.
Image* bar(World& w, GameObject* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, Color fill,
           Ref<Text>& text) {
    Image* track = panel(w, parent, name + "_bg", a, pos, size, Color::hex(0x1B1A24C8), ImageShape::RoundedRect);
    track->cornerRadius = size.y * 0.5f;
    track->raycastTarget = false;
    Image* img = panel(w, &track->gameObject(), name, Anchor::Stretch, {0, 0}, {-6, -6}, fill, ImageShape::Rect);
    img->raycastTarget = false;
    Text* t = label(w, &track->gameObject(), "txt_" + name, "", static_cast<int>(size.y * 0.7f), kPaper,
                    Anchor::Stretch, {0, 0}, {0, 0});
    t->outline = true;
    text = t;
    return img;
}

// A dark plate under a part of the display, so it reads over any crowd.
void backing(World& w, GameObject* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size) {
    Image* plate = panel(w, parent, name, a, pos, size, Color::hex(0x12101AE0));
    plate->cornerRadius = 12;
    plate->raycastTarget = false;
}

// Red at the edges of the view while the hero's life is below a quarter, breathing slowly.
void buildLowLifeEdge(World& w, GameObject* screen) {
    Image* edge = menu::art(w, screen, "low_life", Anchor::Stretch, {0, 0}, {0, 0}, {});
    edge->raycastTarget = false;
    Ref<Image> self = edge;
    edge->custom = [self](UiDrawList& out, Rect r) {
        if (!self || App::base_hp_add <= 0 || 4 * (App::base_hp_add - App::game_del_hp) >= App::base_hp_add) return;
        const auto t = static_cast<float>(self->world().time().unscaledTime());
        const auto a = static_cast<uint8_t>(150 + 50 * std::sin(t * 4));
        const Color red = Color::rgba(200, 16, 16, a), clear = Color::rgba(200, 16, 16, 0);
        const float band = std::min(r.w, r.h) * 0.22f;
        out.gradient({r.x, r.y, band, r.h}, red, clear, false);
        out.gradient({r.x + r.w - band, r.y, band, r.h}, clear, red, false);
        out.gradient({r.x, r.y + r.h - band, r.w, band}, red, clear, true);
        out.gradient({r.x, r.y, r.w, band}, clear, red, true);
    };
}

void buildDisplay(World& w, GameObject* screen, UI_Game& game, const Handlers& h) {
    buildLowLifeEdge(w, screen);
    // Life and soul power, top left.
    backing(w, screen, "hp_mp_bg", Anchor::TopLeft, {213, -52}, {418, 84});
    Text* hpTag = label(w, screen, "hp_tag", "生命", 24, kPaper, Anchor::TopLeft, {44, -34}, {70, 30});
    hpTag->outline = true;
    game.img_hp =
        bar(w, screen, "img_hp", Anchor::TopLeft, {250, -34}, {320, 28}, Color::hex(0xD0443AFF), game.txt_role_hp);
    Text* mpTag = label(w, screen, "mp_tag", "魂力", 24, kPaper, Anchor::TopLeft, {44, -70}, {70, 30});
    mpTag->outline = true;
    game.img_mp =
        bar(w, screen, "img_mp", Anchor::TopLeft, {250, -70}, {320, 24}, Color::hex(0x4A8FD8FF), game.txt_role_mp);

    // The battle timer, top centre, and the boss's bar under it.
    Image* rim = panel(w, screen, "img_time", Anchor::Top, {0, -42}, {196, 66}, kGold);
    rim->raycastTarget = false;
    Image* clock = panel(w, &rim->gameObject(), "clock", Anchor::Stretch, {0, 0}, {-6, -6}, Color::hex(0x1B1A24F0));
    clock->raycastTarget = false;
    Text* time = label(w, &clock->gameObject(), "txt_time", "10:00", 38, kGold, Anchor::Stretch, {0, 0}, {0, 0});
    time->outline = true;
    game.txt_time = time;
    game.img_time = &rim->gameObject();

    GameObject* boss = node(w, screen, "img_boss_hp", Anchor::Top, {0, -104}, {560, 30});
    // A paper seal for the name, which reads on the darkest fence.
    Image* bossSeal = panel(w, boss, "boss_tag_bg", Anchor::Left, {-32, 0}, {72, 34}, kPaper);
    bossSeal->cornerRadius = 8;
    bossSeal->raycastTarget = false;
    Text* bossTag = label(w, boss, "boss_tag", "首领", 24, kCinnabar, Anchor::Left, {-30, 0}, {70, 30});
    bossTag->outline = true;
    Image* bossTrack = panel(w, boss, "boss_bg", Anchor::Stretch, {0, 0}, {0, 0}, Color::hex(0x1B1A24D8));
    bossTrack->raycastTarget = false;
    Image* bossFill = panel(w, &bossTrack->gameObject(), "game_boss_hp", Anchor::Stretch, {0, 0}, {-6, -6},
                            Color::hex(0xE8702AFF), ImageShape::Rect);
    bossFill->raycastTarget = false;
    game.game_boss_hp = bossFill;
    game.img_boss_hp = boss;
    boss->addComponent<BossBarPlace>()->game = &game;
    boss->setActive(false);

    // Coins picked up, top right, beside the pause control.
    backing(w, screen, "money_bg", Anchor::TopRight, {-199, -40}, {162, 54});
    Image* coin = menu::art(w, screen, "img_money", Anchor::TopRight, {-250, -40}, {44, 44},
                            [](UiDrawList& out, Rect r) { menu::drawCoin(out, r.center(), 18); });
    coin->raycastTarget = false;
    Text* money =
        label(w, screen, "txt_get_money", "0", 34, kGold, Anchor::TopRight, {-160, -40}, {120, 44}, TextAlign::Left);
    money->outline = true;
    game.txt_get_money = money;
    button(w, screen, "btn_pause", "暂停", h, "UI_Game.btnPause", -1, Anchor::TopRight, {-64, -40}, {100, 56}, kInk);

    // The attack control, bottom right: a big round seal.
    Button* atk = button(w, screen, "btn_atk", "攻", h, "UI_Game.btnAtk", -1, Anchor::BottomRight, {-140, 130},
                         {170, 170}, kCinnabar);
    if (auto* img = atk->getComponent<Image>()) img->shape = ImageShape::Circle;
    Text* hint = label(w, &atk->gameObject(), "key_hint", "X", 22, kPaperDark, Anchor::Bottom, {0, 18}, {60, 26});
    hint->raycastTarget = false;

    Text* warn =
        label(w, screen, "txt_warn", "魂力不足", 44, Color::hex(0x7FC8FFFF), Anchor::Center, {0, 150}, {500, 70});
    warn->outline = true;
    game.txt_warn = &warn->gameObject();
    warn->gameObject().setActive(false);
}

// The stick drawn where the thumb holds it (or resting in its corner).
void buildStickArt(World& w, GameObject* screen, Ref<VirtualJoystick> stick) {
    Image* art = menu::art(w, screen, "joystick", Anchor::Stretch, {0, 0}, {0, 0}, {});
    art->raycastTarget = false;
    Ref<Image> self = art;
    art->custom = [stick, self](UiDrawList& out, Rect) {
        const VirtualJoystick* js = stick.get();
        const Canvas* canvas = self ? self->gameObject().getComponentInParent<Canvas>() : nullptr;
        if (!js || !canvas) return;
        // At rest in its corner (the right one, left-handed), sized as the player set it.
        Vec2 base{js->fromRight ? 470.0f : -470.0f, -200};
        float radius = 90 * js->radius / 100;
        if (js->touchActive()) {
            base = canvas->windowToCanvas(js->touchBase());
            radius = js->radius / std::max(canvas->scale(), 0.01f);
        }
        const bool live = js->isDragged();
        const Vec2 knob = base + js->axes() * radius;
        out.circle(base, radius + 4, Color::rgba(243, 231, 201, live ? 150 : 70));
        out.circle(base, radius, Color::rgba(20, 18, 30, live ? 150 : 90));
        out.circle(knob, radius * 0.42f, Color::rgba(243, 231, 201, live ? 190 : 90));
    };
}

// The hero's object: solid body "game_role", the hit trigger "role_body", the rig, the marker
// of invulnerability, and a jade ring on the ground that finds the hero in a crowd (drawn on
// the root, so the camera follows the pose that is drawn).
SpRole* buildHero(World& w, GameObject* root, UI_Game& game, VirtualJoystick* stick) {
    BattleRigs& rigs = BattleRigs::of(w);
    GameObject* go = w.createObject("sp_role", root);
    go->setTag("game_role");
    auto* rb = go->addComponent<Rigidbody2D>();
    // Heavy and damped: the crowd can jostle the hero a little but not carry it off.
    rb->setMass(40);
    rb->setLinearDamping(12);
    auto* body = go->addComponent<CircleCollider2D>(0.3f);
    body->setOffset({0, 0.3f});
    body->setLayer(layers::kHeroBody, layers::kEnemyBody | layers::kWall | layers::kEnemyHitBox);
    auto* marker = go->addComponent<ShapeArt>();
    marker->sortingLayer = battle::kDressing;
    marker->paint = [](DrawList& out, const ShapeArt&, float) {
        out.ring({0, 0.02f}, 0.5f, 0.06f, Color::hex(0x7FE0B8B0), 28);
    };

    GameObject* hit = w.createObject("role_body", go);
    hit->setTag("role_body");
    auto* trigger = hit->addComponent<CircleCollider2D>(0.34f);
    trigger->setTrigger(true);
    trigger->setOffset({0, 0.5f});
    trigger->setLayer(layers::kHeroTrigger, layers::kEnemyShot);

    GameObject* art = w.createObject("sp_efx", go);
    auto* anim = art->addComponent<SkeletonAnimation>();
    anim->setRig(rigs.get("hero", {"dj", "xz"}));
    // Over the crowd, rimmed in jade so the figure reads against any enemy behind it.
    anim->sortingLayer = battle::kHero;
    anim->outline = Color::hex(0xB8FFE0FF);
    anim->outlineWidth = 2;

    GameObject* wudi = w.createObject("img_wudi", go);
    auto* ring = wudi->addComponent<ShapeArt>();
    ring->sortingLayer = battle::kHero + 1;
    ring->paint = [](DrawList& out, const ShapeArt&, float t) {
        const float s = 1 + 0.06f * std::sin(t * 8);
        out.ring({0, 0.55f}, 0.72f * s, 0.07f, Color::hex(0xFFE27AC0), 28);
        out.circle({0, 0.55f}, 0.7f * s, Color::hex(0xFFE27A28), 28);
    };
    wudi->setActive(false);

    // The hurts as the player sees them: the figure's flash, the life lost, the view's shake.
    GameObject* feel = w.createObject("role_feedback", go);
    auto* feedback = feel->addComponent<RoleFeedback>();
    feedback->sortingLayer = sorting::kLabel;
    feedback->figure = anim;

    auto* role = go->addComponent<SpRole>();
    role->joysk = stick;
    role->sp_efx = anim;
    role->img_wudi = wudi;
    Ref<RoleFeedback> feedbackRef = feedback;
    role->onHurt = [feedbackRef](int32_t amount) {
        if (RoleFeedback* f = feedbackRef.get()) f->hurt(amount);
    };
    game.sp_role = role;
    return role;
}

// The four edge markers of the view: shots that leave the view meet them and go.
void buildEdgeMarkers(World& w, GameObject* root, UI_Game& game) {
    const char* names[4] = {"wide_left", "wide_right", "wide_top", "wide_bottom"};
    const Vec2 sizes[4] = {{2, 40}, {2, 40}, {60, 2}, {60, 2}};
    const Vec2 outward[4] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    for (size_t i = 0; i < 4; ++i) {
        GameObject* go = w.createObject(names[i], root);
        go->setTag("side");
        go->addComponent<Rigidbody2D>(BodyType::Kinematic);
        auto* box = go->addComponent<BoxCollider2D>(sizes[i]);
        box->setTrigger(true);
        box->setOffset(outward[i]);  // just outside the edge
        box->setLayer(layers::kWall, layers::kHeroShot);
        game.bullet_move_wide[i] = go;
    }
}

// The arrows that lead to the enemies left while the boss waits; drawn over the whole field,
// following the camera as it is drawn.
EnemyArrows* buildEnemyArrows(World& w, GameObject* root, Camera* cam) {
    GameObject* go = w.createObject("enemy_arrows", root);
    auto* arrows = go->addComponent<EnemyArrows>();
    auto* art = go->addComponent<ShapeArt>();
    art->sortingLayer = sorting::kLabel + 1;
    art->interpolate = false;
    Ref<EnemyArrows> arrowsRef = arrows;
    Ref<Camera> camRef = cam;
    art->paint = [arrowsRef, camRef](DrawList& out, const ShapeArt&, float t) {
        const EnemyArrows* a = arrowsRef.get();
        const Camera* c = camRef.get();
        if (!a || !c || a->arrows().empty()) return;
        const Vec2 centre = (c->viewportToWorld({0, 0, 0}).xy() + c->viewportToWorld({1, 1, 0}).xy()) * 0.5f;
        const float pulse = 1 + 0.12f * std::sin(t * 8);
        for (const EnemyArrows::Arrow& arrow : a->arrows()) {
            const Vec2 p = centre + arrow.at;
            auto r = [&](Vec2 v) { return p + rotate(v * pulse, arrow.angle); };
            out.triangle(r({0, 0.45f}), r({-0.32f, -0.22f}), r({0.32f, -0.22f}), Color::hex(0xC8301EE8));
            out.triangle(r({0, 0.27f}), r({-0.17f, -0.11f}), r({0.17f, -0.11f}), Color::hex(0xFFE27AFF));
        }
    };
    return arrows;
}

}  // namespace

UI_Game* buildBattleScene(World& w, GameObject* canvas, Handlers& h) {
    App* app = App::Instance();

    // The screen: a layer without a background, so the world shows and the stick gets the
    // pointer wherever no control is.
    GameObject* screen = node(w, canvas, "ui_game", Anchor::Stretch, {0, 0}, {0, 0});
    auto* game = screen->addComponent<UI_Game>();
    buildDisplay(w, screen, *game, h);

    GameObject* root = w.createObject("battle_world");
    game->game_world = root;
    // Thousands of enemies press together: they are kept apart by the physics' crowd pass.
    PhysicsSystem::of(w).setCrowdLayers(layers::kEnemyBody);
    battle::buildMaps(w, root, *game);

    const char* layerNames[4] = {"sp_layer", "hun_layer", "bullet_layer", "num_layer"};
    Ref<GameObject>* layerFields[4] = {&game->sp_layer, &game->hun_layer, &game->bullet_layer, &game->num_layer};
    for (int i = 0; i < 4; ++i) *layerFields[i] = w.createObject(layerNames[i], root);

    const Vec3 corners[3] = {{-battle::kSpawnHalfWidth, battle::kSpawnHalfHeight, 0},
                             {battle::kSpawnHalfWidth, battle::kSpawnHalfHeight, 0},
                             {-battle::kSpawnHalfWidth, -battle::kSpawnHalfHeight, 0}};
    for (size_t i = 0; i < 3; ++i) {
        GameObject* p = w.createObject("add_point[" + std::to_string(i) + "]", root);
        p->transform().setLocalPosition(corners[i]);
        game->add_point[i] = p;
    }

    GameObject* stickObj = w.createObject("joysk", root);
    auto* stick = stickObj->addComponent<VirtualJoystick>();
    buildStickArt(w, screen, stick);
    // Whatever opens over the battle screen (the revival offer, the pause screen, a result)
    // takes the pointer from the stick.
    World* world = &w;
    Ref<GameObject> battleScreen = screen;
    stick->covered = [world, battleScreen](Vec2 p) {
        GameObject* hit = UiSystem::of(*world).raycast(p.x, p.y);
        for (GameObject* g = hit; g; g = g->parent())
            if (g == battleScreen.get()) return false;
        return hit != nullptr;
    };
    SpRole* hero = buildHero(w, root, *game, stick);

    GameObject* camObj = w.createObject("main_camera", root);
    camObj->transform().setLocalPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 7;
    auto* follow = camObj->addComponent<FollowCamera>();
    follow->orthographicSize = 7;
    follow->follow = &hero->gameObject();
    // A hero at the top fence is drawn below the life bars and the timer, not under them.
    follow->riseAbove = battle::kHudBand;
    game->main_camera = cam;
    if (app) app->cv_camera = follow;
    buildEdgeMarkers(w, root, *game);
    game->enemy_arrows = buildEnemyArrows(w, root, cam);

    battle::buildActorTemplates(w, *game);
    buildCombatPrefabs(w, *game);
    buildPickupRange(w, *game);

    XH_HANDLER(h, game, UI_Game, btnAtk);
    XH_HANDLER(h, game, UI_Game, btnPause);

    // Nothing of the battle runs or draws until a battle starts.
    root->setActive(false);
    return game;
}

}  // namespace xh
