#include "platform/app/Runner.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/app/SdlWindow.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace xh {

namespace {

// Set by the signal handler, read between frames: a handler may do no more than this.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int sig) {
    gStopSignal = sig;
}

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Runner::Runner(World& world, Renderer& renderer, SdlWindow* window)
    : world_(world), renderer_(renderer), window_(window) {}

void Runner::stopOnTerminationSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // Restarted system calls: a write to the store or to a pipe is never cut short by the signal.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

int Runner::terminationSignal() {
    return gStopSignal;
}

bool Runner::quitting() const {
    return quit_ || gStopSignal != 0;
}

bool Runner::frame() {
    if (quitting()) {
        quit_ = true;
        return false;
    }
    double start = nowSeconds();
    double dt = 1.0 / 60.0;
    if (window_) {
        if (!window_->pollEvents(events_)) quit_ = true;
        for (const auto& e : events_)
            if (onEvent) onEvent(e);
        if (last_ >= 0 && !fixedFrames) dt = start - last_;
        last_ = start;
    }
    world_.advance(dt);
    if (draw) draw(renderer_);
    world_.endFrame();

    double spent = nowSeconds() - start;
    if (frameTimes_.size() >= 240) frameTimes_.erase(frameTimes_.begin());
    frameTimes_.push_back(static_cast<float>(spent * 1000.0));
    if (window_) {
        // Vsync usually paces us; this keeps to the target rate where it is missing.
        int fps = world_.time().targetFrameRate();
        double budget = fps > 0 ? 1.0 / fps : 0;
        double left = budget - (nowSeconds() - start);
        if (left > 0.002) std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.001));
    }
    if (gStopSignal) quit_ = true;
    return !quit_;
}

void Runner::run(long long frames) {
    for (long long i = 0; frames < 0 || i < frames; ++i)
        if (!frame()) break;
}

}  // namespace xh
