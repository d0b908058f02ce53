// Building the scene and serving the driver.
#include "scene/Game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Scripts/battle/SkillManager.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/core/CsvManager.h"
#include "Scripts/core/ResManager.h"
#include "Scripts/core/SkillKinds.h"
#include "Scripts/screens/AdsManager.h"
#include "Scripts/screens/Logo.h"
#include "Scripts/screens/UI_Change.h"
#include "Scripts/screens/UI_Cover.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Equip.h"
#include "Scripts/screens/UI_Help.h"
#include "Scripts/screens/UI_Lian.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_Pause.h"
#include "Scripts/screens/UI_Relive.h"
#include "Scripts/screens/UI_Role.h"
#include "Scripts/screens/UI_Settings.h"
#include "Scripts/screens/UI_Skill.h"
#include "Scripts/screens/UI_TS.h"
#include "Scripts/screens/UI_Teach.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "Scripts/screens/UI_Video.h"
#include "Scripts/screens/UI_XiaShan.h"
#include "platform/app/Runner.h"
#include "platform/app/SdlWindow.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/Camera.h"
#include "platform/core/Wiring.h"
#include "platform/host/NativeHost.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "scene/Music.h"
#include "scene/battle/BattleRigs.h"
#include "scene/kit/UiKit.h"
#include "scene/menus/BackKey.h"
#include "scene/menus/MenuScene.h"
#include "scene/menus/VideoOverlay.h"

namespace xh {

// The order of these steps matters. The App made by buildSingletons() has to exist before the
// lookups through App::Instance() below it, which skip their wiring silently when it is null, and
// buildMenus() has to fill in the screens those lookups read. The world, store and host are lent,
// so they must stay alive as long as this Game does.
Game::Game(World& world, PlayerPrefs& prefs, NativeHost& host, const GameOptions& options)
    : world_(world), prefs_(prefs), host_(host), options_(options) {
    // A new scene is a new run: the battle context starts over.
    App::resetBattleContext();
    host_.setMailbox(&HostMailbox::of(world_));
    BattleRigs& rigs = BattleRigs::of(world_);
    // An empty assetDir leaves the rigs with the folder they already have. The folder is chosen
    // before preload(), so that loading starts from the right place.
    if (!options_.assetDir.empty()) rigs.setFolder(options_.assetDir);
    rigs.preload();
    buildSingletons();
    buildMenus();
    if (App* app = App::Instance(); app && app->ui_game) setWorldCamera(app->ui_game->main_camera);
    // Quitting from the logo screen only raises the quit flag and tells the runner; nothing is
    // torn down inside the callback, and the next frame() returns false.
    if (App* app = App::Instance(); app && app->ui_logo) app->ui_logo->quitApplication = [this] { requestQuit(); };
    if (App* app = App::Instance(); app && app->ui_settings) app->ui_settings->apply = [this] { applySettings(); };
    // Headless runs never draw, so poses between steps need not be kept.
    SceneRenderer::of(world_).interpolate = !options_.headless;
    // A field the scene forgot would otherwise show up, if ever, as a control that does nothing.
    checkWiring(world_, options_.verbose);
}

Game::~Game() {
    // The world may outlive this game; its App must not keep the store and host it was lent.
    if (App* app = App::Instance()) {
        app->useHost(nullptr);
        app->usePrefs(nullptr);
    }
    // This stands outside the App check, so the host lets go of the world's mailbox even when no
    // App is left.
    host_.setMailbox(nullptr);
}

// Creates the objects the rest of the scene finds by lookup, App first with its store and host
// already lent. A table that cannot be loaded throws DataError out of here and so out of the
// constructor: the game does not start on partial data.
void Game::buildSingletons() {
    GameObject* appObj = world_.createObject("App");
    App* app = appObj->addComponent<App>();
    app->usePrefs(&prefs_);
    app->useHost(&host_);

    GameObject* csvObj = world_.createObject("CsvManager");
    CsvManager* csv = csvObj->addComponent<CsvManager>();
    // Joins folder and file with a slash, so a dataDir of "data" and "equip.csv" give
    // "data/equip.csv". Whatever standard exception the load throws is replaced by a DataError
    // naming that path, so the message says which table to look for.
    auto asset = [&](const std::string& file) {
        std::string path = options_.dataDir + "/" + file;
        try {
            return TextAsset::load(path);
        } catch (const std::exception&) {
            throw DataError(path + ": the game table is missing or cannot be read");
        }
    };
    csv->skill_atk_csv = asset("skill_atk.csv");
    // The slot number is the number in the file name: slot 2 holds battle2.csv and enemy2.csv.
    // Both arrays must have room for three tables.
    for (int i = 0; i < 3; ++i) {
        csv->battle_csv[static_cast<size_t>(i)] = asset("battle" + std::to_string(i) + ".csv");
        csv->enemy_csv[static_cast<size_t>(i)] = asset("enemy" + std::to_string(i) + ".csv");
    }
    csv->equip_csv = asset("equip.csv");
    csv->value_csv = asset("value.csv");

    ResManager* res = world_.createObject("ResManager")->addComponent<ResManager>();
    // Both lists grow together, so the same index means the same skill in each. Adding to one
    // without the other would shift every later icon against its mark.
    for (int32_t i = 0; i < kSkillCount; ++i) {
        res->res_skill_brindle.push_back(skillIconName(i));
        res->res_skill_brindle_open.push_back(skillMarkName(i));
    }
    world_.createObject("AdsManager")->addComponent<AdsManager>();
    world_.createObject("SkillManager")->addComponent<SkillManager>();

    AudioSystem& clips = AudioSystem::of(world_);
    // The sources below refer to these clips by name, so renaming one means changing it in both
    // places.
    clips.registerClip("menu", music::menu);
    clips.registerClip("battle", music::battle, true);  // made when a battle first plays it
    clips.registerClip("coin", synth::coin);
    clips.registerClip("attack", synth::attack);
    GameObject* audio = world_.createObject("Audio");
    auto source = [&](const char* name, const char* clip, bool loop) {
        AudioSource* s = world_.createObject(name, audio)->addComponent<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        return s;
    };
    app->as_main = source("as_main", "menu", true);
    app->as_battle = source("as_battle", "battle", true);
    // Both tracks go on the Music bus so that the music volume in applySettings() governs them.
    // The coin and attack sources keep the bus an AudioSource starts with.
    app->as_main->bus = app->as_battle->bus = AudioBus::Music;
    app->as_get_money = source("as_get_money", "coin", false);
    app->as_atk = source("as_atk", "attack", false);
}

// The menu scene comes first because it yields the canvas that the advertisement overlay is
// attached to.
void Game::buildMenus() {
    canvas_ = buildMenuScene(world_, handlers_);
    buildAdOverlay();
}

// Builds one overlay with two panels, a rewarded video and a still advertisement, and then
// connects it in both directions: the buttons reach it through handlers_, and the host opens it
// through the callbacks given to presentWith().
void Game::buildAdOverlay() {
    using namespace ui;
    GameObject* root = screen(world_, canvas_.get(), "ad_overlay", Color::hex(0x000000D0));
    auto* overlay = root->addComponent<VideoOverlay>();
    overlay->host = &host_;

    Image* video = panel(world_, root, "video_panel", Anchor::Center, {0, 0}, {960, 540}, kInk);
    video->shape = ImageShape::Custom;
    // The drawing callback holds the world pointer and reads the clock each time it draws, so the
    // wheel needs no update step of its own.
    World* w = &world_;
    video->custom = [w](UiDrawList& out, Rect r) {
        // A slowly turning colour wheel stands in for the advertisement's picture.
        float t = static_cast<float>(w->time().unscaledTime());
        out.gradient(r, Color::hex(0x2A3F6BFF), Color::hex(0x6B2A4FFF), true);
        Vec2 c = r.center();
        // Twelve wedges start 0.5236 radians (30 degrees) apart and so fill the circle. Each spans
        // 0.4 radians, about 23 degrees, which leaves a gap of about 7 degrees that shows the
        // gradient. The count is even, so the two colours alternate all the way round.
        for (int i = 0; i < 12; ++i) {
            float a0 = t + static_cast<float>(i) * 0.5236f, a1 = a0 + 0.4f;
            Color col = i % 2 ? Color::hex(0xE8B84A90) : Color::hex(0xF3E7C960);
            out.triangle(c, c + Vec2{std::cos(a0), std::sin(a0)} * 200, c + Vec2{std::cos(a1), std::sin(a1)} * 200,
                         col);
        }
    };
    label(world_, &video->gameObject(), "txt_ad", "广告视频播放中", 44, kPaper, Anchor::Top, {0, -60}, {800, 60});
    overlay->txt_countdown =
        label(world_, &video->gameObject(), "txt_countdown", "", 30, kGold, Anchor::Bottom, {-80, 50}, {500, 50});
    // The handler name must match the one added to handlers_ further down; the button and its
    // action are tied together only by that string.
    button(world_, &video->gameObject(), "btn_skip", "跳过", handlers_, "VideoOverlay.btnSkip", -1, Anchor::BottomRight,
           {-110, 50}, {160, 56}, kInk);
    overlay->video_panel = &video->gameObject();
    video->gameObject().setActive(false);

    Image* ad = panel(world_, root, "ad_panel", Anchor::Center, {0, 0}, {720, 420}, kPaper);
    label(world_, &ad->gameObject(), "txt_ad", "广告", 60, kCinnabar, Anchor::Center, {0, 40}, {600, 100});
    label(world_, &ad->gameObject(), "txt_ad_sub", "感谢您的支持", 30, kInk, Anchor::Center, {0, -40}, {600, 50});
    Button* adClose = button(world_, &ad->gameObject(), "btn_close", "关闭", handlers_, "VideoOverlay.btnAdClose", -1,
                             Anchor::TopRight, {-70, -40}, {120, 50}, kInk);
    overlay->btn_ad_close = &adClose->gameObject();
    // Back closes the advertisement once it can be closed; a playing video has no way back.
    goesBackBy(&ad->gameObject(), adClose);
    overlay->ad_panel = &ad->gameObject();
    // Hidden only after the children are built and the overlay's fields are set. It stays out of
    // sight until the host asks for a video or an advertisement.
    root->setActive(false);
    overlay_ = overlay;

    // The handlers and host callbacks below each keep a copy of this Ref and test it on every
    // call, so a call that arrives after the overlay is destroyed does nothing.
    Ref<VideoOverlay> ref = overlay;
    handlers_.add("VideoOverlay.btnSkip", false, [ref](int) {
        if (ref) ref->btnSkip();
    });
    handlers_.add("VideoOverlay.btnAdClose", false, [ref](int) {
        if (ref) ref->btnAdClose();
    });
    host_.presentWith(
        [ref](int index) {
            if (ref) ref->playVideo(index);
        },
        [ref] {
            if (ref) ref->showInterstitial();
        });
}

// Connects the game to the loop that drives it. The callbacks hold this Game, so it must outlive
// the runner's use of them. The window is stored before applySettings() so that the saved
// fullscreen choice reaches it; a null window means no frame figures are registered.
void Game::attach(Runner& runner, SdlWindow* window) {
    runner_ = &runner;
    window_ = window;
    runner.draw = [this](Renderer& r) { draw(r); };
    runner.onEvent = [this](const InputEvent& e) { handleEvent(e); };
    applySettings();
    if (!window) return;
    // Frame figures for QA: the same numbers the F3 overlay shows, and what the last frame cost.
    stateExtras_["frame"] = [this](nlohmann::ordered_json& j) {
        if (!runner_) return;
        Runner::Figures f = runner_->figures();
        const FrameStats& s = runner_->renderer().lastFrameStats();
        // Rounds to two decimals: 16.6667 becomes 1666.67, then 1667, then 16.67.
        auto ms = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
        j["frame"] = {{"median_ms", ms(f.medianMs)},  {"p99_ms", ms(f.p99Ms)}, {"cpu_median_ms", ms(f.cpuMedianMs)},
                      {"cpu_p99_ms", ms(f.cpuP99Ms)}, {"frames", f.frames},    {"triangles", s.triangles},
                      {"draw_calls", s.drawCalls}};
        // From main() to the first frame on screen, and the part of it that is not opening the
        // window, the renderer and the sound device (GL, driver and library loading) but the game's own.
        if (options_.startedAt > 0 && runner_->firstPresentAt() > 0) {
            // Both time stamps are in seconds and the report is in milliseconds. A first frame
            // shown 0.85 s after the start, with 0.6 s spent on devices, reports 850, 600 and 250.
            // The entry is left out until a first frame has been presented.
            double total = (runner_->firstPresentAt() - options_.startedAt) * 1000.0;
            double devices = options_.deviceSeconds * 1000.0;
            j["frame"]["startup"] = {{"first_present_ms", std::round(total * 10) / 10},
                                     {"devices_ms", std::round(devices * 10) / 10},
                                     {"game_ms", std::round((total - devices) * 10) / 10}};
        }
    };
}

// Pushes the saved settings into everything that uses them. It assigns absolute values instead of
// adjusting the current ones, so it can run again at any time, as it does on attach, on launch and
// from the settings screen. Without an App it does nothing.
void Game::applySettings() {
    App* app = App::Instance();
    if (!app) return;
    AudioSystem& audio = AudioSystem::of(world_);
    // Volumes are stored as percentages and the audio system takes fractions: 80 becomes 0.8.
    audio.setVolume(AudioBus::Music, static_cast<float>(App::music_volume()) / 100);
    audio.setVolume(AudioBus::Effects, static_cast<float>(App::effects_volume()) / 100);
    // handleEvent() translates keys through this copy, so a changed binding takes effect here and
    // not at the moment it is saved.
    bindings_ = KeyBindings::current();
    const bool leftHanded = App::left_handed() == 1;
    if (UI_Game* g = app->ui_game.get()) {
        g->auto_attack = App::auto_attack() == 1;
        g->screen_shake = App::screen_shake() == 1;
        g->flashes = App::flashes() == 1;
        // The hero or its stick may be absent; the stick settings are then skipped while the rest
        // still applies.
        if (VirtualJoystick* js = g->sp_role ? g->sp_role->joysk.get() : nullptr) {
            js->radius = static_cast<float>(App::stick_size());
            js->deadZone = static_cast<float>(App::stick_dead_zone()) / 100;
            js->fromRight = leftHanded;
            // Fixed, the base is where the resting stick is drawn.
            js->fixedBase.reset();
            // The base is given as a fraction of the screen, worked out from a 1280 by 720 layout:
            // about 0.133 across and 0.222 up or down its axis. The reset before it matters when
            // the setting is switched off, as the old base would otherwise remain.
            if (App::stick_fixed() == 1) js->fixedBase = Vec2{170.0f / 1280, 160.0f / 720};
        }
        // Left-handed, the attack control moves to the lower left, the stick to the right.
        if (GameObject* atk = g->gameObject().findChild("btn_atk")) {
            // The horizontal offset changes sign with the anchor, so the control keeps the same
            // 140 units of distance from whichever side it sits on.
            if (auto* rect = atk->getComponent<UiRect>())
                rect->set(leftHanded ? Anchor::BottomLeft : Anchor::BottomRight, {leftHanded ? 140.0f : -140.0f, 130},
                          {170, 170});
            // The key printed on the control is the one bound to attack.
            if (GameObject* hint = atk->findChild("key_hint"))
                if (auto* t = hint->getComponent<Text>())
                    t->text = keyLabel(bindings_.codes[static_cast<size_t>(KeyAction::Attack)]);
        }
    }
    // Toggles only when the window and the setting disagree, so repeated calls leave the window
    // alone. F11 stores its new state for the same reason: otherwise the next call here would undo
    // it.
    if (window_ && window_->isFullscreen() != (App::fullscreen() == 1)) window_->toggleFullscreen();
}

// Applies the settings and then runs one world step of zero length, so the scene has been stepped
// once under those settings before any game time passes.
void Game::launch() {
    applySettings();
    world_.advance(0);
    world_.endFrame();
}

// With a runner, that drives the frame, and its end is remembered in quit_ so later calls return
// false without touching it again. Without one the world moves on by a fixed sixtieth of a second,
// so sixty calls make one second however fast they come.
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

// The runner is asked as well, because it can be quitting before frame() has had the chance to
// record that in quit_.
bool Game::quitRequested() const {
    return quit_ || (runner_ && runner_->quitting());
}

void Game::requestQuit() {
    quit_ = true;
    if (runner_) runner_->quit();
}

// Later layers cover earlier ones: the black clear, which remains visible around a letterboxed
// view, then the world, the interface and the frame figures.
void Game::draw(Renderer& r) {
    r.beginFrame(Color::rgba(0, 0, 0));
    // The world shows through the canvas's letterboxed viewport while its camera is live.
    if (Camera* cam = worldCamera_.get(); cam && cam->gameObject().activeInHierarchy()) {
        if (auto* canvas = canvas_ ? canvas_->getComponent<Canvas>() : nullptr) {
            // The viewport follows from the output size, so the size has to be set first or the
            // world would be placed for the previous window size.
            canvas->setOutputSize(r.width(), r.height());
            Rect v = canvas->viewport();
            // Headless, no one sees the world's pictures: the camera only learns the size of its
            // view, which the game reads (spawn places, the arrows to enemies off screen).
            if (options_.headless)
                cam->setViewport(static_cast<int>(v.w), static_cast<int>(v.h));
            else
                SceneRenderer::of(world_).draw(world_, *cam, r, static_cast<int>(v.x), static_cast<int>(v.y),
                                               static_cast<int>(v.w), static_cast<int>(v.h));
        }
    }
    UiSystem::of(world_).draw(r);
    if (showFrameTimes_ && runner_) drawFrameTimes(r);
    r.endFrame();
}

void Game::drawFrameTimes(Renderer& r) {
    std::vector<float> t = runner_->frameTimes();
    // Besides having nothing to show, an empty list would make the indexing below read out of
    // bounds, since size() - 1 wraps around at zero.
    if (t.empty()) return;
    // Sorting touches only this local copy. With 200 samples the median is then entry 100 and the
    // 99th percentile entry 198; a single sample serves as both.
    std::sort(t.begin(), t.end());
    float median = t[t.size() / 2], p99 = t[std::min(t.size() - 1, t.size() * 99 / 100)];
    char line[96];
    std::snprintf(line, sizeof line, "frame %.1f ms  p99 %.1f ms  objects %zu", static_cast<double>(median),
                  static_cast<double>(p99), world_.objectCount());
    // Bottom centre, between the stick and the attack button: no part of the HUD lives there.
    const float x = std::floor((static_cast<float>(r.width()) - 426) / 2), y = static_cast<float>(r.height()) - 34;
    const Color shade = Color::hex(0x000000B0);
    // Two triangles sharing a diagonal make a backing box 426 by 26 pixels, 8 pixels above the
    // bottom edge. Its left side is floored to a whole pixel: a width of 1281 gives 427 instead of
    // 427.5.
    Vertex bg[6] = {{x, y, shade}, {x + 426, y, shade},      {x + 426, y + 26, shade},
                    {x, y, shade}, {x + 426, y + 26, shade}, {x, y + 26, shade}};
    r.drawTriangles(bg, 6, nullptr, 0);
    r.drawText(line, x + 6, y + 2, 18, Color::hex(0x80FF80FF));
}

// Offers an event to each taker in turn, and a return means it was used up: the interface for
// pointers, a settings screen waiting for a key, menu navigation, and last the shortcuts and the
// battle input. Keys are translated through the bindings only for that last stage, so menu
// navigation and the F keys answer to the physical keys whatever the player has bound.
void Game::handleEvent(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::Quit:
            requestQuit();
            return;
        case T::PointerDown:
        case T::PointerMove:
        case T::PointerUp:
            // The interface takes the pointer first; what it leaves is the joystick's.
            if (UiSystem::of(world_).handle(e)) return;
            break;
        case T::KeyDown:
            // Ignoring repeats keeps a held key from flipping the window back and forth.
            if (e.key == "f11" && !e.repeat && window_) {
                window_->toggleFullscreen();
                App::fullscreen(window_->isFullscreen() ? 1 : 0);  // kept for the next start
            }
            if (e.key == "f3" && !e.repeat) showFrameTimes_ = !showFrameTimes_;
            // The settings screen waiting for a key to bind takes it.
            if (App* app = App::Instance(); app && app->ui_settings && !e.repeat && app->ui_settings->takeKey(e.key))
                return;
            break;
        default:
            break;
    }
    // This must come before the translation below, and before Input, so that a key that moved the
    // focus does not also act as a game control.
    if (navigateMenus(e)) return;
    if (e.type == T::KeyDown || e.type == T::KeyUp) {
        // Releases are translated as well as presses, so that Input sees both under the same name.
        // The work is done on a copy because the caller's event is const.
        InputEvent bound = e;
        bound.key = bindings_.translate(e.key);
        handleShortcut(bound);
        Input::of(world_).push(bound);
        return;
    }
    handleShortcut(e);
    Input::of(world_).push(e);
}

// Turns arrows, the pad and the stick into focus moves and presses. True means the event is used
// up. Stick movement returns false even when it moved the focus, so that Input still learns the
// stick's position.
bool Game::navigateMenus(const InputEvent& e) {
    using T = InputEvent::Type;
    UiSystem& ui = UiSystem::of(world_);
    Vec2 move;
    bool press = false;
    if (e.type == T::KeyDown || (e.type == T::GamepadButton && e.pressed)) {
        const std::string& k = e.key;
        if (k == "up" || k == "dpup") move = {0, 1};
        if (k == "down" || k == "dpdown") move = {0, -1};
        if (k == "left" || k == "dpleft") move = {-1, 0};
        if (k == "right" || k == "dpright") move = {1, 0};
        press = (e.type == T::KeyDown && (k == "return" || k == "space")) || (e.type == T::GamepadButton && k == "a");
    } else if (e.type == T::GamepadAxis && (e.axis == 0 || e.axis == 1)) {
        // A move each time the stick crosses half way out (window y runs down on the pad too).
        constexpr float kOut = 0.5f;
        Vec2 s = padStick_;
        (e.axis == 0 ? s.x : s.y) = e.value;
        // One step is given per push: going from 0.3 to 0.6 moves once, 0.6 to 0.9 does nothing,
        // and the stick must drop below 0.5 before it counts again. The position is recorded
        // before the battle check further down, so a stick already held out when the battle pauses
        // does not move the focus.
        const Vec2 was = padStick_;
        padStick_ = s;
        if (std::fabs(s.x) >= kOut && std::fabs(was.x) < kOut) move = {s.x > 0 ? 1.0f : -1.0f, 0};
        if (std::fabs(s.y) >= kOut && std::fabs(was.y) < kOut) move = {0, s.y > 0 ? -1.0f : 1.0f};
    }
    if (move == Vec2{} && !press) return false;
    // During a fight the same keys and buttons belong to the hero, so they are passed on
    // untouched.
    if (battleRunning()) return false;
    if (e.type == T::GamepadAxis) {
        // The stick also feeds the hero's input once a battle resumes.
        if (move != Vec2{}) ui.moveFocus(move), ui.showFocus(true);
        return false;
    }
    // A held confirm key is swallowed without pressing again, so one long press cannot run through
    // several screens. Held direction keys do keep moving the focus.
    if (e.repeat && press) return true;
    if (move != Vec2{}) {
        // While the ring is hidden, a direction key only reveals it and leaves the focus in place;
        // the next one moves it. The stick, handled above, moves at once.
        if (ui.focusShown()) ui.moveFocus(move);
        ui.showFocus(true);  // the first press shows where the focus is
    } else {
        ui.showFocus(true);
        // The result is ignored: the confirm key counts as used even when there is no control to
        // press.
        ui.pressFocused();
    }
    return true;
}

// True only while the battle screen is showing, no result has been decided and time is running. A
// pause that sets the time scale to zero therefore hands the keys back to the menus.
bool Game::battleRunning() const {
    App* app = App::Instance();
    UI_Game* g = app ? app->ui_game.get() : nullptr;
    return g && g->gameObject().activeInHierarchy() && g->game_is_win == UI_Game::WinType::None &&
           world_.time().timeScale() > 0;
}

// Handles pausing and going back. Key names arrive here already translated, so what counts as
// "escape" follows the player's bindings. The event still goes on to Input afterwards.
void Game::handleShortcut(const InputEvent& e) {
    using T = InputEvent::Type;
    std::string error;
    // Pad buttons send their release through the same event type, so pressed is checked to act
    // once per push.
    bool back = (e.type == T::KeyDown && e.key == "escape" && !e.repeat) ||
                (e.type == T::GamepadButton && e.pressed && (e.key == "start" || e.key == "b"));
    if (e.type == T::FocusLost && battleRunning()) {
        // A game that loses focus mid-fight waits paused for the player.
        handlers_.call("UI_Game.btnPause", std::nullopt, error);
        return;
    }
    if (!back) return;
    // Back means pause during a fight; in any other state it is left to the way back that the open
    // screen has registered.
    if (battleRunning()) {
        handlers_.call("UI_Game.btnPause", std::nullopt, error);
        return;
    }
    if (canvas_) pressBack(*canvas_);
}

// Needs both a runner and a window; without them it fails with a message in error and writes
// nothing.
bool Game::screenshot(const std::string& path, std::string& error) {
    if (!runner_ || !window_) {
        error = "no window to take a screenshot of (headless)";
        return false;
    }
    return runner_->screenshot(path, error);
}

// Answers a video on the player's behalf. The host gets the answer first; only if it does not take
// it is a video playing in the overlay finished directly. False means neither had one to answer.
bool Game::answerVideo(bool success) {
    if (host_.answerVideo(success)) return true;
    if (VideoOverlay* overlay = overlay_.get(); overlay && overlay->videoPlaying()) {
        overlay->finish(success);
        return true;
    }
    return false;
}

// Builds a fresh list on each call, and an empty one when there is no App. The objects are held as
// Refs, so callers should test each before use, as a screen may be gone by then.
std::vector<std::pair<std::string, Ref<GameObject>>> Game::screenObjects() const {
    std::vector<std::pair<std::string, Ref<GameObject>>> out;
    if (App* app = App::Instance())
        for (const auto& [name, obj] : app->screens()) out.emplace_back(name, obj);
    return out;
}

}  // namespace xh
