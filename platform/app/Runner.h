// The frame loop. Windowed: real elapsed time, events from the window, paced to the target
// frame rate. Headless: fixed 1/60 s frames as fast as the machine goes, no window.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/app/FramePacer.h"
#include "platform/input/InputEvent.h"

namespace xh {

class World;
class Renderer;
class SdlWindow;

class Runner {
public:
    // window may be null (headless); renderer is required (the null backend when headless).
    Runner(World& world, Renderer& renderer, SdlWindow* window);

    // Draws the frame (world then interface); set by the scene.
    std::function<void(Renderer&)> draw;
    // Receives every input event before the frame advances.
    std::function<void(const InputEvent&)> onEvent;
    // Called once, as the frame after the first one begins (the first is on screen by then): for
    // what may wait (the sound device). A run of one frame never needs it.
    std::function<void()> afterFirstPresent;
    // Every frame advances exactly 1/60 s, however long it took (recording a session: the
    // frames are then the ones a headless replay runs). Off, a window's frames advance by the
    // real time that passed.
    bool fixedFrames = false;
    // Off, a window's frames follow one another at once instead of keeping to the target rate
    // (tests that drive the real window; players always keep the pacing).
    bool paced = true;

    // One whole frame; false once quitting was requested (window closed, quit()). Paced, it
    // returns at the frame's deadline (see FramePacer).
    bool frame();
    // Draws the world as it is once more, into a frame kept for the picture, and saves that as
    // PNG: the renderer keeps no frame otherwise. The world does not advance. False, with the
    // reason in `error`, when there is nothing to draw with or the picture cannot be saved.
    bool screenshot(const std::string& path, std::string& error);
    // Runs until quit, or for `frames` frames when it is 0 or more.
    void run(long long frames = -1);
    void quit() { quit_ = true; }
    // Also true once a termination signal arrived (see stopOnTerminationSignals).
    bool quitting() const;

    // Makes SIGTERM, SIGINT, SIGHUP (a closed terminal) and SIGQUIT end the run cleanly: the
    // frame under way finishes, no other starts, and the program leaves its loop as if the
    // window were closed. Process-wide; main calls it first of all, so that a signal during
    // start-up is kept for the first frame too, and before the window exists (SDL then keeps
    // its own handlers out).
    static void stopOnTerminationSignals();
    // The signal that asked us to stop, or 0.
    static int terminationSignal();
    Renderer& renderer() { return renderer_; }

    // Milliseconds the last frames took to simulate and draw (for the frame-time overlay).
    const std::vector<float>& frameTimes() const { return frameTimes_; }
    // The same less the time spent waiting in the present: the CPU's own part of each frame.
    const std::vector<float>& cpuTimes() const { return cpuTimes_; }

    // Median and 99th percentile of the kept frame times, and the median CPU part.
    struct Figures {
        float medianMs = 0, p99Ms = 0, cpuMedianMs = 0, cpuP99Ms = 0;
        int frames = 0;
    };
    Figures figures() const;
    // Steady-clock seconds when the first frame had been presented; 0 before that.
    double firstPresentAt() const { return firstPresentAt_; }

private:
    World& world_;
    Renderer& renderer_;
    SdlWindow* window_;
    std::vector<InputEvent> events_;
    std::vector<float> frameTimes_;
    std::vector<float> cpuTimes_;
    double firstPresentAt_ = 0;
    bool secondFrame_ = false;  // afterFirstPresent has been called
    double last_ = -1;
    FramePacer pacer_;
    bool quit_ = false;
};

}  // namespace xh
