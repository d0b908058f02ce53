// The automation interface: a line-based script that drives the real game, for tests and QA.
//   wait SECONDS | frames N | date YYYY-MM-DD | video success|fail | call Class.op [INT]
//   set KEY INT | state | screenshot FILE.png | # comment
// The screen and battle layers add click, stick, key, battle, debug and bot.
// A bad line stops the script with "line N: ..." and exit code 2.
#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace xh {

class Game;

class Automation {
public:
    explicit Automation(Game& game) : game_(game) {}

    // Runs the script; returns the process exit code (0, or 2 for a bad line).
    int run(std::istream& script, std::ostream& out, std::ostream& err);
    // One line; false with a message when it is not a valid command.
    bool execute(const std::string& line, std::ostream& out, std::string& error);

    // Extra commands added by the battle and screen layers: args are the words after the name.
    using Command = std::function<bool(const std::vector<std::string>& args, std::ostream& out, std::string& error)>;
    void addCommand(const std::string& name, Command c) { extra_[name] = std::move(c); }

    // The one-line JSON snapshot printed by `state`.
    std::string stateJson() const;

private:
    bool advanceFrames(long long n, std::string& error);
    Game& game_;
    std::map<std::string, Command> extra_;
};

}  // namespace xh
