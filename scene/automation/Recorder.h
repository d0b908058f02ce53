// Records a session played in the window as an automation script: the starting point (seed,
// date, drawing size, profile), then every input event stamped with the frame it arrived
// before, and at the end the final state with its hash, so that
//   xuanheng --headless --profile :memory: --script FILE
// replays the same frames to the same state. The game must run fixed 1/60 s frames while
// recording (Runner::fixedFrames), or the frames would not be the ones a replay runs.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/input/InputEvent.h"

namespace xh {

class Game;
class PlayerPrefs;
class Automation;

class SessionRecorder {
public:
    // Before the game launches: reseeds the world, fixes its date and writes the starting point.
    SessionRecorder(Game& game, PlayerPrefs& prefs, std::ostream& out, uint32_t seed, LocalDate today, int width,
                    int height);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Around the game's handling of each event the window reports.
    void beginEvent(const InputEvent& e);
    void endEvent() { inEvent_ = false; }
    // After each whole frame.
    void frameDone() { ++frames_; }
    // The desktop's stand-in video ended: watched or skipped.
    void videoFinished(bool watched);
    // The final state line and its check; returns the hash.
    std::string finish();

    long long frames() const { return frames_; }

private:
    void line(long long frame, const std::string& command);
    bool adShowing() const;

    Game& game_;
    std::ostream& out_;
    std::unique_ptr<Automation> automation_;  // for the state line, with the same parts a replay has
    long long frames_ = 0;
    bool inEvent_ = false;
};

}  // namespace xh
