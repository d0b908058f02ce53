#include "scene/automation/Recorder.h"

#include <cstdio>
#include <ostream>

#include "Scripts/core/App.h"
#include "platform/core/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"
#include "scene/automation/InputAutomation.h"

namespace xh {

namespace {

// Every profile key a session can start from: the plain ones and the indexed families.
std::vector<std::string> profileKeys() {
    std::vector<std::string> keys;
    for (const ProfileKey& k : App::plainKeys()) keys.push_back(k.key);
    for (const ProfileFamily& f : App::profileFamilies())
        for (int i = 0; i < f.count; ++i) keys.push_back(f.prefix + std::to_string(i));
    return keys;
}

}  // namespace

SessionRecorder::SessionRecorder(Game& game, PlayerPrefs& prefs, std::ostream& out, uint32_t seed, LocalDate today,
                                 int width, int height)
    : game_(game), out_(out), automation_(std::make_unique<Automation>(game)) {
    addGameCommands(game, *automation_);
    game.world().random().seed(seed);
    game.world().clock().setToday(today);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
    out_ << "# A session played in the window, recorded input by input. Replay it on a fresh profile:\n"
         << "#   xuanheng --headless --profile :memory: --script THIS_FILE\n"
         << "seed " << seed << "\n"
         << "date " << date << "\n"
         << "window " << width << " " << height << "\n";
    // The profile the session started from (absent keys stay absent, so they read as defaults).
    for (const std::string& key : profileKeys())
        if (prefs.hasKey(key)) out_ << "set " << key << " " << prefs.getInt(key, 0) << "\n";
    out_.flush();
}

SessionRecorder::~SessionRecorder() = default;

bool SessionRecorder::adShowing() const {
    if (GameObject* canvas = game_.canvas().get())
        for (Transform* t : canvas->transform().children())
            if (t->gameObject().name() == "ad_overlay") return t->gameObject().activeSelf();
    return false;
}

void SessionRecorder::beginEvent(const InputEvent& e) {
    inEvent_ = true;
    using T = InputEvent::Type;
    // The desktop's advertisement covers the game and takes the pointer and the back keys; a
    // replay has no such cover, so what the player did to it is not the game's input. Its
    // outcome is recorded as the video's answer instead.
    if (adShowing()) {
        bool pointer = e.type == T::PointerDown || e.type == T::PointerMove || e.type == T::PointerUp;
        bool back = (e.type == T::KeyDown && e.key == "escape") || (e.type == T::GamepadButton && e.pressed);
        if (pointer || back) return;
    }
    std::string command = inputEventLine(e);
    if (!command.empty()) line(frames_, command);
}

void SessionRecorder::videoFinished(bool watched) {
    // An answer given while an event is handled (the skip control) reaches the game in this
    // frame; one from the overlay's own countdown, during a frame, in the next one.
    line(inEvent_ ? frames_ : frames_ + 1, watched ? "video success" : "video fail");
}

std::string SessionRecorder::finish() {
    std::string hash = automation_->stateHash();
    out_ << "# final state: " << automation_->stateJson() << "\n";
    line(frames_, "state");
    line(frames_, "check " + hash);
    out_.flush();
    return hash;
}

void SessionRecorder::line(long long frame, const std::string& command) {
    out_ << "@" << frame << " " << command << "\n";
    out_.flush();
}

}  // namespace xh
