// A small battlefield for the combat tests: the controller with its four containers and the
// combat templates, a hero with the trigger enemy shots hit, and enemies with hit boxes. The
// controller's, hero's and enemies' own step behaviour is switched off so that only what a
// test does moves anything. The parts of the display, the hero and the enemies that these tests
// do not look at are plain stand-ins (the battle takes every part the scene sets as there); a
// test that looks at one puts its own in its place.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/battle/BulletGame.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SkillManager.h"
#include "Scripts/battle/SpNum.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scene/battle/CombatPrefabs.h"

namespace xh::test {

class CombatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        App::resetBattleContext();
        App::base_atk_add = 10;
        App::base_hp_add = 1000;
        App::base_mp = App::base_use_mp = 50;
        App::game_use_mp = 5;
        GameObject* root = world.createObject("ui_game");
        game = root->addComponent<UI_Game>();
        game->setEnabled(false);
        game->sp_layer = world.createObject("sp_layer");
        game->bullet_layer = world.createObject("bullet_layer");
        game->num_layer = world.createObject("num_layer");
        game->hun_layer = world.createObject("hun_layer");
        skills = world.createObject("SkillManager")->addComponent<SkillManager>();

        GameObject* h = world.createObject("hero");
        hero = h->addComponent<SpRole>();
        hero->setEnabled(false);
        h->addComponent<Rigidbody2D>(BodyType::Kinematic);
        GameObject* body = world.createObject("role_body", h);
        body->setTag("role_body");
        auto* c = body->addComponent<BoxCollider2D>(Vec2{0.6f, 1.0f});
        c->setOffset({0, 0.5f});
        c->setTrigger(true);
        c->setLayer(layers::kHeroTrigger, layers::kEnemyShot);
        game->sp_role = hero;
        hero->joysk = world.createObject("joysk")->addComponent<VirtualJoystick>();
        hero->sp_efx = world.createObject("sp_efx", h)->addComponent<SkeletonAnimation>();
        hero->img_wudi = world.createObject("img_wudi", h);
        hero->img_wudi->setActive(false);

        buildCombatPrefabs(world, *game);
        standInDisplay();
    }

    // The view sees far past the range, so every shot can reach what it aims at.
    void standInDisplay() {
        GameObject* camObj = world.createObject("main_camera");
        camObj->transform().setPosition({0, 0, -10});
        auto* cam = camObj->addComponent<Camera>();
        cam->orthographicSize = 1000;
        game->main_camera = cam;
        auto text = [&](const char* name) { return world.createObject(name)->addComponent<Text>(); };
        auto image = [&](const char* name) { return world.createObject(name)->addComponent<Image>(); };
        game->txt_get_money = text("txt_get_money");
        game->txt_role_hp = text("txt_role_hp");
        game->txt_time = text("txt_time");
        game->txt_role_mp = text("txt_role_mp");
        game->img_hp = image("img_hp");
        game->img_mp = image("img_mp");
        game->game_boss_hp = image("game_boss_hp");
        for (auto* part : {&game->img_time, &game->img_boss_hp, &game->txt_warn, &game->game_world, &game->sp_map})
            *part = world.createObject("part");
        for (auto& p : game->add_point) p = world.createObject("add_point");
        for (auto& w : game->bullet_move_wide) w = world.createObject("wide");
        for (auto& m : game->game_map) m = world.createObject("map");
    }

    // An enemy standing at `at` with a 0.8 x 1 hit box over its feet.
    EnemyGame* enemy(Vec2 at, int hp = 1000, EnemyType type = EnemyType::Enemy0) {
        GameObject* go = world.createObject("enemy", game->sp_layer.get());
        go->setTag("game_enemy");
        go->transform().setPosition(at);
        go->addComponent<Rigidbody2D>(BodyType::Dynamic);
        GameObject* box = world.createObject("en_body", go);
        box->setTag("enemy_body");
        auto* c = box->addComponent<BoxCollider2D>(Vec2{0.8f, 1.0f});
        c->setOffset({0, 0.5f});
        c->setTrigger(true);
        c->setLayer(layers::kEnemyHitBox, layers::kHeroShot | layers::kHeroEffect);
        auto* e = go->addComponent<EnemyGame>();
        e->setEnabled(false);
        e->en_body = box;
        e->sp_efx = world.createObject("sp_efx", go)->addComponent<SkeletonAnimation>();
        e->en_canvas = world.createObject("en_canvas", go);
        e->img_hp = e->en_canvas->addComponent<Image>();
        e->enemy_index = type;
        e->enemy_hp = e->enemy_max_hp = hp;
        return e;
    }

    // A boundary wall: a long static trigger tagged "side".
    GameObject* wall(Vec2 at, Vec2 size) {
        GameObject* go = world.createObject("wall");
        go->setTag("side");
        go->transform().setPosition(at);
        auto* c = go->addComponent<BoxCollider2D>(size);
        c->setTrigger(true);
        c->setLayer(layers::kWall, layers::kHeroShot | layers::kEnemyShot);
        return go;
    }

    // Learns a skill for this battle with its first value.
    void learn(int index, float value) {
        SkillAll s;
        s.sk_index = index;
        s.skill_value[0] = value;
        skills->game_skill_list.push_back(s);
    }
    const SkillAll* skill(int index) const { return skills->getGameSkillByIndex(index); }

    // Whole frames of one fixed step each, so tweens and clips advance with the steps.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.frame(Time::kFixedDeltaTime);
    }

    // The floating labels showing now: numbers, or texts.
    std::vector<SpNum::Shown> labels(bool texts) const {
        std::vector<SpNum::Shown> out;
        for (const SpNum::Shown& l : game->sp_num->shown())
            if (l.isText == texts) out.push_back(l);
        return out;
    }

    template <class T>
    std::vector<T*> under(const Ref<GameObject>& layer) const {
        std::vector<T*> out;
        for (Transform* ch : layer->transform().children())
            if (!ch->gameObject().isDestroying())
                if (T* c = ch->gameObject().getComponent<T>()) out.push_back(c);
        return out;
    }
    int liveChildren(const Ref<GameObject>& layer, const std::string& tag) const {
        int n = 0;
        for (Transform* ch : layer->transform().children())
            n += ch->gameObject().compareTag(tag) && !ch->gameObject().isDestroying();
        return n;
    }

    World world{2024};
    UI_Game* game = nullptr;
    SpRole* hero = nullptr;
    SkillManager* skills = nullptr;
};

}  // namespace xh::test
