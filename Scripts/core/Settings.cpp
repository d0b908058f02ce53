#include "Scripts/core/Settings.h"

#include <algorithm>
#include <cctype>

#include "Scripts/core/App.h"

namespace xh {

namespace {

// Named keys by their place; append only (the place is stored in profiles).
constexpr std::array<const char*, 12> kNamedKeys = {
    "tab",      "backspace", "left shift", "right shift", "left ctrl", "right ctrl",
    "left alt", "right alt", "capslock",   "f1",          "f2",        "f4",
};
constexpr int32_t kNamedBase = 1000;

struct ActionRow {
    const char* profileKey;
    const char* caption;
    const char* gameName;
    int32_t defaultCode;
};
// By KeyAction. Pause has no key of its own by default: Esc (always) pauses.
constexpr std::array<ActionRow, kKeyActionCount> kActions = {{
    {"key_attack", "攻击", "x", 'x'},
    {"key_pause", "暂停", "escape", 0},
    {"key_up", "上移", "w", 'w'},
    {"key_down", "下移", "s", 's'},
    {"key_left", "左移", "a", 'a'},
    {"key_right", "右移", "d", 'd'},
}};

const ActionRow& row(KeyAction a) {
    return kActions[static_cast<size_t>(a)];
}

}  // namespace

const char* bindingKey(KeyAction a) {
    return row(a).profileKey;
}
const char* bindingCaption(KeyAction a) {
    return row(a).caption;
}
const char* actionKeyName(KeyAction a) {
    return row(a).gameName;
}

bool reservedKey(const std::string& k) {
    return k == "escape" || k == "return" || k == "space" || k == "f11" || k == "f3";
}

int32_t keyCode(const std::string& k) {
    if (reservedKey(k)) return 0;
    if (k.size() == 1 &&
        (std::islower(static_cast<unsigned char>(k[0])) || std::isdigit(static_cast<unsigned char>(k[0]))))
        return static_cast<unsigned char>(k[0]);
    for (size_t i = 0; i < kNamedKeys.size(); ++i)
        if (k == kNamedKeys[i]) return kNamedBase + static_cast<int32_t>(i);
    return 0;
}

std::string keyNameOf(int32_t code) {
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
    const int32_t i = code - kNamedBase;
    if (i >= 0 && i < static_cast<int32_t>(kNamedKeys.size())) return kNamedKeys[static_cast<size_t>(i)];
    return "";
}

std::string keyLabel(int32_t code) {
    std::string name = keyNameOf(code);
    if (name.empty()) return "—";
    // "left shift" -> "Left Shift", "x" -> "X"
    bool start = true;
    for (char& c : name) {
        if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return name;
}

KeyBindings KeyBindings::defaults() {
    KeyBindings b;
    for (size_t i = 0; i < kActions.size(); ++i) b.codes[i] = kActions[i].defaultCode;
    return b;
}

KeyBindings KeyBindings::current() {
    KeyBindings b = defaults();
    for (size_t i = 0; i < kActions.size(); ++i) {
        const auto key = App::profileKey(kActions[i].profileKey);
        // A stored number that names no key (an edited profile) is no binding.
        if (!key) continue;
        const int32_t code = App::readProfile(*key);
        b.codes[i] = keyNameOf(code).empty() ? 0 : code;
    }
    return b;
}

void KeyBindings::store() const {
    App::ProfileAction bindings;  // the whole layout, or none of it
    for (size_t i = 0; i < kActions.size(); ++i)
        if (const auto key = App::profileKey(kActions[i].profileKey)) App::writeProfile(*key, codes[i]);
}

int KeyBindings::actionOf(int32_t code) const {
    if (code == 0) return -1;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    return -1;
}

std::string KeyBindings::translate(const std::string& k) const {
    if (k == "up" || k == "down" || k == "left" || k == "right" || reservedKey(k)) return k;
    if (const int a = actionOf(keyCode(k)); a >= 0) return kActions[static_cast<size_t>(a)].gameName;
    // A key the game reads by name whose action now lives on another key reads as nothing.
    for (const ActionRow& r : kActions)
        if (k == r.gameName) return "unbound " + k;
    return k;
}

}  // namespace xh
