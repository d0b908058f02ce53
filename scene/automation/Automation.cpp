/*
 * Runs a text script against the game: each line is split into words, matched to a row of the
 * command table and executed, and the first failure ends the run. The game's launch is held back
 * while the script only prepares it, and happens at the first other command, at a frame stamp or
 * at the script's end. Frames run through advanceFrames, whose count the frame stamps are measured
 * against. The state line gathers the game's condition as JSON, and the hash commands reduce that
 * same line to a short value a script can compare.
 */
#include "scene/automation/Automation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string_view>

#include "Scripts/core/App.h"
#include "Scripts/screens/UI_TS.h"
#include "platform/host/NativeHost.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "scene/Game.h"
#include "scene/automation/ScriptParse.h"

namespace xh {

namespace {

// The next line of the script into `line`, without its end; false at the end of the text, or
// when the line runs past kMaxScriptLine (`tooLong` then set), so that a text without line ends
// (/dev/zero, a stray binary) is refused instead of read into memory without end.
bool readScriptLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    // Reading the buffer directly lets the length be checked at each byte, but leaves the stream's
    // own state untouched, which is why eofbit is set by hand below.
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a line end still counts; only an empty remainder ends the
            // script.
            return !line.empty();
        }
        if (c == '\n') return true;
        // Tested after the line end, so a line of exactly kMaxScriptLine bytes passes and one byte
        // more is refused.
        if (line.size() == kMaxScriptLine) {
            tooLong = true;
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
}

// The screen that every control bound to `handler` lies on, when none of those screens is live
// (a control outside the screens counts as on its root object). Nothing when one is live or no
// control is bound to the handler: its name and index alone say nothing of where it may run.
std::optional<std::string> deadScreenOf(Game& game, const std::string& handler) {
    std::vector<std::pair<std::string, Ref<GameObject>>> screens = game.screenObjects();
    const auto screenName = [&screens](const GameObject* go) -> const std::string* {
        for (const auto& [name, obj] : screens)
            if (obj.get() == go) return &name;
        return nullptr;
    };
    std::optional<std::string> dead;
    bool live = false;
    // Walks the tree depth first, carrying the nearest enclosing screen down with it; a screen
    // nested in another replaces it for its own subtree. The lambda receives itself as `self`
    // because it cannot name itself.
    const auto walk = [&](auto&& self, const GameObject& go, const GameObject& holder,
                          const std::string& name) -> void {
        const std::string* own = screenName(&go);
        const GameObject& at = own ? go : holder;
        const std::string& atName = own ? *own : name;
        for (const auto& c : go.components())
            if (const auto* b = dynamic_cast<const Button*>(c.get()); b && b->handler == handler) {
                // The screen's activity decides, not the button's: a hidden button on an open
                // screen still makes the handler callable.
                if (at.activeInHierarchy()) live = true;
                // Only the first screen found is kept for the message, though the handler may be
                // bound on several.
                if (!dead) dead = atName;
            }
        for (const Transform* ch : go.transform().children()) self(self, ch->gameObject(), at, atName);
    };
    for (GameObject* root : game.world().roots()) walk(walk, *root, *root, root->name());
    if (live) return std::nullopt;
    return dead;
}

}  // namespace

// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable, while an escape byte becomes
// the four characters \x1b. The unsigned cast keeps those high bytes from comparing as negative.
std::string escapeControls(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f) {
            out.push_back(ch);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// Returns 0 when the script ends or the game quits, and 2 when a line fails or is too long. Lines
// after a quit are not read.
int Automation::run(std::istream& script, std::ostream& out, std::ostream& err) {
    std::string line;
    int number = 0;
    bool tooLong = false;
    while (readScriptLine(script, line, tooLong)) {
        ++number;
        // Accepts scripts with CRLF line ends; otherwise the carriage return would stay on the
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string error;
        if (!execute(line, out, error)) {
            // The message quotes the line: its control bytes are shown, not sent to the terminal.
            err << "line " << number << ": " << escapeControls(error) << std::endl;
            return 2;
        }
        out.flush();
        if (game_.quitRequested()) break;
    }
    if (tooLong) {
        // The overlong line never reached the loop body, so it is not yet in the count.
        err << "line " << number + 1 << ": longer than " << kMaxScriptLine << " bytes" << std::endl;
        return 2;
    }
    // A script made only of preparation lines, or an empty one, still launches the game.
    if (launchPending_) {
        launchPending_ = false;
        game_.launch();
    }
    return 0;
}

// Counts a frame before running it, so the frame in which the game ends is included. If frame()
// fails because a quit was requested, this is a success and run() stops after the line; otherwise
// the error stands. Zero frames succeed at once.
bool Automation::advanceFrames(long long n, std::string& error) {
    for (long long i = 0; i < n; ++i) {
        ++frames_;
        if (!game_.frame()) {
            error = "the game quit";
            return game_.quitRequested();
        }
    }
    return true;
}

// Each row gives the usage, the help text, the least and greatest number of arguments, and the
// function to run. In those functions `return error = ..., false` stores the message and then
// returns false through the comma operator.
Automation::Automation(Game& game) : game_(game) {
    using Args = std::vector<std::string>;
    // The rows of the table with a handler of their own; `@FRAME` and `#` are syntax, taken by
    // execute() before any command is looked up.
    addCommand({"@FRAME COMMAND", "run COMMAND once FRAME frames have run since the script began", 0, 0, {}});
    addCommand({"# …", "a comment", 0, 0, {}});
    addCommand({"wait SECONDS", "advance the game by SECONDS×60 whole frames", 1, 1,
                [this](const Args& a, std::ostream&, std::string& error) {
                    auto s = parseScriptNumber(a[0]);
                    if (!s || *s < 0 || *s > 1e6) return error = "wait: bad number of seconds '" + a[0] + "'", false;
                    // Rounds to the nearest frame: 0.1 seconds gives 6 frames, 0.01 gives 1 and
                    // 0.008 gives none.
                    return advanceFrames(std::llround(*s * 60.0), error);
                }});
    addCommand({"frames N", "advance N frames", 1, 1, [this](const Args& a, std::ostream&, std::string& error) {
                    auto n = parseScriptInt(a[0]);
                    if (!n || *n < 0 || *n > 100000000) return error = "frames: bad frame count '" + a[0] + "'", false;
                    return advanceFrames(*n, error);
                }});
    addCommand({"date YYYY-MM-DD", "set the local date the game sees", 1, 1,
                [this](const Args& a, std::ostream&, std::string& error) {
                    auto d = parseScriptDate(a[0]);
                    if (!d) return error = "date: expected YYYY-MM-DD, got '" + a[0] + "'", false;
                    game_.world().clock().setToday({d->year, d->month, d->day});
                    return true;
                }});
    addCommand({"video success|fail", "answer the rewarded video that is playing", 1, 1,
                [this](const Args& a, std::ostream&, std::string& error) {
                    if (a[0] != "success" && a[0] != "fail") return error = "video: expected success or fail", false;
                    if (!game_.answerVideo(a[0] == "success"))
                        return error = "video: no rewarded video is waiting", false;
                    return true;
                }});
    addCommand({"call Class.operation [INT]", "call a handler of a live screen", 1, 2,
                [this](const Args& a, std::ostream&, std::string& error) {
                    std::optional<int> index;
                    if (a.size() == 2) {
                        auto v = parseScriptInt(a[1]);
                        // The range is checked on the wider value, before the cast to int could
                        // change it.
                        if (!v || *v < INT32_MIN || *v > INT32_MAX)
                            return error = "call: bad integer '" + a[1] + "'", false;
                        index = static_cast<int>(*v);
                    }
                    // Name and index are checked first, so a misspelt handler gets its own message
                    // instead of passing the screen search, which finds nothing for an unbound
                    // name.
                    if (!game_.handlers().accepts(a[0], index, error)) return false;
                    if (std::optional<std::string> screen = deadScreenOf(game_, a[0]))
                        return error = "call: " + a[0] + " is on " + *screen + ", which is not open", false;
                    return game_.handlers().call(a[0], index, error);
                }});
    addCommand({"set KEY INT", "write a profile key; the value must lie in the key's range", 2, 2,
                [](const Args& a, std::ostream&, std::string& error) {
                    auto v = parseScriptInt(a[1]);
                    if (!v) return error = "set: bad integer '" + a[1] + "'", false;
                    const std::optional<ProfileKey> key = App::profileKey(a[0]);
                    if (!key) return error = "set: unknown profile key '" + a[0] + "'", false;
                    // Must come before the cast to int32_t below, so that the range is tested on
                    // the number as written.
                    if (!key->range.contains(*v))
                        return error = "set: " + a[1] + " is outside " + std::to_string(key->range.lo) + ".." +
                                       std::to_string(key->range.hi) + " for " + a[0],
                               false;
                    App::writeProfile(*key, static_cast<int32_t>(*v));
                    return true;
                }});
    addCommand({"screenshot FILE.png", "(in the window) save the current frame", 1, 1,
                [this](const Args& a, std::ostream&, std::string& error) {
                    // The reason screenshot() left in `error` is read to build the new text before
                    // being overwritten.
                    if (!game_.screenshot(a[0], error)) return error = "screenshot: " + error, false;
                    return true;
                }});
    addCommand({"state", "print one line of JSON: the game's state", 0, 0,
                [this](const Args&, std::ostream& out, std::string&) {
                    out << stateJson() << "\n";
                    return true;
                }});
    addCommand({"hash", "print 16 hex digits of the state line without its measurements of the machine", 0, 0,
                [this](const Args&, std::ostream& out, std::string&) {
                    out << "hash " << stateHash() << "\n";
                    return true;
                }});
    addCommand({"check HASH", "stop with code 2 unless the state's hash is HASH", 1, 1,
                [this](const Args& a, std::ostream&, std::string& error) {
                    std::string now = stateHash();
                    // Compared as text, so the script must give all 16 digits, in lower case and
                    // with leading zeros.
                    if (now != a[0])
                        return error = "check: the state hash is " + now + ", the script expects " + a[0], false;
                    return true;
                }});
    addCommand({"seed N", "(first lines only) seed the game's random numbers", 1, 1,
                [this](const Args& a, std::ostream&, std::string& error) {
                    auto v = parseScriptInt(a[0]);
                    if (!v || *v < 0 || *v > UINT32_MAX) return error = "seed: bad seed '" + a[0] + "'", false;
                    // Seeding is refused once the launch has run, whereas date and set also work
                    // later in a script.
                    if (!launchPending_)
                        return error = "seed: only before the game starts (among the first lines)", false;
                    game_.world().random().seed(static_cast<uint32_t>(*v));
                    return true;
                }});
}

std::string ScriptCommand::name() const {
    // The first word of the usage is the lookup key: "wait SECONDS" gives "wait". Without a space,
    // find returns npos and the whole usage is the name.
    return usage.substr(0, usage.find(' '));
}

void Automation::addCommand(ScriptCommand c) {
    const std::string name = c.name();
    // Adding a name again replaces the command but keeps its original place in the help.
    if (!commands_.count(name)) order_.push_back(name);
    commands_[name] = std::move(c);
}

void Automation::printHelp(std::ostream& out) const {
    for (const std::string& name : order_) {
        const ScriptCommand& c = commands_.at(name);
        out << "  " << c.usage;
        size_t shown = 0;  // characters, not bytes
        // Counts every byte except UTF-8 continuation bytes, so "# …" is 3 characters although it
        // takes 5 bytes, and the help column stays aligned. Usages longer than 44 characters are
        // not cut.
        for (char ch : c.usage) shown += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        for (size_t n = shown; n < 44; ++n) out << ' ';
        out << " " << c.help << "\n";
    }
}

// Handles one line and calls itself for the command behind a frame stamp. Blank lines and comments
// succeed without launching the game.
bool Automation::execute(const std::string& line, std::ostream& out, std::string& error) {
    auto w = scriptWords(line);
    if (scriptLineIsEmpty(w)) return true;
    if (w[0][0] == '@') {
        // A stamped line: run the rest once the game has reached that frame.
        auto at = parseScriptInt(w[0].substr(1));
        if (!at || *at < 0) return error = "bad frame stamp '" + w[0] + "'", false;
        // The current frame is still allowed and advances nothing; a stamp can only not go
        // backwards.
        if (*at < frames_) return error = w[0] + ": the script is already at frame " + std::to_string(frames_), false;
        if (w.size() == 1) return error = w[0] + ": no command after the frame stamp", false;
        // Cut from the raw line rather than joined from the words, so the command is split afresh
        // exactly as it was written.
        std::string rest = line.substr(line.find(w[0]) + w[0].size());
        // A stamp launches the game whatever follows it, so "@0 seed 5" is refused as too late.
        if (launchPending_) {
            launchPending_ = false;
            game_.launch();
        }
        // The stamp is absolute: at frame 90, "@120" runs 30 frames before the command.
        return advanceFrames(*at - frames_, error) && execute(rest, out, error);
    }
    const std::string& cmd = w[0];
    bool preamble = cmd == "seed" || cmd == "date" || cmd == "set" || cmd == "window";
    // Launching before the command runs ensures that it meets the first screens already started.
    if (launchPending_ && !preamble) {
        launchPending_ = false;
        game_.launch();
    }
    auto it = commands_.find(cmd);
    // Rows without a function exist for the help only and count as unknown here.
    if (it == commands_.end() || !it->second.run) {
        error = "unknown command '" + cmd + "'";
        return false;
    }
    const ScriptCommand& c = it->second;
    const Args args(w.begin() + 1, w.end());
    if (args.size() < c.minArgs || args.size() > c.maxArgs) {
        error = cmd + ": wrong number of arguments";
        return false;
    }
    return c.run(args, out, error);
}

// Builds one object whose keys keep their insertion order, so the order of the steps below is part
// of the output and of the hash.
std::string Automation::stateJson() const {
    using json = nlohmann::ordered_json;
    json j;
    World& world = game_.world();
    j["time"] = world.time().time();
    j["time_scale"] = world.time().timeScale();
    json screens = json::array();
    for (const auto& [name, obj] : game_.screenObjects())
        if (obj && obj->activeInHierarchy()) screens.push_back(name);
    j["screens"] = screens;
    App* app = App::Instance();
    // Without an App, an active notice screen or its text, the key stays present with a null
    // value.
    if (app && app->ui_ts && app->ui_ts->gameObject().activeInHierarchy() && app->ui_ts->txt_ts)
        j["notice"] = app->ui_ts->txt_ts->text;
    else
        j["notice"] = nullptr;
    // The control Enter would press, as a click line names it.
    if (const Button* f = UiSystem::of(world).focused())
        j["focus"] = f->index >= 0 ? f->handler + " " + std::to_string(f->index) : f->handler;
    else
        j["focus"] = nullptr;

    json profile;
    for (const ProfileKey& key : App::plainKeys()) profile[key.key] = App::readProfile(key);
    // A family's numbered keys become one array under its prefix: a count of 3 reads the prefix
    // followed by 0, 1 and 2.
    for (const ProfileFamily& family : App::profileFamilies()) {
        json values = json::array();
        for (int32_t i = 0; i < family.count; ++i)
            values.push_back(App::readProfile(*App::profileKey(family.prefix + std::to_string(i))));
        profile[family.prefix] = values;
    }
    j["profile"] = profile;

    json calls = json::array();
    // Without a host the list is empty, but the key is still written.
    if (NativeHost* host = App::host())
        for (const auto& c : host->calls()) calls.push_back(c);
    j["host_calls"] = calls;
    j["log"] = world.log().lines();
    // Extras run last and receive the whole object, so they can also replace a key set above.
    for (const auto& [name, extra] : game_.stateExtras()) extra(j);
    // Indent -1 keeps everything on one line, since line breaks inside strings are escaped;
    // invalid UTF-8 is replaced instead of throwing.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string Automation::stateHash() const {
    auto j = nlohmann::ordered_json::parse(stateJson());
    // These two are dropped because they vary between runs of the same game; erasing an absent key
    // does nothing.
    for (const char* measured : {"frame", "perf"}) j.erase(measured);
    // FNV-1a, 64 bits: stable across builds and machines, unlike std::hash.
    uint64_t h = 1469598103934665603ull;
    // Each byte is mixed in by XOR and then a multiplication that wraps at 64 bits, so the order
    // of the keys affects the result.
    for (unsigned char c : j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen digits, padded with zeros, and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

}  // namespace xh
