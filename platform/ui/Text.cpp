// Text layout (cached per content, size and width) and drawing of coloured runs per line.
#include "platform/ui/Text.h"

#include <cmath>

namespace xh {

// Wraps a label's marked-up text into lines at its nominal font size and draws them run by run at
// the window's pixel size. Both lines() and draw() go through layout(), which breaks the text
// again only when the renderer, text, font size or wrap width differs from what cache_ holds. The
// returned reference points into cache_, so a later layout with other inputs replaces its
// contents. For each line draw() puts down the shadow, then the outline copies, then the fill, so
// later passes cover earlier ones.
const std::vector<TextLine>& Text::layout(Renderer& r, float width) {
    float maxWidth = wrap ? width : 0;
    if (cache_.renderer != &r || cache_.text != text || cache_.fontSize != fontSize || cache_.width != maxWidth) {
        int size = fontSize;
        cache_ = {&r, text, fontSize, maxWidth,
                  breakLines(parseRichText(text), maxWidth,
                             [&r, size](std::string_view s) { return static_cast<float>(r.measureText(s, size).w); })};
    }
    return cache_.lines;
}

std::vector<std::string> Text::lines(Renderer& r) {
    std::vector<std::string> out;
    for (const TextLine& l : layout(r, layoutOf(gameObject()).rect.w)) out.push_back(l.visible());
    return out;
}

void Text::draw(UiDrawList& out, const Rect& local) {
    Renderer* r = out.renderer();
    if (!r || text.empty() || fontSize <= 0) return;
    const std::vector<TextLine>& ls = layout(*r, local.w);
    // Only the glyph size follows the canvas scale; the line breaks were measured at fontSize, so
    // resizing the window does not rewrap the text. Size 28 at scale 1.5 draws at 42 pixels.
    int px = static_cast<int>(std::lround(static_cast<float>(fontSize) * out.pixelScale()));
    if (px < 1) return;

    float lineHeight = static_cast<float>(fontSize) * lineSpacing;
    float block = lineHeight * static_cast<float>(ls.size());
    // Local y points up, so the first line starts at the block's upper edge and later lines
    // subtract from it. With size 28 and spacing 1.2 a line is 33.6 high; two lines centred on y =
    // 0 start at 33.6, and the glyph centring below lowers that to 30.8.
    float top = verticalAlign == VerticalAlign::Top      ? local.y + local.h
                : verticalAlign == VerticalAlign::Bottom ? local.y + block
                                                         : local.y + local.h * 0.5f + block * 0.5f;
    float x = align == TextAlign::Left    ? local.x
              : align == TextAlign::Right ? local.x + local.w
                                          : local.x + local.w * 0.5f;
    // The glyphs sit in the middle of their line.
    top -= (lineHeight - static_cast<float>(fontSize)) * 0.5f;

    auto runColor = [&](const TextRun& run) {
        if (!run.colored) return color;
        Color c = run.color;
        // Mark-up replaces the label's colour but not its opacity, so fading the label fades its
        // highlights too: 128 under a label alpha of 128 gives 64.
        c.a = static_cast<uint8_t>(c.a * color.a / 255);
        return c;
    };
    // One line at a window point; `over` replaces every run's colour (outline, shadow);
    // `markupOnly` leaves out the runs in the Text's own colour (they keep their place).
    auto emit = [&](const TextLine& line, Vec2 at, const Color* over, bool markupOnly = false) {
        auto colorOf = [&](const TextRun& run) {
            if (!over) return runColor(run);
            Color c = *over;
            c.a = static_cast<uint8_t>(c.a * runColor(run).a / 255);
            return c;
        };
        // A single run leaves alignment to the draw call. The gradient applies only here, to an
        // unmarked run in the fill pass.
        if (line.runs.size() == 1) {
            const TextRun& run = line.runs[0];
            if (markupOnly && !run.colored) return;
            if (gradient && !over && !run.colored) {
                Color bottom = gradientBottom;
                bottom.a = static_cast<uint8_t>(bottom.a * color.a / 255);
                return out.textGradientAt(run.text, at, px, color, bottom, align);
            }
            return out.textAt(run.text, at, px, colorOf(run), align);
        }
        // Mixed colours: place the runs one after another, measured at the drawn size.
        std::vector<int> widths;
        int total = 0;
        for (const TextRun& run : line.runs) total += widths.emplace_back(r->measureText(run.text, px).w);
        // Runs of 30 and 50 pixels centred on 400 start at 360 and 390.
        float cx = align == TextAlign::Left ? at.x : align == TextAlign::Right ? at.x - total : at.x - total * 0.5f;
        for (size_t i = 0; i < line.runs.size(); ++i) {
            if (!markupOnly || line.runs[i].colored)
                out.textAt(line.runs[i].text, {cx, at.y}, px, colorOf(line.runs[i]), TextAlign::Left);
            // Advances past skipped runs too, which keeps the outline copies under their own runs.
            cx += static_cast<float>(widths[i]);
        }
    };

    float scale = out.pixelScale();
    for (size_t i = 0; i < ls.size(); ++i) {
        // An empty line draws nothing but still takes up its height, because positions come from
        // i.
        if (ls[i].runs.empty()) continue;
        Vec2 at = out.toWindow({x, top - lineHeight * static_cast<float>(i)});
        // The offset is added in window pixels, where y points down, hence the sign change: {2,
        // -2} moves the shadow right and down.
        if (shadow) emit(ls[i], at + Vec2{shadowOffset.x, -shadowOffset.y} * scale, &shadowColor);
        if (outline) {
            float d = outlineWidth * scale;
            for (Vec2 o : {Vec2{-d, -d}, Vec2{d, -d}, Vec2{-d, d}, Vec2{d, d}}) emit(ls[i], at + o, &outlineColor);
        } else if (outlineMarkup) {
            float d = markupOutlineWidth * scale;
            for (Vec2 o : {Vec2{-d, -d}, Vec2{d, -d}, Vec2{-d, d}, Vec2{d, d}})
                emit(ls[i], at + o, &markupOutlineColor, true);
        }
        emit(ls[i], at, nullptr);
    }
}

}  // namespace xh
