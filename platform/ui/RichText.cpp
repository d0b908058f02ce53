// Mark-up parsing and line breaking over coloured runs.
#include "platform/ui/RichText.h"

#include <optional>

namespace xh {

namespace {

constexpr std::string_view kOpen = "<color=#";
constexpr std::string_view kClose = "</color>";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts 6 or 8 digits and gives nullopt for anything else, which makes the parser keep the tag
// as text. Six digits get FF as the low byte, so ff8000 and ff8000ff mean the same colour.
std::optional<Color> parseHex(std::string_view h) {
    if (h.size() != 6 && h.size() != 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : h) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    if (h.size() == 6) v = v << 8 | 0xFF;
    return Color::hex(v);
}

// Adds text in the innermost open colour, extending the last run when the colour matches, so tags
// that change nothing do not split runs.
void append(std::vector<TextRun>& runs, std::string_view text, const std::vector<Color>& open) {
    if (text.empty()) return;
    bool colored = !open.empty();
    Color c = colored ? open.back() : Color{};
    if (!runs.empty() && runs.back().colored == colored && runs.back().color == c)
        runs.back().text += text;
    else
        runs.push_back({std::string(text), colored, c});
}

// Length of the UTF-8 sequence starting with byte b (1 for stray continuation bytes).
size_t seqLen(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

// Takes exactly one non-empty sequence as cut by splitUnits; its length picks the masks. For
// example E4 B8 AD gives 4 << 12 | 38 << 6 | 2D in hex, which is U+4E2D.
char32_t decode(std::string_view s) {
    auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    switch (s.size()) {
        case 2:
            return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3:
            return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        case 4:
            return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
        default:
            return b(0);
    }
}

// Characters that stand alone for line breaking: CJK ideographs, kana, hangul, and CJK /
// full-width punctuation.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF) ||
           c == 0x2026 || c == 0x2014 || (c >= 0x2018 && c <= 0x201D);
}

bool closes(char32_t c) {  // may not begin a line
    static constexpr std::u32string_view set = U"，。、；：！？）」』】》〉”’…—～·%,.;:!?)]}";
    return set.find(c) != std::u32string_view::npos;
}

bool opens(char32_t c) {  // may not end a line
    static constexpr std::u32string_view set = U"（「『【《〈“‘([{";
    return set.find(c) != std::u32string_view::npos;
}

// A piece that is never split: one CJK character, a word, a run of spaces or a line break.
struct Unit {
    enum Kind { Word, Cjk, Space, Break } kind = Word;
    // A word whose colour changes midway has one part per run, yet stays a single unit and so
    // cannot be broken there.
    std::vector<std::pair<size_t, std::string>> parts;  // (run index, text)
    // The outermost characters, which breakLines tests against closes() and opens().
    char32_t first = 0, last = 0;
    float width = 0;
    std::string text() const {
        std::string s;
        for (auto& p : parts) s += p.second;
        return s;
    }
};

std::vector<Unit> splitUnits(const std::vector<TextRun>& runs) {
    std::vector<Unit> units;
    for (size_t r = 0; r < runs.size(); ++r) {
        std::string_view s = runs[r].text;
        for (size_t i = 0; i < s.size();) {
            // Capped so that a sequence cut short at the end of a run does not read past it.
            size_t n = std::min(seqLen(static_cast<unsigned char>(s[i])), s.size() - i);
            std::string_view ch = s.substr(i, n);
            i += n;
            char32_t cp = decode(ch);
            Unit::Kind kind = cp == U'\n' ? Unit::Break : cp == U' ' ? Unit::Space : isCjk(cp) ? Unit::Cjk : Unit::Word;
            // Only words and spaces grow. The run index plays no part here, which lets a word
            // continue across a colour change.
            bool joins = !units.empty() && units.back().kind == kind && (kind == Unit::Word || kind == Unit::Space);
            if (!joins) units.push_back({kind, {}, cp, cp, 0});
            Unit& u = units.back();
            if (u.parts.empty() || u.parts.back().first != r) u.parts.emplace_back(r, "");
            // The newline itself is left out of the text; the unit's kind alone carries the break.
            if (kind != Unit::Break) u.parts.back().second += ch;
            u.last = cp;
        }
    }
    return units;
}

// Fetches each part's colour back through its run index. The line's width grows by the unit's
// measured width, so it is a sum over units and not a measurement of the joined text.
void addParts(TextLine& line, const Unit& u, const std::vector<TextRun>& runs) {
    for (auto& [r, text] : u.parts) {
        if (text.empty()) continue;
        const TextRun& src = runs[r];
        if (!line.runs.empty() && line.runs.back().colored == src.colored && line.runs.back().color == src.color)
            line.runs.back().text += text;
        else
            line.runs.push_back({text, src.colored, src.color});
    }
    line.width += u.width;
}

}  // namespace

std::vector<TextRun> parseRichText(std::string_view s) {
    std::vector<TextRun> runs;
    std::vector<Color> open;
    // Moves only when a valid tag is consumed. Malformed tags, and closing tags with nothing open,
    // therefore stay in the pending text and come out literally.
    size_t plain = 0;  // start of text not yet emitted
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        if (s.substr(i, kOpen.size()) == kOpen) {
            size_t end = s.find('>', i);
            if (end != std::string_view::npos) {
                if (auto c = parseHex(s.substr(i + kOpen.size(), end - i - kOpen.size()))) {
                    // Emit before pushing: the text ahead of the tag belongs to the colour that
                    // was open until now. The closing branch emits before popping for the same
                    // reason.
                    append(runs, s.substr(plain, i - plain), open);
                    open.push_back(*c);
                    i = plain = end + 1;
                    continue;
                }
            }
        } else if (s.substr(i, kClose.size()) == kClose && !open.empty()) {
            append(runs, s.substr(plain, i - plain), open);
            open.pop_back();
            i = plain = i + kClose.size();
            continue;
        }
        ++i;
    }
    // The tail takes whatever colour is still open, so an unclosed tag colours the text to the
    // end.
    append(runs, s.substr(plain), open);
    return runs;
}

std::string stripRichText(std::string_view src) {
    std::string out;
    for (auto& r : parseRichText(src)) out += r.text;
    return out;
}

std::string TextLine::visible() const {
    std::string s;
    for (auto& r : runs) s += r.text;
    return s;
}

// Greedy filling: each unit is measured once, then goes on the current line if it fits or no break
// is allowed before it. Empty input still gives one empty line.
std::vector<TextLine> breakLines(const std::vector<TextRun>& runs, float maxWidth,
                                 const std::function<float(std::string_view)>& measure) {
    std::vector<Unit> units = splitUnits(runs);
    for (Unit& u : units)
        if (u.kind != Unit::Break) u.width = measure(u.text());

    std::vector<TextLine> lines(1);
    // Both pointers refer into units, which must not be resized during the loop.
    const Unit* prev = nullptr;    // last unit placed on the current line
    const Unit* spaces = nullptr;  // spaces waiting between prev and the next unit
    for (const Unit& u : units) {
        TextLine& line = lines.back();
        if (u.kind == Unit::Break) {
            lines.emplace_back();
            // Spaces still waiting are dropped here, so a line never ends in them; consecutive
            // newlines give empty lines.
            prev = spaces = nullptr;
            continue;
        }
        if (u.kind == Unit::Space) {
            if (prev)
                spaces = &u;
            else
                addParts(line, u, runs);  // indentation at the start of a paragraph
            continue;
        }
        float gap = spaces ? spaces->width : 0;
        // Spaces allow a break whatever surrounds them. Without spaces one side must be CJK, and
        // the punctuation rules apply. The first unit of a line has no prev, so it is placed even
        // when wider than maxWidth.
        bool breakable =
            prev &&
            (spaces || ((prev->kind == Unit::Cjk || u.kind == Unit::Cjk) && !closes(u.first) && !opens(prev->last)));
        // With maxWidth 100, a line at 60, a gap of 5 and a unit of 40 make 105, so the unit wraps
        // and the gap is discarded. A maxWidth of 0 or less leaves only explicit newlines.
        if (breakable && maxWidth > 0 && line.width + gap + u.width > maxWidth) {
            // Adding a line may reallocate the vector and leave the reference named line dangling,
            // hence lines.back() below.
            lines.emplace_back();
            addParts(lines.back(), u, runs);
        } else {
            if (spaces) addParts(line, *spaces, runs);
            addParts(line, u, runs);
        }
        prev = &u;
        spaces = nullptr;
    }
    return lines;
}

}  // namespace xh
