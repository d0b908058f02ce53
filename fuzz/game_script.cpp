// Fuzz entry for scripts run against the real game: a headless game is built for each input
// and the script's lines are executed by the automation, as `--headless --script` does. Every
// command reaches the game (screens, battles, the autopilot, input, the profile in memory);
// only its length is bounded, so that one input stays a fraction of a second: waits, frame
// counts and stamps past a small budget and crowds past a few hundred are left out.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/core/World.h"
#include "platform/host/NativeHost.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"
#include "scene/automation/ScriptParse.h"

namespace {

constexpr long long kFrameBudget = 1200;  // 20 s of game time per input
constexpr long long kMaxCrowd = 300;
constexpr long long kMaxWindow = 2048;

// The line, or "" when running it would take too long. `frames` counts what the kept lines ask.
std::string_view bounded(std::string_view line, long long& frames) {
    const std::vector<std::string> w = xh::scriptWords(line);
    if (w.empty()) return line;
    size_t at = 0;
    if (w[0][0] == '@') {
        const auto stamp = xh::parseScriptInt(w[0].substr(1));
        if (!stamp || *stamp > kFrameBudget) return {};
        frames = std::max(frames, *stamp);
        at = 1;
    }
    if (w.size() <= at + 1) return line;
    const std::string& cmd = w[at];
    const std::string& arg = w[at + 1];
    long long asked = 0;
    if (cmd == "wait") {
        const auto s = xh::parseScriptNumber(arg);
        if (s && *s > 0) asked = *s > kFrameBudget ? kFrameBudget + 1 : static_cast<long long>(*s * 60 + 1);
    } else if (cmd == "frames") {
        asked = xh::parseScriptInt(arg).value_or(0);
    } else if (cmd == "crowd") {
        if (xh::parseScriptInt(arg).value_or(0) > kMaxCrowd) return {};
    } else if (cmd == "window" || cmd == "resize") {
        for (size_t i = at + 1; i < w.size(); ++i)
            if (xh::parseScriptInt(w[i]).value_or(0) > kMaxWindow) return {};
    } else if (cmd == "screenshot") {
        return {};  // would write files
    }
    if (asked < 0 || frames + asked > kFrameBudget) return {};
    frames += asked;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string script;
    long long frames = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        script.append(bounded(line, frames)).push_back('\n');
    }

    xh::World world(1);
    xh::ScriptedHost host;
    auto prefs = xh::PlayerPrefs::open(":memory:");
    xh::GameOptions o;
    o.dataDir = XH_DEFAULT_DATA_DIR;
    o.assetDir = XH_DEFAULT_ASSET_DIR;
    o.headless = true;
    std::istringstream in(script);
    std::ostringstream out, err;
    try {
        xh::Game game(world, *prefs, host, o);
        xh::Automation automation(game);
        addGameCommands(game, automation);
        automation.launchOnFirstCommand();
        automation.run(in, out, err);
    } catch (const std::exception&) {
        // What the program reports with a message and exit code 1; not a crash.
    }
    return 0;
}
