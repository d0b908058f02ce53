// A label: UTF-8 with colour mark-up, wrapped to its rect's width and aligned in it. Sizes
// are canvas units; the drawn pixel size follows the canvas scale so glyphs stay crisp.
#pragma once
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Widget.h"

namespace xh {

enum class VerticalAlign { Top, Middle, Bottom };

class Text : public Widget {
public:
    Text() { raycastTarget = false; }  // labels let the pointer through to what they sit on

    std::string text;
    int fontSize = 28;
    Color color;
    TextAlign align = TextAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wrap = true;          // break lines to the rect's width
    float lineSpacing = 1.2f;  // line height, in font sizes
    bool outline = false;
    Color outlineColor = Color::rgba(0, 0, 0);
    float outlineWidth = 2;
    // Outline only the runs coloured by mark-up, so a bright highlight (yellow) reads on a
    // light panel while the rest of the text stays plain.
    bool outlineMarkup = false;
    Color markupOutlineColor = Color::rgba(60, 40, 20);
    float markupOutlineWidth = 1.5f;
    // Vertical colour gradient: `color` at the top of each line to `gradientBottom` at its foot.
    bool gradient = false;
    Color gradientBottom = Color::rgba(255, 255, 255);
    bool shadow = false;
    Color shadowColor = Color::rgba(0, 0, 0, 160);
    Vec2 shadowOffset{2, -2};

    // The text without mark-up.
    std::string visibleText() const { return stripRichText(text); }
    // The visible lines as wrapped for this rect, measured by `r` at the font size.
    std::vector<std::string> lines(Renderer& r);

    void draw(UiDrawList& out, const Rect& local) override;

private:
    const std::vector<TextLine>& layout(Renderer& r, float width);

    // The last layout, kept while nothing it depends on changes.
    struct Cache {
        Renderer* renderer = nullptr;
        std::string text;
        int fontSize = 0;
        float width = -1;
        std::vector<TextLine> lines;
    } cache_;
};

}  // namespace xh
