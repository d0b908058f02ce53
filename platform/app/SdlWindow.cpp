/*
 * Opens an SDL window and turns SDL's event queue into the program's own input events. pollEvents
 * drains the queue through translate, which appends at most one InputEvent per SDL event and opens
 * or closes game controllers as they come and go. Mouse positions are scaled and touch positions
 * multiplied up to drawing pixels, so both match the size pixelSize reports. SDL's subsystems, the
 * window and the controllers belong to Impl, whose member order sets the order of teardown.
 */
#include "platform/app/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/render/RenderError.h"

namespace xh {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct ControllerDeleter {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

// SDL's keycodes for letters and digits equal their ASCII codes, so the cast gives the name. The
// F1 to F12 codes are consecutive: SDLK_F5 - SDLK_F1 + 1 = 5 gives "f5".
std::string keyName(SDL_Keycode k) {
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return std::string(1, char(k));
    if (k >= SDLK_F1 && k <= SDLK_F12) return "f" + std::to_string(k - SDLK_F1 + 1);
    switch (k) {
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_SPACE:
            return "space";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "return";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        default:
            break;
    }
    // Anything else by SDL's own name, lower-cased: "backspace", "tab", "left shift", ...
    std::string name = SDL_GetKeyName(k);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

// An unlisted button gives "", and translate still sends its event, with that empty key.
const char* mouseButtonName(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return "left";
        case SDL_BUTTON_MIDDLE:
            return "middle";
        case SDL_BUTTON_RIGHT:
            return "right";
        case SDL_BUTTON_X1:
            return "x1";
        case SDL_BUTTON_X2:
            return "x2";
        default:
            return "";
    }
}

}  // namespace

struct SdlWindow::Impl {
    // Ties SDL's subsystems to the lifetime of Impl. SDL counts how often each one is started, so
    // quitting here does not stop one that other code has started as well.
    struct SdlInit {
        SdlInit() {
            if (SDL_InitSubSystem(kSubsystems) != 0)
                throw RenderError(std::string("cannot start SDL: ") + SDL_GetError());
        }
        ~SdlInit() { SDL_QuitSubSystem(kSubsystems); }
        SdlInit(const SdlInit&) = delete;
        SdlInit& operator=(const SdlInit&) = delete;
    };
    SdlInit init;  // first in, last out
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    SDL_Rect windowed{};  // place and size before going fullscreen, restored on the way back
    std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, ControllerDeleter>> controllers;

    void pixelSize(int& w, int& h) const {
        // The renderer's output is what drawing uses; without one, ask the window.
        if (SDL_Renderer* r = SDL_GetRenderer(window.get()); r && SDL_GetRendererOutputSize(r, &w, &h) == 0) return;
        SDL_GetWindowSizeInPixels(window.get(), &w, &h);
    }

    // Window coordinates to drawing pixels.
    void scale(float& sx, float& sy) const {
        // A window 1280 wide with 2560 drawing pixels gives sx = 2, so a mouse x of 100 becomes
        // 200. A size of 0 on either side gives 1, which avoids a division by zero.
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window.get(), &ww, &wh);
        pixelSize(pw, ph);
        sx = ww > 0 && pw > 0 ? float(pw) / float(ww) : 1.f;
        sy = wh > 0 && ph > 0 ? float(ph) / float(wh) : 1.f;
    }

    void openController(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        // The device index may change as controllers come and go, while the instance id stays with
        // one connection and is what the removal event carries, so the map is keyed by the id.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        if (id < 0 || controllers.count(id)) return;  // SDL announces controllers present at start-up too
        if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers[id].reset(c);
    }

    void translate(const SDL_Event& e, float sx, float sy, std::vector<InputEvent>& out);
};

// Returning early drops the event; leaving the switch by break appends ev. pollEvents compares
// sizes around this call, so it must append one event at most.
void SdlWindow::Impl::translate(const SDL_Event& e, float sx, float sy, std::vector<InputEvent>& out) {
    InputEvent ev;
    using T = InputEvent::Type;
    switch (e.type) {
        case SDL_QUIT:
            ev.type = T::Quit;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    ev.type = T::Quit;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    ev.type = T::FocusLost;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    // SDL's event data holds the size in window coordinates, so the pixel size is
                    // asked for instead.
                    int w = 0, h = 0;
                    pixelSize(w, h);
                    ev.type = T::Resized;
                    ev.x = float(w);
                    ev.y = float(h);
                    break;
                }
                default:
                    return;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
            ev.key = keyName(e.key.keysym.sym);
            if (ev.key.empty()) return;
            ev.pressed = e.type == SDL_KEYDOWN;
            ev.repeat = e.key.repeat != 0;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return;  // the finger events already said it
            ev.type = e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp;
            ev.key = mouseButtonName(e.button.button);
            ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
            ev.x = float(e.button.x) * sx;
            ev.y = float(e.button.y) * sy;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            ev.type = T::PointerMove;
            // state is the mask of buttons held, so a nonzero one means a drag.
            ev.pressed = e.motion.state != 0;
            ev.x = float(e.motion.x) * sx;
            ev.y = float(e.motion.y) * sy;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // made up from the mouse, sent above
            ev.type = e.type == SDL_FINGERDOWN ? T::PointerDown
                      : e.type == SDL_FINGERUP ? T::PointerUp
                                               : T::PointerMove;
            ev.pressed = e.type != SDL_FINGERUP;
            // The mouse is pointer 0, so adding 1 keeps finger 0 apart from it.
            ev.pointer = (long long)e.tfinger.fingerId + 1;
            int w = 0, h = 0;
            pixelSize(w, h);
            // Finger positions come as fractions of the window: 0.5 across 2560 pixels is 1280.
            ev.x = e.tfinger.x * float(w);
            ev.y = e.tfinger.y * float(h);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
            ev.type = T::GamepadAxis;
            ev.axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
            // The axis runs from -32768 to 32767, so the low end divides to just under -1 and
            // needs the clamp.
            ev.value = std::clamp(float(e.caxis.value) / 32767.f, -1.f, 1.f);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button));
            if (!name) return;
            ev.type = T::GamepadButton;
            ev.key = name;
            ev.pressed = e.type == SDL_CONTROLLERBUTTONDOWN;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In this event which is a device index; in the removal below it is an instance id,
            // the map's key.
            openController(e.cdevice.which);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Erasing closes the controller through its deleter, and does nothing for an id that
            // was never opened.
            controllers.erase(e.cdevice.which);
            return;
        default:
            return;
    }
    out.push_back(std::move(ev));
}

SdlWindow::SdlWindow(const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // An empty hint counts as not asked. SDL has been started by the impl_ initialiser, so the
    // driver is known here, and a throw from here on destroys impl_ and shuts SDL down again.
    if (driver && (!asked || !*asked) && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0))
        throw NoDisplayError(std::string("no display to open a window on (SDL fell back to its '") + driver +
                             "' video driver, which shows nothing)");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl_->window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         options.width, options.height, flags));
    if (!impl_->window) throw RenderError(std::string("cannot open the window: ") + SDL_GetError());
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
SdlWindow::~SdlWindow() = default;

SDL_Window* SdlWindow::handle() const {
    return impl_->window.get();
}

bool SdlWindow::pollEvents(std::vector<InputEvent>& out) {
    out.clear();
    float sx = 1.f, sy = 1.f;
    impl_->scale(sx, sy);
    SDL_Event e;
    bool quit = false;
    while (SDL_PollEvent(&e)) {
        // An unchanged size means translate dropped the event, and then out.back() could be an
        // older event or not exist at all.
        const size_t before = out.size();
        impl_->translate(e, sx, sy, out);
        if (out.size() == before || out.back().type != InputEvent::Type::Quit) continue;
        // Closing the only window brings SDL_QUIT as well: one Quit is enough.
        if (quit) out.pop_back();
        // The loop goes on after a Quit, so the events behind it still reach the caller.
        quit = true;
    }
    return !quit;
}

void SdlWindow::toggleFullscreen() {
    SDL_Window* w = impl_->window.get();
    Impl& m = *impl_;
    if (isFullscreen()) {
        SDL_SetWindowFullscreen(w, 0);
        SDL_SetWindowSize(w, m.windowed.w, m.windowed.h);
        SDL_SetWindowPosition(w, m.windowed.x, m.windowed.y);
        return;
    }
    // Saved before the window is stretched over the screen below; read afterwards, these would
    // give the screen's own place and size.
    SDL_GetWindowPosition(w, &m.windowed.x, &m.windowed.y);
    SDL_GetWindowSize(w, &m.windowed.w, &m.windowed.h);
    // SDL takes the screen's size for the window as soon as it asks for fullscreen, but only a
    // window manager makes the window that big; without one (a bare X server) it would keep
    // its size and show part of a frame drawn for the screen. Covering the screen first makes
    // both agree either way.
    SDL_Rect screen;
    // Failure to get the bounds skips only the covering; fullscreen is still requested.
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &screen) == 0) {
        SDL_SetWindowPosition(w, screen.x, screen.y);
        SDL_SetWindowSize(w, screen.w, screen.h);
    }
    SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::setSize(int width, int height) {
    SDL_SetWindowSize(impl_->window.get(), width, height);
}

bool SdlWindow::isFullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this one test holds
    // for both kinds of fullscreen.
    return (SDL_GetWindowFlags(impl_->window.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::setTitle(const std::string& utf8) {
    SDL_SetWindowTitle(impl_->window.get(), utf8.c_str());
}

bool SdlWindow::setIcon(const std::string& pngPath) {
    SDL_Surface* icon = IMG_Load(pngPath.c_str());
    if (!icon) return false;
    SDL_SetWindowIcon(impl_->window.get(), icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
    return true;
}

int SdlWindow::pixelWidth() const {
    // Asked afresh on each call, so the result follows a resize or a move to a screen of another
    // density.
    int w = 0, h = 0;
    impl_->pixelSize(w, h);
    return w;
}

int SdlWindow::pixelHeight() const {
    int w = 0, h = 0;
    impl_->pixelSize(w, h);
    return h;
}

}  // namespace xh
