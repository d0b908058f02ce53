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

// One command of the script: its usage (the name, then its arguments as the README writes them),
// one line of help, how many arguments it takes, and what it does. The name is the usage's first
// word. A command that checks its own arguments takes 0 to kAnyArgs.
struct ScriptCommand {
    using Args = std::vector<std::string>;
    using Run = std::function<bool(const Args& args, std::ostream& out, std::string& error)>;
    static constexpr size_t kAnyArgs = static_cast<size_t>(-1);

    std::string usage;
    std::string help;
    size_t minArgs = 0, maxArgs = kAnyArgs;
    Run run;  // none for the syntax rows (`@FRAME`, `#`)

    std::string name() const;
};

class Automation {
public:
    using Args = ScriptCommand::Args;
    // The built-in commands; the screen, battle and input layers add theirs (addGameCommands).
    explicit Automation(Game& game);

    // For a game that has not been launched yet: the script's leading `seed`, `date`, `set`
    // and `window` lines run before the launch (so a recorded profile is the one the game
    // starts with), and the first other line launches it.
    void launchOnFirstCommand() { launchPending_ = true; }

    // Runs the script; returns the process exit code (0, or 2 for a bad line).
    int run(std::istream& script, std::ostream& out, std::ostream& err);
    // One line; false with a message when it is not a valid command.
    bool execute(const std::string& line, std::ostream& out, std::string& error);

    // The one command table: a name added again replaces its command (and keeps its place).
    void addCommand(ScriptCommand c);
    // A command that checks its own arguments.
    void addCommand(const std::string& usage, const std::string& help, ScriptCommand::Run run) {
        addCommand({usage, help, 0, ScriptCommand::kAnyArgs, std::move(run)});
    }
    // Every command with its usage and help, a line each, in the order added.
    void printHelp(std::ostream& out) const;
    // The commands' names (the first word of each usage), in the order added.
    const std::vector<std::string>& commandNames() const { return order_; }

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
    std::map<std::string, ScriptCommand> commands_;
    std::vector<std::string> order_;
};

// Every command of the game (screens, battle, autopilot, input, perf) on an automation of this game.
void addGameCommands(Game& game, Automation& automation);

}  // namespace xh
