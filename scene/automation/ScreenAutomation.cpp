// Automation for the menu screens: `click` presses a control the way a player would, and
// `state` tells what every open screen shows.
//   click UI_Main.btnMain 4 | click BtnValueUp[2].btnPress | click ImgSkill[5].btnOpen
#include "scene/automation/ScreenAutomation.h"

#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>
#include <optional>

#include "Scripts/core/App.h"
#include "Scripts/screens/BtnValueUp.h"
#include "Scripts/screens/ImgGK.h"
#include "Scripts/screens/ImgSkill.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Equip.h"
#include "Scripts/screens/UI_Skill.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "Scripts/screens/UI_XiaShan.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"

namespace xh {

namespace {

// The pointer automation presses with, apart from the mouse (0) and real fingers.
constexpr long long kScriptPointer = -7;

// Gives the same form that the click command takes as its arguments: handler "UI_Main.btnMain"
// with index 4 becomes "UI_Main.btnMain 4", and a negative index leaves the handler alone.
std::string controlName(const Button& b) {
    return b.index >= 0 ? b.handler + " " + std::to_string(b.index) : b.handler;
}

// Where a player would press this button, in window pixels: its centre, provided the button
// itself is what the pointer meets there (nothing drawn over it takes the press first).
std::optional<Vec2> pressPoint(UiSystem& ui, const Button& b) {
    const Canvas* canvas = b.gameObject().getComponentInParent<Canvas>();
    if (!canvas || !b.isActiveAndEnabled() || !b.isInteractable()) return std::nullopt;
    // The layout's centre is in canvas units, while the raycast and the pointer calls work in
    // window pixels, so it is converted once here and the same point serves for both.
    Vec2 at = canvas->canvasToWindow(boundsOf(layoutOf(b.gameObject())).center());
    // The raycast may meet a child of the button, such as its label, so the walk goes up the
    // parents until the first Button decides. Another button found first, even one nested inside
    // b, means the press would not be b's.
    for (GameObject* go = ui.raycast(at.x, at.y); go; go = go->parent()) {
        if (const Button* hit = go->getComponent<Button>()) {
            if (hit == &b) return at;
            return std::nullopt;
        }
        // Tested after the Button check, so a button on the canvas object itself still counts, but
        // nothing above the canvas does.
        if (go->getComponent<Canvas>()) break;
    }
    return std::nullopt;
}

// Presses the topmost matching button that pressPoint accepts, passing over covered, inactive or
// non-interactable ones. When none qualifies, no pointer event is sent and error is set.
bool click(Game& game, const std::string& handler, int index, std::string& error) {
    UiSystem& ui = UiSystem::of(game.world());
    std::vector<Button*> found = ui.findButtons(handler, index);
    // Topmost first: the list is in drawing order.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        auto at = pressPoint(ui, **it);
        if (!at) continue;
        // Down and up go to the same point with the same pointer id, with no frame between them.
        // Returning right after them matters: a handler may change the screens, so the found
        // pointers are not used again.
        ui.pointerDown(at->x, at->y, kScriptPointer);
        ui.pointerUp(at->x, at->y, kScriptPointer);
        return true;
    }
    error = "no visible control for " + handler + (index >= 0 ? " " + std::to_string(index) : "");
    return false;
}

// "BtnValueUp[2]." when the object is an entry of one of the screens' lists.
std::string entryPrefix(const GameObject& go) {
    App* app = App::Instance();
    if (!app) return {};
    // Finds an entry by pointer identity, not by content, and gives -1 when the list does not hold
    // it. An object with the component but outside the list therefore falls through to the next
    // check.
    auto at = [](const auto& list, const auto* entry) -> int {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == entry) return static_cast<int>(i);
        return -1;
    };
    int i = -1;
    if (auto* b = go.getComponent<BtnValueUp>(); b && app->ui_value_up) {
        if ((i = at(app->ui_value_up->btn_value_up, b)) >= 0) return "BtnValueUp[" + std::to_string(i) + "].";
    }
    if (auto* g = go.getComponent<ImgGK>(); g && app->ui_dadian) {
        if ((i = at(app->ui_dadian->img_gk, g)) >= 0) return "ImgGK[" + std::to_string(i) + "].";
    }
    if (auto* s = go.getComponent<ImgSkill>(); s && app->ui_skill) {
        if ((i = at(app->ui_skill->rows(), s)) >= 0) return "ImgSkill[" + std::to_string(i) + "].";
    }
    return {};
}

// Multiplies the alphas of the enabled groups on this one object; groups of 0.5 and 0.4 give 0.2,
// and no group gives 1. Ancestors are accounted for by describe, which passes its running product
// down.
float groupAlpha(const GameObject& go) {
    float a = 1;
    for (auto& c : go.components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) a *= g->alpha();
    return a;
}

// Texts by field name (the widgets' object names start with "txt_") and the controls a
// player can press now.
void describe(UiSystem& ui, const GameObject& go, const std::string& prefix, float alpha, nlohmann::ordered_json& texts,
              nlohmann::ordered_json& controls) {
    // A product of zero ends the walk here, so neither the texts nor the controls of a faded-out
    // subtree are reported.
    alpha *= groupAlpha(go);
    if (alpha <= 0) return;
    // An entry's prefix replaces the inherited one instead of extending it, so the texts below it
    // are keyed like "BtnValueUp[2].txt_...". Two texts that end up with the same key share one
    // slot, and the later one in the walk wins.
    std::string inner = prefix;
    if (std::string entry = entryPrefix(go); !entry.empty()) inner = entry;
    if (go.name().rfind("txt_", 0) == 0)
        if (const Text* t = go.getComponent<Text>()) texts[inner + go.name()] = t->text;
    // Uses the same test as click, so a listed control is one that could be pressed at this
    // moment.
    if (const Button* b = go.getComponent<Button>(); b && pressPoint(ui, *b)) controls.push_back(controlName(*b));
    // Checking each child's own flag is enough, because the walk starts from a root that is active
    // in the hierarchy and never enters an inactive child.
    for (const Transform* ch : go.transform().children()) {
        const GameObject& child = ch->gameObject();
        if (child.activeSelf() && !child.isDestroying()) describe(ui, child, inner, alpha, texts, controls);
    }
}

void screensDetail(Game& game, nlohmann::ordered_json& j) {
    using json = nlohmann::ordered_json;
    UiSystem& ui = UiSystem::of(game.world());
    App* app = App::Instance();
    json detail = json::object();
    for (const auto& [name, obj] : game.screenObjects()) {
        if (!obj || !obj->activeInHierarchy()) continue;
        json texts = json::object(), controls = json::array();
        describe(ui, *obj, "", 1, texts, controls);
        json d;
        d["texts"] = texts;
        d["controls"] = controls;
        if (app && name == "ui_dadian" && app->ui_dadian) {
            d["talk_index"] = app->ui_dadian->talkIndex();
            d["make_talk_type"] = app->ui_dadian->makeTalkType();
        } else if (app && name == "ui_value_up" && app->ui_value_up) {
            json buttons = json::array();
            // Null entries are skipped, so a position here can differ from the index in the text
            // keys: with the second of three entries null, the third is buttons[1] but its texts
            // say BtnValueUp[2].
            for (const auto& b : app->ui_value_up->btn_value_up)
                if (b)
                    buttons.push_back({{"level_up_state", b->level_up_state},
                                       {"current_time", b->currentTime()},
                                       {"need_time", b->needTime()}});
            d["buttons"] = buttons;
            d["add_value"] = app->ui_value_up->addValue();
        } else if (app && name == "ui_end" && app->ui_end) {
            d["end_get_bs"] = app->ui_end->endGetBs();
            d["end_total"] = app->ui_end->endTotal();
        } else if (app && name == "ui_equip" && app->ui_equip) {
            d["select_index"] = app->ui_equip->selectIndex();
        } else if (app && name == "ui_xiashan" && app->ui_xiashan) {
            d["counter_ts"] = app->ui_xiashan->counterTs();
        }
        detail[name] = d;
    }
    // Written even with no screen open, as an empty object.
    j["screens_detail"] = detail;
}

}  // namespace

// Both callbacks keep a plain pointer to the game, so it must outlive every use of them.
void addScreenAutomation(Game& game, Automation& automation) {
    Game* g = &game;
    automation.addCommand("click Class.operation [INT]", "press the visible control bound to that handler",
                          [g](const std::vector<std::string>& args, std::ostream&, std::string& error) {
                              if (args.empty() || args.size() > 2)
                                  return error = "click: wrong number of arguments", false;
                              int index = -1;
                              if (args.size() == 2) {
                                  long long v = 0;
                                  const std::string& s = args[1];
                                  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                                  // The whole argument must be consumed, so "4x" is refused.
                                  // Parsing into a long long lets 3000000000 be read and then
                                  // rejected by the range check before the narrowing cast.
                                  if (ec != std::errc() || p != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX)
                                      return error = "click: bad integer '" + s + "'", false;
                                  index = static_cast<int>(v);
                              }
                              return click(*g, args[0], index, error);
                          });
    game.stateExtras()["screens_detail"] = [g](nlohmann::ordered_json& j) { screensDetail(*g, j); };
}

}  // namespace xh
