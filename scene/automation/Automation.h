// The automation interface: a line-based script that drives the real game, for tests and QA.
//   wait SECONDS | frames N | date YYYY-MM-DD | video success|fail | call Class.op [INT]
//   set KEY INT | state | hash | check HASH | seed N | screenshot FILE.png | # comment
//   @FRAME COMMAND    the command once FRAME frames have run since the script began
// The screen and battle layers add click, stick, key, battle, debug and bot; the input layer
// adds the raw events a window reports (pointer, pad, focus, resize, window).
// A bad line stops the script with "line N: ..." and exit code 2; so does a line longer than
// kMaxScriptLine bytes.
#pragma once
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace xh {

class Game;

// Longer than any line a script needs (a recording's closing `state` comment of a crowded battle
// included).
inline constexpr size_t kMaxScriptLine = size_t{1} << 22;

// The text with each control byte (below 0x20, and 0x7f) written as \xNN, for echoing a line.
std::string escapeControls(std::string_view text);

class Automation {
public:
    explicit Automation(Game& game) : game_(game) {}

    // For a game that has not been launched yet: the script's leading `seed`, `date`, `set`
    // and `window` lines run before the launch (so a recorded profile is the one the game
    // starts with), and the first other line launches it.
    void launchOnFirstCommand() { launchPending_ = true; }

    // Runs the script; returns the process exit code (0, or 2 for a bad line).
    int run(std::istream& script, std::ostream& out, std::ostream& err);
    // One line; false with a message when it is not a valid command.
    bool execute(const std::string& line, std::ostream& out, std::string& error);

    // Extra commands added by the battle and screen layers: args are the words after the name.
    using Command = std::function<bool(const std::vector<std::string>& args, std::ostream& out, std::string& error)>;
    void addCommand(const std::string& name, Command c) { extra_[name] = std::move(c); }

    // The one-line JSON snapshot printed by `state`.
    std::string stateJson() const;
    // Hash of the state line without what measures the machine rather than the game (frame
    // times, perf counters): equal for equal play, whatever the window or the speed.
    std::string stateHash() const;
    // Frames run through this automation since the script began.
    long long frameCount() const { return frames_; }

private:
    bool advanceFrames(long long n, std::string& error);
    Game& game_;
    bool launchPending_ = false;
    long long frames_ = 0;
    std::map<std::string, Command> extra_;
};

// Every command of the game (screens, battle, autopilot, input, perf) on an automation of this game.
void addGameCommands(Game& game, Automation& automation);

}  // namespace xh
