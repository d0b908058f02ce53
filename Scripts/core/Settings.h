// The player's settings: what each profile key of the settings screen means, and the keyboard
// bindings. A bound key is stored as a number: a letter or digit as its character code ('x' is
// 120), a named key as 1000 + its place in the named-key list (kept append-only, so stored
// bindings keep their meaning), 0 for no key.
//
// Bindings work by translation: the window's key names become the names the game reads ("x"
// attacks; "w", "a", "s", "d" move; "escape" pauses and goes back), so the rules stay written
// against one layout. A key bound to an action reads as that action's name; a default key
// whose action was moved elsewhere reads as nothing; the arrow keys always move, and the keys
// the game keeps for itself (Esc, Enter, Space, F11, F3) are never bound.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace xh {

enum class KeyAction { Attack, Pause, Up, Down, Left, Right };
inline constexpr int kKeyActionCount = 6;

struct KeyBindings {
    std::array<int32_t, kKeyActionCount> codes{};  // by KeyAction

    // What the profile holds now, and the layout of a new profile.
    static KeyBindings current();
    static KeyBindings defaults();
    void store() const;

    // The name the game reads for a key the window reports.
    std::string translate(const std::string& windowKey) const;
    // The action this key is bound to, or -1.
    int actionOf(int32_t code) const;
};

// The profile key of each action's binding ("key_attack", ...), and its caption (攻击, ...).
const char* bindingKey(KeyAction a);
const char* bindingCaption(KeyAction a);
// The name the game reads for the action: "x", "escape", "w", "s", "a", "d".
const char* actionKeyName(KeyAction a);

// A window key name to its stored code, and back; 0 / "" for a key that cannot be bound.
int32_t keyCode(const std::string& windowKey);
std::string keyNameOf(int32_t code);
// The key as the settings screen shows it: "X", "Tab", "—" for none.
std::string keyLabel(int32_t code);
// Esc, Enter, Space, F11 and F3: the game's own keys.
bool reservedKey(const std::string& windowKey);

}  // namespace xh
