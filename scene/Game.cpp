// Building the scene and serving the driver.
#include "scene/Game.h"

#include <nlohmann/json.hpp>

#include "Scripts/AdsManager.h"
#include "Scripts/App.h"
#include "Scripts/CsvManager.h"
#include "Scripts/ResManager.h"
#include "Scripts/SkillManager.h"
#include "Scripts/UI_Game.h"
#include "Scripts/Logo.h"
#include "Scripts/UI_Change.h"
#include "Scripts/UI_Cover.h"
#include "Scripts/UI_DaDian.h"
#include "Scripts/UI_End.h"
#include "Scripts/UI_Equip.h"
#include "Scripts/UI_Help.h"
#include "Scripts/UI_Lian.h"
#include "Scripts/UI_Main.h"
#include "Scripts/UI_Pause.h"
#include "Scripts/UI_Relive.h"
#include "Scripts/UI_Role.h"
#include "Scripts/UI_Skill.h"
#include "Scripts/UI_TS.h"
#include "Scripts/UI_Teach.h"
#include "Scripts/UI_ValueUp.h"
#include "Scripts/UI_Video.h"
#include "Scripts/UI_XiaShan.h"
#include "platform/app/Runner.h"
#include "platform/audio/AudioSource.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/NativeHost.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"
#include "scene/Automation.h"
#include "scene/BattleAutomation.h"
#include "scene/ScreenAutomation.h"
#include "scene/MenuScene.h"

namespace xh {

Game::Game(World& world, PlayerPrefs& prefs, NativeHost& host, const GameOptions& options)
    : world_(world), prefs_(prefs), host_(host), options_(options) {
    // A new scene is a new run: the battle context starts over.
    App::resetBattleContext();
    AdsManager::video_index = 0;
    App::usePrefs(&prefs_);
    App::useHost(&host_);
    host_.setMailbox(&HostMailbox::of(world_));
    Logo::quitApplication = [this] { requestQuit(); };
    buildSingletons();
    buildMenus();
}

Game::~Game() {
    Logo::quitApplication = {};
    App::useHost(nullptr);
    App::usePrefs(nullptr);
    host_.setMailbox(nullptr);
}

void Game::buildSingletons() {
    GameObject* appObj = world_.createObject("App");
    appObj->addComponent<App>();

    GameObject* csvObj = world_.createObject("CsvManager");
    CsvManager* csv = csvObj->addComponent<CsvManager>();
    auto asset = [&](const std::string& file) {
        std::string path = options_.dataDir + "/" + file;
        try {
            return TextAsset::load(path);
        } catch (const std::exception&) {
            throw DataError(path + ": the game table is missing or cannot be read");
        }
    };
    csv->skill_atk_csv = asset("skill_atk.csv");
    for (int i = 0; i < 3; ++i) {
        csv->battle_csv[static_cast<size_t>(i)] = asset("battle" + std::to_string(i) + ".csv");
        csv->enemy_csv[static_cast<size_t>(i)] = asset("enemy" + std::to_string(i) + ".csv");
    }
    csv->equip_csv = asset("equip.csv");
    csv->value_csv = asset("value.csv");

    ResManager* res = world_.createObject("ResManager")->addComponent<ResManager>();
    for (int i = 0; i < 9; ++i) {
        res->res_skill_brindle.push_back("skill_icon_" + std::to_string(i));
        res->res_skill_brindle_open.push_back("skill_open_" + std::to_string(i));
    }
    world_.createObject("AdsManager")->addComponent<AdsManager>();
    world_.createObject("SkillManager")->addComponent<SkillManager>();

    GameObject* audio = world_.createObject("Audio");
    App* app = App::Instance();
    auto source = [&](const char* name, const char* clip, bool loop) {
        AudioSource* s = world_.createObject(name, audio)->addComponent<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        return s;
    };
    app->as_main = source("as_main", "menu", true);
    app->as_battle = source("as_battle", "battle", true);
    app->as_get_money = source("as_get_money", "coin", false);
    app->as_atk = source("as_atk", "attack", false);
}

void Game::buildMenus() { canvas_ = buildMenuScene(world_, handlers_); }

void Game::attach(Runner& runner, SdlWindow* window) {
    runner_ = &runner;
    window_ = window;
    runner.draw = [this](Renderer& r) { draw(r); };
    runner.onEvent = [this](const InputEvent& e) { handleEvent(e); };
}

void Game::launch() {
    world_.advance(0);
    world_.endFrame();
}

bool Game::frame() {
    if (quit_) return false;
    if (runner_) {
        bool more = runner_->frame();
        if (!more) quit_ = true;
        return more;
    }
    world_.frame(1.0 / 60);
    return true;
}

void Game::requestQuit() {
    quit_ = true;
    if (runner_) runner_->quit();
}

void Game::draw(Renderer& r) {
    r.beginFrame(Color::rgba(0, 0, 0));
    UiSystem::of(world_).draw(r);
    r.endFrame();
}

void Game::handleEvent(const InputEvent& e) {
    if (e.type == InputEvent::Type::Quit) requestQuit();
    UiSystem::of(world_).handle(e);
}

bool Game::answerVideo(bool success) {
    if (auto* scripted = dynamic_cast<ScriptedHost*>(&host_)) return scripted->answerVideo(success);
    if (auto* desktop = dynamic_cast<DesktopHost*>(&host_)) {
        desktop->finishVideo(success);
        return true;
    }
    return false;
}

std::vector<std::pair<std::string, Ref<GameObject>>> Game::screenObjects() const {
    std::vector<std::pair<std::string, Ref<GameObject>>> out;
    App* app = App::Instance();
    if (!app) return out;
    auto add = [&](const char* name, Component* c) { out.emplace_back(name, c ? &c->gameObject() : nullptr); };
    add("ui_cover", app->ui_cover.get());
    add("ui_main", app->ui_main.get());
    add("ui_role", app->ui_role.get());
    add("ui_value_up", app->ui_value_up.get());
    add("ui_equip", app->ui_equip.get());
    add("ui_xiashan", app->ui_xiashan.get());
    add("ui_dadian", app->ui_dadian.get());
    add("ui_video", app->ui_video.get());
    add("ui_ts", app->ui_ts.get());
    add("ui_lian", app->ui_lian.get());
    add("ui_skill", app->ui_skill.get());
    add("ui_game", app->ui_game.get());
    add("ui_change", app->ui_change.get());
    add("ui_end", app->ui_end.get());
    add("ui_relive", app->ui_relive.get());
    add("ui_pause", app->ui_pause.get());
    add("ui_teach", app->ui_teach.get());
    add("ui_help", app->ui_help.get());
    add("ui_logo", app->ui_logo.get());
    out.emplace_back("ui_load", app->ui_load);
    return out;
}

void Game::addAutomationCommands(Automation& automation) {
    addScreenAutomation(*this, automation);
    addBattleAutomation(*this, automation);
}

}  // namespace xh
