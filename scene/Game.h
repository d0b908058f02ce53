// The whole game as one scene: builds every object and wires it, then serves the program
// driver (frames, input, drawing) and the automation interface.
#pragma once
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/core/Settings.h"
#include "platform/core/World.h"
#include "platform/input/InputEvent.h"
#include "scene/Handlers.h"

namespace xh {

class PlayerPrefs;
class NativeHost;
class Renderer;
class Runner;
class SdlWindow;

// Who the game is to the system: the folder its profile is saved in, the window's title, and on
// a phone the Java class that brings the host activity's callbacks (android/src).
inline constexpr char kSaveFolder[] = "xuanheng";
inline constexpr char kWindowTitle[] = "玄衡学院";
inline constexpr char kHostBridgeClass[] = "org.xuanheng.game.HostBridge";

struct GameOptions {
    std::string dataDir;
    std::string assetDir;
    bool headless = true;
    // Log the start-up's notes too (optional scene fields left empty).
    bool verbose = false;
    // Start-up timing for the frame figures (steady-clock seconds; 0 when unknown): when main()
    // began, and how long the window, its renderer and the sound device took to open.
    double startedAt = 0;
    double deviceSeconds = 0;
};

class Game {
public:
    // Builds the scene; its start (table loading, first screens) happens in the first frame.
    Game(World& world, PlayerPrefs& prefs, NativeHost& host, const GameOptions& options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    World& world() { return world_; }
    Handlers& handlers() { return handlers_; }
    NativeHost& host() { return host_; }
    const GameOptions& options() const { return options_; }
    SdlWindow* window() const { return window_; }  // null headless

    // The program driver: frames come from the runner; without one (tests) a frame is 1/60 s.
    void attach(Runner& runner, SdlWindow* window);
    // The launch: every start() runs (tables load, the first screens open) without time passing.
    void launch();
    bool frame();
    void requestQuit();
    // Asked for by the game, the window, or a termination signal.
    bool quitRequested() const;

    void draw(Renderer& r);
    void handleEvent(const InputEvent& e);

    // Saves the last drawn frame as PNG; false with a reason without a window.
    bool screenshot(const std::string& path, std::string& error);

    // Answers the rewarded video the host is showing; false when none is waiting.
    bool answerVideo(bool success);

    // Registry name and object of every full-screen layer, in App's field order.
    std::vector<std::pair<std::string, Ref<GameObject>>> screenObjects() const;
    // Extra parts of the automation `state` line by name, added by the battle and screen layers
    // (adding a name again replaces it).
    std::map<std::string, std::function<void(nlohmann::ordered_json&)>>& stateExtras() { return stateExtras_; }

    Ref<GameObject> canvas() const { return canvas_; }
    Runner* runner() const { return runner_; }
    // The camera the world is drawn with (the battle's), or none to draw only the interface.
    void setWorldCamera(Ref<class Camera> camera) { worldCamera_ = std::move(camera); }

private:
    void buildSingletons();
    void buildMenus();
    void buildAdOverlay();
    void drawFrameTimes(Renderer& r);
    // Esc / gamepad Start and B: pause a running battle or close the topmost screen; focus lost
    // pauses a battle; gamepad A attacks.
    void handleShortcut(const InputEvent& e);
    bool battleRunning() const;
    // Arrows, d-pad and left stick move the menus' focus, Enter, Space and A press it (never
    // while a battle runs, where they are the hero's). True when the event was taken.
    bool navigateMenus(const InputEvent& e);
    // Puts the profile's settings into effect: volumes, the stick, the attack control's side,
    // fullscreen and the key bindings.
    void applySettings();

    World& world_;
    PlayerPrefs& prefs_;
    NativeHost& host_;
    GameOptions options_;
    Handlers handlers_;
    Runner* runner_ = nullptr;
    SdlWindow* window_ = nullptr;
    bool quit_ = false;
    bool showFrameTimes_ = false;
    Ref<GameObject> canvas_;
    Ref<class VideoOverlay> overlay_;
    Ref<class Camera> worldCamera_;
    KeyBindings bindings_ = KeyBindings::defaults();
    Vec2 padStick_;  // the left stick's last position, for moves on crossing the threshold
    std::map<std::string, std::function<void(nlohmann::ordered_json&)>> stateExtras_;
};

}  // namespace xh
