// The autopilot plays like a cautious player: it steps away from whatever is about to hurt
// the hero (close enemies, a charger's line, incoming shots), keeps off the map's edges,
// picks up coins or walks up to the field when nothing is close, and presses attack whenever
// a target is in range. It touches the game only through the joystick and the attack control.
#include "scene/automation/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "Scripts/battle/BulletGame.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/core/World.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"

namespace xh {

namespace {

constexpr float kRange = 8;          // the attack's reach, firing point to aim point
constexpr float kComfort = 4.5f;     // enemies nearer than this push the hero away
constexpr float kShotWatch = 3.5f;   // enemy shots nearer than this are dodged
constexpr float kEdgeMargin = 2.5f;  // keep this far inside the map
constexpr float kSeekFrom = 6.5f;    // with nothing close, walk up until the nearest is this near
// The bands' tapping and reaction, in fixed steps of 0.02 s.
constexpr int kSkilledPressEvery = 8;     // about 6 a second
constexpr int kCasualPressEvery = 12;     // about 4 a second
constexpr size_t kCasualReaction = 12;    // about a quarter second
constexpr float kSkilledCoinReach = 6;    // coins this near are worth a detour when nothing threatens
constexpr float kCasualCoinReach = 2.5f;  // a casual player takes only what lies at hand
// Built once: the scans below compare them against every enemy and drop each step.
const std::string kEnemyTag = "game_enemy", kItemTag = "item";

Vec2 perp(Vec2 v) {
    return {-v.y, v.x};
}

// Visits a layer's children, asking for the placement of each a few places ahead of its turn:
// the scans below visit thousands of objects lying all over memory.
template <class Visit>
void scanChildren(GameObject* layer, Visit&& visit) {
    if (!layer) return;
    constexpr size_t kAhead = 8;
    const std::vector<Transform*>& all = layer->transform().children();
    for (size_t i = 0; i < all.size(); ++i) {
        if (i + kAhead < all.size()) all[i + kAhead]->prefetchPosition();
        visit(all[i]);
    }
}

}  // namespace

bool Autopilot::mapBox(const UI_Game& game, Vec2& lo, Vec2& hi) const {
    bool valid = false;
    auto grow = [&](Vec2 p) {
        lo = valid ? Vec2{std::min(lo.x, p.x), std::min(lo.y, p.y)} : p;
        hi = valid ? Vec2{std::max(hi.x, p.x), std::max(hi.y, p.y)} : p;
        valid = true;
    };
    int index = App::game_battle_index < 100 ? App::game_battle_index : 2;
    if (index >= 0 && index < 3)
        if (GameObject* map = game.game_map[static_cast<size_t>(index)].get())
            if (auto* poly = map->getComponent<PolygonCollider2D>())
                for (Vec2 p : poly->worldPoints()) grow(p);
    if (!valid)
        for (const auto& corner : game.add_point)
            if (corner) grow(corner->transform().position().xy());
    return valid;
}

const char* bandName(PlayerBand band) {
    switch (band) {
        case PlayerBand::Idle:
            return "idle";
        case PlayerBand::Masher:
            return "masher";
        case PlayerBand::Casual:
            return "casual";
        case PlayerBand::Skilled:
            return "skilled";
    }
    return "?";
}

std::optional<PlayerBand> parseBand(const std::string& name) {
    for (PlayerBand b : {PlayerBand::Idle, PlayerBand::Masher, PlayerBand::Casual, PlayerBand::Skilled})
        if (name == bandName(b)) return b;
    return std::nullopt;
}

std::optional<std::vector<PlayerBand>> parseBands(const std::string& list) {
    std::vector<PlayerBand> bands;
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = std::min(list.find(',', from), list.size());
        std::optional<PlayerBand> b = parseBand(list.substr(from, comma - from));
        if (!b || std::find(bands.begin(), bands.end(), *b) != bands.end()) return std::nullopt;
        bands.push_back(*b);
        from = comma + 1;
    }
    return bands;
}

void Autopilot::setBand(PlayerBand band) {
    band_ = band;
    const bool casual = band == PlayerBand::Casual;
    pressEvery_ = casual ? kCasualPressEvery : kSkilledPressEvery;
    coinReach_ = casual ? kCasualCoinReach : kSkilledCoinReach;
    reaction_ = casual ? kCasualReaction : 0;
    seen_.clear();
}

void Autopilot::steer(VirtualJoystick& stick, Vec2 move) {
    if (reaction_ > 0) {
        // What the player saw a moment ago is what the hand does now.
        seen_.push_back(move);
        if (seen_.size() <= reaction_) return;
        move = seen_.front();
        seen_.erase(seen_.begin());
    }
    if (move.sqrLength() < 0.02f)
        stick.clearOverride();
    else
        stick.setOverride(move.normalized().x, move.normalized().y);
}

void Autopilot::update() {
    // The masher's thumb never rests: one press every frame while the battle is undecided.
    if (band_ != PlayerBand::Masher) return;
    UI_Game* game = UI_Game::Instance();
    if (!game || !game->sp_role || !game->gameObject().activeInHierarchy() ||
        game->game_is_win != UI_Game::WinType::None || world().time().timeScale() <= 0)
        return;
    ++presses_;
    game->btnAtk();
}

void Autopilot::release() {
    if (VirtualJoystick* s = stick_.get()) s->clearOverride();
    stick_.reset();
}

void Autopilot::fixedUpdate() {
    UI_Game* game = UI_Game::Instance();
    SpRole* hero = game ? game->sp_role.get() : nullptr;
    if (!game || !hero || !game->gameObject().activeInHierarchy() || game->game_is_win != UI_Game::WinType::None) {
        release();
        return;
    }
    VirtualJoystick* stick = hero->joysk.get();
    if (!stick) return;
    stick_ = stick;
    if (band_ == PlayerBand::Idle || band_ == PlayerBand::Masher) {
        stick->clearOverride();
        return;
    }

    Vec2 h = hero->transform().position().xy();
    Vec2 away{};
    float nearest = 1e9f, nearestHidden = 1e9f;
    Vec2 toNearest{}, toHidden{};
    bool target = false;

    scanChildren(game->sp_layer.get(), [&](Transform* ch) {
        GameObject& go = ch->gameObject();
        Vec2 d = ch->position().xy() - h;
        float dist = d.length();
        // Far ones matter only as the nearest to walk up to.
        if (dist > kRange + 1 && dist > nearest && dist > nearestHidden) return;
        // Most of a late crowd lies resting in wait, known hidden without a look at it.
        if (game->lurkerResting(go)) {
            if (dist < nearestHidden) nearestHidden = dist, toHidden = d;
            return;
        }
        if (!go.compareTag(kEnemyTag) || go.isDestroying()) return;
        auto* e = go.getComponent<EnemyGame>();
        // A hidden ambusher is harmless and cannot be hit until the hero is close.
        if (e && !e->can_be_attack) {
            if (dist < nearestHidden) nearestHidden = dist, toHidden = d;
            return;
        }
        if (game->isTarget(go)) target = true;
        if (dist < nearest) nearest = dist, toNearest = d;
        bool boss = e && e->enemy_index == EnemyType::Boss;
        float reach = boss ? kComfort + 1.5f : kComfort;
        if (dist < reach && dist > 1e-4f) {
            float k = (reach - dist) / reach;
            away -= d / dist * (k * k * (boss ? 2.0f : 1.0f));
        }
        // A charger winding up or dashing: leave its line.
        if (e && e->in_attack_state() == 20) {
            Vec2 dir = e->chargeDirection().xy().normalized();
            Vec2 rel = h - go.transform().position().xy();
            float along = Vec2::dot(rel, dir);
            if (along > -1 && along < 11) {
                Vec2 off = rel - dir * along;
                float side = off.length();
                if (side < 1.5f) away += (side > 1e-3f ? off / side : perp(dir)) * (2.0f * (1.5f - side) / 1.5f + 0.5f);
            }
        }
    });

    scanChildren(game->bullet_layer.get(), [&](Transform* ch) {
        GameObject& go = ch->gameObject();
        Vec2 rel = h - ch->position().xy();
        float dist = rel.length();
        if (dist > kShotWatch || go.isDestroying()) return;
        auto* b = go.getComponent<BulletGame>();
        if (!b || b->bullet_us) return;
        auto* rb = go.getComponent<Rigidbody2D>();
        Vec2 v = rb ? rb->velocity() : Vec2{};
        float k = (kShotWatch - dist) / kShotWatch;
        if (v.sqrLength() < 1e-4f) {
            away += rel.normalized() * (1.5f * k);
            return;
        }
        Vec2 dir = v.normalized();
        if (Vec2::dot(rel, dir) < -0.5f) return;  // already past
        Vec2 off = rel - dir * Vec2::dot(rel, dir);
        float side = off.length();
        away += (side > 1e-3f ? off / side : perp(dir)) * (2.5f * k);
    });

    Vec2 lo, hi;
    bool bounded = mapBox(*game, lo, hi);
    Vec2 edge{};
    if (bounded) {
        auto push = [](float from, float to) { return std::max(0.0f, (kEdgeMargin - (to - from)) / kEdgeMargin); };
        edge.x += push(lo.x, h.x) * 3 - push(h.x, hi.x) * 3;
        edge.y += push(lo.y, h.y) * 3 - push(h.y, hi.y) * 3;
    }

    // However many press in, the map's edge must still win near it, or a crowd pins the hero
    // against the fence where its own shots die at once.
    if (float l = away.length(); l > 1.5f) away = away * (1.5f / l);
    Vec2 move = away + edge;
    // Backed against an edge with the threat in front: slip round it instead of standing still.
    if (edge.sqrLength() > 0.01f && away.sqrLength() > 0.01f && Vec2::dot(away, edge) < 0) {
        Vec2 slide = perp(away.normalized()) * orbit_;
        if (bounded && Vec2::dot(slide, (lo + hi) * 0.5f - h) < -0.2f) {
            orbit_ = -orbit_;
            slide = -slide;
        }
        move += slide * 1.2f;
    }
    if (move.sqrLength() < 0.02f) {
        // Nothing pressing: pick up what lies near, or close in on the field.
        Vec2 toCoin{};
        float coin = coinReach_;
        scanChildren(game->hun_layer.get(), [&](Transform* ch) {
            const Vec2 at = ch->position().xy();
            // One by the fence lies where the edge keeps the hero away: walking at it
            // would only hold the hero there.
            if (bounded && (at.x < lo.x + kEdgeMargin || at.x > hi.x - kEdgeMargin || at.y < lo.y + kEdgeMargin ||
                            at.y > hi.y - kEdgeMargin))
                return;
            Vec2 d = at - h;
            if (float l = d.length(); l < coin && ch->gameObject().compareTag(kItemTag)) coin = l, toCoin = d;
        });
        if (coin < coinReach_)
            move = toCoin;
        else if (nearest < 1e8f && nearest > kSeekFrom)
            move = toNearest;
        else if (nearest > 1e8f && nearestHidden < 1e8f && nearestHidden > 2.5f)
            move = toHidden;  // only hidden ones left: go and wake them
    }
    steer(*stick, move);

    if (cooldown_ > 0) --cooldown_;
    if (target && cooldown_ == 0) {
        cooldown_ = pressEvery_;
        ++presses_;
        game->btnAtk();
    }
}

namespace {

Autopilot* findPilot(World& world) {
    for (GameObject* go : world.roots())
        if (go->name() == "autopilot" && !go->isDestroying())
            if (auto* p = go->getComponent<Autopilot>()) return p;
    return nullptr;
}

}  // namespace

void addAutopilot(Game& game, Automation& automation) {
    Game* g = &game;
    automation.addCommand(
        "bot on [idle|masher|casual|skilled] / bot off",
        "the autopilot plays the battle through the joystick and the attack control, as a player of that skill",
        [g](const std::vector<std::string>& args, std::ostream&, std::string& error) {
            const bool on = !args.empty() && args[0] == "on";
            std::optional<PlayerBand> band = PlayerBand::Skilled;
            if (on && args.size() == 2) band = parseBand(args[1]);
            if (args.empty() || args.size() > (on ? 2u : 1u) || (!on && args[0] != "off") || !band)
                return error = "bot: expected on [idle|masher|casual|skilled] or off", false;
            World& world = g->world();
            Autopilot* pilot = findPilot(world);
            if (on) {
                if (!pilot) pilot = world.createObject("autopilot")->addComponent<Autopilot>();
                if (pilot->band() != *band) pilot->setBand(*band);
            } else if (pilot) {
                world.destroy(&pilot->gameObject());
            }
            return true;
        });
    game.stateExtras()["bot"] = [g](nlohmann::ordered_json& j) {
        Autopilot* pilot = findPilot(g->world());
        j["bot"] = {
            {"on", pilot != nullptr},
            {"presses", pilot ? pilot->presses() : 0},
            {"player", pilot ? nlohmann::ordered_json(bandName(pilot->band())) : nlohmann::ordered_json(nullptr)}};
    };
}

}  // namespace xh
