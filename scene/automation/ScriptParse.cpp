// Splitting script lines and reading their arguments.
#include "scene/automation/ScriptParse.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace xh {

std::vector<std::string> scriptWords(std::string_view line) {
    std::vector<std::string> out;
    // The blanks are spelled out, so splitting does not depend on the locale.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        // Trailing blanks leave start at the end of the line and add nothing, so no word is ever
        // empty.
        if (i > start) out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

bool scriptLineIsEmpty(const std::vector<std::string>& words) {
    // Reading the first character relies on scriptWords giving no empty words.
    return words.empty() || words[0][0] == '#';
}

std::optional<long long> parseScriptInt(std::string_view s) {
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so "12x" fails the end test, and a
    // value too large for the type fails through ec.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseScriptNumber(std::string_view s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also accepts "inf" and "nan", which the last test refuses.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<ScriptDate> parseScriptDate(std::string_view s) {
    ScriptDate d;
    char tail = 0;
    std::string text(s);
    // The extra %c catches trailing text: "2024-05-06x" fills four fields instead of three and is
    // refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3 || d.month < 1 ||
        d.month > 12 || d.day < 1 || d.day > 31)
        return std::nullopt;
    // A day the calendar has (no 31 February, 29 February only in leap years).
    using namespace std::chrono;
    if (!year_month_day{year{d.year}, month{static_cast<unsigned>(d.month)}, day{static_cast<unsigned>(d.day)}}.ok())
        return std::nullopt;
    return d;
}

std::optional<int> splitIndexedKey(std::string_view key, std::string_view prefix) {
    // A key equal to the prefix has no digits and is refused here, before the index is read.
    if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view digits = key.substr(prefix.size());
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;  // keys carry no leading zeros
    auto v = parseScriptInt(digits);
    // The upper bound also makes the cast to int lossless.
    if (!v || *v < 0 || *v > 1000000) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace xh
