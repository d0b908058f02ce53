// Automation for battles:
//   stick AX AY | stick off      deflect the hero's stick (-1..1 each) or let go of it
//   key down|up NAME             a keyboard key, as the window would report it ("x")
//   battle B                     start battle B (0-2 story, 100 or 101 practice)
//   debug on|off                 the debug switch (no waves, no boss)
// and the battle in progress as "battle" in `state`.
#include "scene/automation/BattleAutomation.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Scripts/battle/Efx.h"
#include "Scripts/battle/EnemyArrows.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SpNum.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/input/VirtualJoystick.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"

namespace xh {

namespace {

// The whole string must be the number: from_chars has to stop at its end, so "0.5x", " 1", "+1"
// and an empty string all fail. It also reads "inf" and "nan", which the isfinite test turns away.
// `out` may have been written even when the result is false ("0.5x" leaves 0.5 in it), so use it
// only after true.
bool parseFloat(const std::string& s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Whole-string rule as in parseFloat, decimal only. A number too big for an int, such as
// 99999999999, fails instead of wrapping.
bool parseInt(const std::string& s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Looked up afresh for each command, because the controller, its hero and the hero's stick may
// each be missing; null covers all three cases.
VirtualJoystick* heroStick() {
    UI_Game* game = UI_Game::Instance();
    return game && game->sp_role ? game->sp_role->joysk.get() : nullptr;
}

// Births are told apart by their effect name, not by a tag, so countTagged cannot count them.
int countSpawning(const Ref<GameObject>& layer) {
    int n = 0;
    if (GameObject* l = layer.get())
        for (Transform* c : l->transform().children()) {
            const GameObject& go = c->gameObject();
            const Efx* fx = go.getComponent<Efx>();
            if (fx && !go.isDestroying() && fx->str_efx == "efx_born") ++n;
        }
    return n;
}

// Rounds to two decimals, halves away from zero: 12.347 becomes 1234.7, then 1235, then 12.35.
double hundredths(double v) {
    return std::round(v * 100) / 100;
}

// Fills the "battle" part of the state line and changes nothing in the game. Without a battle
// controller the key is still written, as null, so a reader can tell "no battle" from a battle
// with empty lists.
void battleState(nlohmann::ordered_json& j) {
    using json = nlohmann::ordered_json;
    UI_Game* game = UI_Game::Instance();
    if (!game) {
        j["battle"] = nullptr;
        return;
    }
    // ordered_json prints keys in the order they are first assigned. The state hash is taken from
    // that line, so adding, renaming or moving a key here changes the hash of the same play and
    // breaks hashes already written into `check` lines.
    json b;
    b["game_battle_index"] = App::game_battle_index;
    b["game_is_win"] = static_cast<int>(game->game_is_win);
    b["GameTime"] = game->GameTime;
    b["game_battle_step"] = game->game_battle_step;
    b["max_step_count"] = game->max_step_count;
    b["can_show_boss"] = game->can_show_boss;
    b["boss_is_dead"] = game->boss_is_dead;
    b["game_del_hp"] = App::game_del_hp;
    b["game_get_money"] = App::game_get_money;
    b["game_result"] = static_cast<int>(App::game_result);
    b["base_hp_add"] = App::base_hp_add;
    b["base_mp"] = App::base_mp;
    b["base_use_mp"] = App::base_use_mp;
    b["base_atk_add"] = App::base_atk_add;
    b["base_def_add"] = App::base_def_add;
    b["base_shanbi"] = App::base_shanbi;
    b["base_baoji"] = App::base_baoji;
    b["game_use_mp"] = App::game_use_mp;
    b["game_add_mp"] = App::game_add_mp;
    // Stays null when the controller has no hero, so the key is present either way.
    json hero = nullptr;
    if (SpRole* role = game->sp_role.get()) {
        Vec3 p = role->transform().position();
        // Life is derived, not stored: total life less the damage taken, so 100 with 30 lost
        // prints 70. It is not clamped and goes below zero if the damage exceeds the total.
        hero = {{"x", p.x},
                {"y", p.y},
                {"can_relive", role->can_relive},
                {"hp", App::base_hp_add - App::game_del_hp},
                {"mp", App::base_use_mp},
                {"attacks", role->attacks}};
    }
    b["hero"] = hero;
    // Made an array from the start, so a field without enemies prints [] and not null.
    json enemies = json::array();
    if (GameObject* layer = game->sp_layer.get())
        for (Transform* c : layer->transform().children()) {
            const GameObject& go = c->gameObject();
            const EnemyGame* e = go.getComponent<EnemyGame>();
            // The layer can hold other children too: only tagged enemies that carry the component
            // and are not on their way out are listed. The null test must stay ahead of the reads
            // of `e` below.
            if (!e || go.isDestroying() || !go.compareTag("game_enemy")) continue;
            Vec3 p = go.transform().position();
            enemies.push_back({{"enemy_index", static_cast<int>(e->enemy_index)},
                               {"enemy_data_index", e->enemy_data_index},
                               {"x", p.x},
                               {"y", p.y},
                               {"enemy_hp", e->enemy_hp},
                               {"enemy_max_hp", e->enemy_max_hp},
                               {"enemy_atk", e->enemy_atk},
                               {"can_be_attack", e->can_be_attack}});
        }
    b["enemies"] = enemies;
    b["arrows"] = game->enemy_arrows ? game->enemy_arrows->arrows().size() : 0;
    // Births and items lie in the same layer; the first are picked by effect name, the second by
    // tag.
    b["spawning"] = countSpawning(game->hun_layer);
    b["projectiles"] = countTagged(game->bullet_layer, "bullet");
    b["items"] = countTagged(game->hun_layer, "item");
    // Labels come from two places, tagged objects in the layer and those sp_num counts itself: 3
    // and 5 give 8. Without sp_num only the first are counted.
    b["labels"] = countTagged(game->num_layer, "num") + static_cast<int>(game->sp_num ? game->sp_num->count() : 0);
    b["tally"] = tallyJson(game->tally);
    j["battle"] = b;
}

// A key name as the window reports it ("x", "f3", "escape"), from any spelling of it ("X",
// "F3", "Esc"); empty when no key has that name.
std::string windowKeyName(std::string name) {
    // The cast to unsigned char matters: tolower is undefined for a negative char, which a
    // non-ASCII byte can be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "esc") return "escape";
    if (name == "enter") return "return";
    // A single visible character names itself. A blank is not visible, so that key has to be
    // written "space".
    if (name.size() == 1 && std::isgraph(static_cast<unsigned char>(name[0]))) return name;
    // The first digit must be 1 to 9, which drops "f0" and "f01"; parseInt then drops "f1x", and
    // the range lets "f24" through but not "f25".
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9') {
        int n = 0;
        if (parseInt(name.substr(1), n) && n >= 1 && n <= 24) return name;
    }
    static const char* const kNamed[] = {"escape", "space", "return", "tab",      "backspace", "delete",
                                         "insert", "home",  "end",    "pageup",   "pagedown",  "left",
                                         "right",  "up",    "down",   "capslock", "pause",     "menu"};
    for (const char* k : kNamed)
        if (name == k) return name;
    return {};
}

}  // namespace

// Children of a container with this tag; "" counts them all.
int countTagged(const Ref<GameObject>& layer, const char* tag) {
    int n = 0;
    if (GameObject* l = layer.get())
        for (Transform* c : l->transform().children()) {
            const GameObject& go = c->gameObject();
            if (!go.isDestroying() && go.compareTag(tag)) ++n;
        }
    return n;
}

// The `key` command and its lambda hold `game` by reference, so the game must outlive the
// automation. The other commands find the running battle or app when they are called, and can
// therefore be registered before either exists.
void addBattleAutomation(Game& game, Automation& automation) {
    automation.addCommand("stick AX AY / stick off", "hold the joystick at (AX, AY), or let it go",
                          [](const std::vector<std::string>& a, std::ostream&, std::string& error) {
                              VirtualJoystick* stick = heroStick();
                              // The comma expression sets the message and then yields false, the
                              // pair that execute hands back for a bad command. The other commands
                              // fail the same way.
                              if (!stick) return error = "stick: there is no battle stick", false;
                              if (a.size() == 1 && a[0] == "off") {
                                  stick->clearOverride();
                                  return true;
                              }
                              float ax = 0, ay = 0;
                              // Both numbers are parsed before the stick is touched, so a bad
                              // second one leaves it as it was.
                              if (a.size() != 2 || !parseFloat(a[0], ax) || !parseFloat(a[1], ay))
                                  return error = "stick: expected 'stick AX AY' or 'stick off'", false;
                              stick->setOverride(ax, ay);
                              return true;
                          });

    automation.addCommand("key down NAME / key up NAME", "press or release a key (x attacks, escape pauses)",
                          [&game](const std::vector<std::string>& a, std::ostream&, std::string& error) {
                              if (a.size() != 2 || (a[0] != "down" && a[0] != "up"))
                                  return error = "key: expected 'key down NAME' or 'key up NAME'", false;
                              InputEvent e;
                              e.type = a[0] == "down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
                              e.key = windowKeyName(a[1]);
                              // Checked before the event is sent, so an unknown name never reaches
                              // the game.
                              if (e.key.empty())
                                  return error = "key: no key is called '" + a[1] + "' (x, escape, f3, ...)", false;
                              game.handleEvent(e);
                              return true;
                          });

    automation.addCommand("battle B", "start battle B (0-2 story, 100/101 practice)",
                          [](const std::vector<std::string>& a, std::ostream&, std::string& error) {
                              int b = 0;
                              if (a.size() != 1 || !parseInt(a[0], b))
                                  return error = "battle: expected 'battle B'", false;
                              // Story battles have tables and maps for 0 to 2 only.
                              if (b < 0 || (b > 2 && b < 100)) return error = "battle: no battle " + a[0], false;
                              App* app = App::Instance();
                              if (!app) return error = "battle: the game is not running", false;
                              // Set only after every check has passed, so a refused command leaves
                              // the current index alone, and set before startGame so that it
                              // already names the new battle when that runs.
                              App::game_battle_index = b;
                              app->startGame();
                              return true;
                          });

    automation.addCommand("debug on / debug off", "the debug switch: no waves, a boss with 1000 life",
                          [](const std::vector<std::string>& a, std::ostream&, std::string& error) {
                              App* app = App::Instance();
                              if (a.size() != 1 || (a[0] != "on" && a[0] != "off"))
                                  return error = "debug: expected 'debug on' or 'debug off'", false;
                              if (!app) return error = "debug: the game is not running", false;
                              app->is_debug = a[0] == "on";
                              return true;
                          });

    // Stored as a function and run against the live game whenever the state is built, not once
    // here.
    game.stateExtras()["battle"] = battleState;
}

nlohmann::ordered_json tallyJson(const BattleTally& t) {
    using json = nlohmann::ordered_json;
    json falls = json::array();
    // In a brace list, pairs that each begin with a string become the keys and values of one
    // object, so each fall is added as a single object.
    for (const BattleFall& f : t.falls) falls.push_back({{"seconds", hundredths(f.seconds)}, {"cause", f.cause}});
    json steps = json::array();
    for (const BattleStep& s : t.steps)
        steps.push_back({{"seconds", hundredths(s.seconds)}, {"life", s.life}, {"enemies", s.enemies}});
    // A negative boss time means it has not happened and prints null, while a time of 0 prints as
    // a real time.
    return {{"seconds", hundredths(t.seconds)},
            {"kills", t.kills},
            {"damage_dealt", t.damage_dealt},
            {"damage_taken", t.damage_taken},
            {"coins", t.coins},
            {"ended", t.ended},
            {"coins_left", t.coins_left},
            {"boss_on", t.boss_on < 0 ? json(nullptr) : json(hundredths(t.boss_on))},
            {"boss_fell", t.boss_fell < 0 ? json(nullptr) : json(hundredths(t.boss_fell))},
            {"falls", falls},
            {"taken_by_minute", t.taken_by_minute},
            {"steps", steps}};
}

}  // namespace xh
