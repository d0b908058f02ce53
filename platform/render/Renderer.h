// What the game draws with: triangles with vertex colours and UTF-8 text, in window pixels.
// The SDL backend draws to a real window; the null backend draws nothing (headless runs).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xh {

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    static constexpr Color rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }
    // 0xRRGGBBAA
    static constexpr Color hex(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
    bool operator==(const Color&) const = default;
};

struct Vertex {
    float x = 0, y = 0;  // window pixels, y down
    Color color;
};

enum class TextAlign { Left, Center, Right };

struct TextSize {
    int w = 0, h = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Output size in pixels (the window's drawable size; a fixed size for the null backend).
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void beginFrame(Color clear) = 0;
    // Indexed triangle list; indices may be null for a plain list of triangles.
    virtual void drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) = 0;
    // Draws one line of text with its top at y; x is the left edge, centre or right edge by align.
    virtual void drawText(std::string_view utf8, float x, float y, int pixelSize, Color color,
                          TextAlign align = TextAlign::Left) = 0;
    // Text shaded from `top` at its top edge to `bottom` at its bottom edge; backends without
    // per-vertex colour on text draw it in `top`.
    virtual void drawTextGradient(std::string_view utf8, float x, float y, int pixelSize, Color top, Color bottom,
                                  TextAlign align = TextAlign::Left) {
        (void)bottom;
        drawText(utf8, x, y, pixelSize, top, align);
    }
    virtual TextSize measureText(std::string_view utf8, int pixelSize) = 0;
    // Restricts drawing to a rectangle; w or h below 0 clears the clip.
    virtual void setClip(int x, int y, int w, int h) = 0;
    virtual void endFrame() = 0;

    // Saves the last finished frame as PNG. Returns false with a message in `error` on failure.
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;
};

}  // namespace xh
