// The pure part of reading an automation script: a line split into words, and the number,
// date and key forms the commands take. Knows nothing of the game, so it can be fuzzed alone.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xh {

struct ScriptDate {
    int year = 0, month = 0, day = 0;
};

// The words of a line, split at blanks; empty for a blank line.
std::vector<std::string> scriptWords(std::string_view line);
// True for a line that does nothing: blank, or a comment ("#" first).
bool scriptLineIsEmpty(const std::vector<std::string>& words);

// The whole text as a decimal integer, or nothing (no blanks, no trailing characters).
std::optional<long long> parseScriptInt(std::string_view s);
// The whole text as a finite decimal number, or nothing.
std::optional<double> parseScriptNumber(std::string_view s);
// YYYY-MM-DD with a month 1-12 and a day 1-31, or nothing.
std::optional<ScriptDate> parseScriptDate(std::string_view s);
// An indexed profile key: "value_game6" with prefix "value_game" gives 6. No leading zeros,
// at most 1000000.
std::optional<int> splitIndexedKey(std::string_view key, std::string_view prefix);

}  // namespace xh
