// The game window and its event pump: SDL events become xh::InputEvent in drawing pixels.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"
#include "platform/render/RenderError.h"

struct SDL_Window;

namespace xh {

struct WindowOptions {
    std::string title{};             // the game names itself
    int width = 1280, height = 720;  // window size before high-DPI scaling
    bool fullscreen = false;         // desktop fullscreen
};

// There is no display to open a window on: SDL fell back on its own to a video driver that
// shows nothing (offscreen, dummy), as it does over ssh or on a console. A driver asked for
// by name (SDL_VIDEODRIVER) is taken as meant.
class NoDisplayError : public RenderError {
public:
    using RenderError::RenderError;
};

class SdlWindow {
public:
    // Starts SDL video, events and game controllers (audio is started elsewhere) and opens a
    // resizable high-DPI window. Throws NoDisplayError without a display, RenderError on any
    // other failure.
    explicit SdlWindow(const WindowOptions& options = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // For the renderer; the renderer must be destroyed before the window.
    SDL_Window* handle() const;

    // Replaces `out` with what happened since the last call. Returns false when a Quit is among
    // them (window closed or the system asked the game to end).
    //   Key*: key = "a".."z", "0".."9", "escape", "space", "return", "left", "f1".., repeat flag.
    //   Pointer*: pointer 0 with key = "left"/"middle"/"right" for the mouse, finger id + 1 for
    //             touches; x, y in drawing pixels. PointerMove.pressed tells whether it is a drag.
    //   GamepadAxis: left stick only, axis 0 = x, 1 = y, value -1..1.
    //   GamepadButton: key = "a", "b", "x", "y", "start", "back", "dpup", ...; pressed flag.
    //   Resized: x, y = the new drawing size in pixels.
    bool pollEvents(std::vector<InputEvent>& out);

    void toggleFullscreen();
    // Sets the windowed size (before high-DPI scaling); a fullscreen window keeps it for later.
    void setSize(int width, int height);
    bool isFullscreen() const;
    void setTitle(const std::string& utf8);
    // Shows the picture in the PNG file as the window's icon. Returns false, with the window
    // left as it was, when the file cannot be read: a window without an icon still plays.
    bool setIcon(const std::string& pngPath);

    // The drawing size in pixels (larger than the window size on high-DPI screens).
    int pixelWidth() const;
    int pixelHeight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace xh
