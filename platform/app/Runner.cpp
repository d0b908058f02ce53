/*
 * Drives the simulation and drawing one frame at a time and measures how long each frame took. A
 * frame takes input from the window if there is one, advances the world, draws, ends the world's
 * frame, records its timings and may then sleep until the pacer's next start. Quitting is a
 * latched flag fed by the window, quit() and a process-wide signal flag, and run() stops at the
 * first frame that reports it.
 */
#include "platform/app/Runner.h"

#include <signal.h>

#include <algorithm>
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

constexpr size_t kKeptFrames = 240;

// Takes its own copy to sort, so the kept history stays in frame order. With 240 times, pct 99
// picks index 240 * 99 / 100 = 237 and pct 50 index 120; the min keeps pct 100 inside the vector.
float percentile(std::vector<float> v, size_t pct) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * pct / 100)];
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
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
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
    // firstPresentAt_ is set at the end of the first frame, so this runs in the second, and before
    // start is read, so the callback's time stays out of spent.
    if (firstPresentAt_ > 0 && !secondFrame_) {
        secondFrame_ = true;
        if (afterFirstPresent) afterFirstPresent();
    }
    double start = nowSeconds();
    double dt = 1.0 / 60.0;
    if (window_) {
        if (!window_->pollEvents(events_)) quit_ = true;
        for (const auto& e : events_)
            if (onEvent) onEvent(e);
        // The first frame has no earlier start to measure from, so it keeps the 1/60 s step.
        if (last_ >= 0 && !fixedFrames) dt = start - last_;
        last_ = start;
    }
    world_.advance(dt);
    if (draw) draw(renderer_);
    world_.endFrame();

    double spent = nowSeconds() - start;
    if (firstPresentAt_ == 0) firstPresentAt_ = start + spent;
    if (frameTimes_.size() >= kKeptFrames) frameTimes_.erase(frameTimes_.begin());
    if (cpuTimes_.size() >= kKeptFrames) cpuTimes_.erase(cpuTimes_.begin());
    frameTimes_.push_back(static_cast<float>(spent * 1000.0));
    // A 10 ms frame with 7 ms spent in the present counts as 3 ms; a present time above the whole
    // gives 0.
    cpuTimes_.push_back(static_cast<float>(std::max(0.0, spent * 1000.0 - renderer_.lastFrameStats().presentMs)));
    if (window_ && paced) {
        // Vsync usually paces us; the schedule keeps to the target rate where it is missing.
        const int fps = world_.time().targetFrameRate();
        const double now = nowSeconds();
        const double next = pacer_.nextStart(now, fps > 0 ? 1.0 / fps : 0);
        if (next > now) {
            using namespace std::chrono;
            std::this_thread::sleep_until(
                steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(next))));
        }
    } else {
        pacer_.reset();
    }
    // A signal may have come during the frame or the sleep; the caller learns of it now, not one
    // call later.
    if (gStopSignal) quit_ = true;
    return !quit_;
}

bool Runner::screenshot(const std::string& path, std::string& error) {
    if (!draw) {
        error = "nothing draws the frames";
        return false;
    }
    renderer_.keepNextFrame();
    draw(renderer_);
    return renderer_.saveScreenshot(path, error);
}

Runner::Figures Runner::figures() const {
    Figures f;
    f.medianMs = percentile(frameTimes_, 50);
    f.p99Ms = percentile(frameTimes_, 99);
    f.cpuMedianMs = percentile(cpuTimes_, 50);
    f.cpuP99Ms = percentile(cpuTimes_, 99);
    f.frames = static_cast<int>(frameTimes_.size());
    return f;
}

void Runner::run(long long frames) {
    for (long long i = 0; frames < 0 || i < frames; ++i)
        if (!frame()) break;
}

}  // namespace xh
