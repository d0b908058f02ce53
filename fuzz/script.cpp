// Fuzz entry for the script reader: the text is cut into lines as a script run does, and each
// line's words go through the argument readers its command uses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scene/automation/ScriptParse.h"

namespace {

void readArguments(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    for (size_t i = 1; i < w.size(); ++i) {
        const std::string& a = w[i];
        if (cmd == "wait") (void)xh::parseScriptNumber(a);
        if (cmd == "frames" || cmd == "call" || cmd == "set") (void)xh::parseScriptInt(a);
        if (cmd == "date") (void)xh::parseScriptDate(a);
    }
    if (cmd == "set" && w.size() > 1)
        for (const char* prefix : {"value_game", "value_up_level", "skill_level", "gk_complete"})
            (void)xh::splitIndexedKey(w[1], prefix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto w = xh::scriptWords(line);
        if (xh::scriptLineIsEmpty(w)) continue;
        readArguments(w);
    }
    return 0;
}
