// The colour mark-up of interface text and line breaking.
//   "获得<color=#FFD700FF>100</color>金币"   (#RRGGBB is opaque)
// Colour tags nest; an unclosed tag colours to the end; any other tag, a closing tag with
// nothing open or a malformed colour is shown as written.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Renderer.h"

namespace xh {

struct TextRun {
    std::string text;
    bool colored = false;  // false: drawn in the Text's own colour
    Color color;
    bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> parseRichText(std::string_view src);
// The text a reader sees: the mark-up removed.
std::string stripRichText(std::string_view src);

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;
    std::string visible() const;
};

// Greedy line breaking at spaces and around CJK characters (not before closing punctuation
// such as "，。" nor after opening marks such as "“（"); "\n" always breaks. A word wider than
// maxWidth stays whole. maxWidth <= 0: break only at "\n". `measure` gives a string's width.
std::vector<TextLine> breakLines(const std::vector<TextRun>& runs, float maxWidth,
                                 const std::function<float(std::string_view)>& measure);

}  // namespace xh
