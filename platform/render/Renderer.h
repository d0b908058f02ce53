// What the game draws with: triangles with vertex colours and UTF-8 text, in window pixels.
// The SDL backend draws to a real window; the null backend draws nothing (headless runs).
// Triangles may take their shape from the backend's atlas of white pictures (round shapes).
//
// The atlas rule: vertices carry atlas coordinates, and the atlas may start afresh (a glyph or
// picture finding no room), after which old coordinates point at other pictures. So anything
// that may restart the atlas comes after every pending vertex buffer holding old coordinates
// has been flushed to the driver; a backend that batches flushes before it clears (the SDL
// one does so in restartAtlas()), and callers holding coordinates across draws ask for them
// again once atlasGeneration() has changed. A restart between frames (growing the atlas, or
// the periodic fresh start) happens before the frame's first vertex is batched.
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
    float u = 0, v = 0;  // into the backend's atlas; (0, 0) is plain colour
};

// Where a picture lies in the backend's atlas; empty when there is none.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool valid() const { return u1 > u0 && v1 > v0; }
};

enum class TextAlign { Left, Center, Right };

struct TextSize {
    int w = 0, h = 0;
};

// What the last finished frame cost the backend.
struct FrameStats {
    int triangles = 0;     // triangles handed to the graphics driver
    int drawCalls = 0;     // geometry and copy calls made to the driver
    double presentMs = 0;  // spent waiting in the present (vsync, the driver finishing the frame)
    // Pixels the triangles cover, before clipping, an overlap counted each time it is drawn (the
    // clear left out); of those, the ones blended and the ones sampled from a texture. On a
    // rasteriser that fills in software these are what the frame's time goes on.
    double pixels = 0, blendedPixels = 0, texturedPixels = 0;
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
    // A white disc (innerRatio 0) or ring (inner over outer radius) filling a square that is
    // at least `pixels` across; empty where the backend has none, and callers then draw the
    // shape from triangles.
    virtual UvRect roundSprite(int pixels, float innerRatio) {
        (void)pixels;
        (void)innerRatio;
        return {};
    }
    // Adds a w x h picture (0xAARRGGBB, not premultiplied, rows top to bottom) to the atlas;
    // empty where the backend has none or no room to spare. A picture lasts until the atlas
    // starts afresh, which changes atlasGeneration(); ask for pictures again after that.
    virtual UvRect addPicture(int w, int h, const uint32_t* pixels) {
        (void)w;
        (void)h;
        (void)pixels;
        return {};
    }
    virtual int atlasGeneration() const { return 0; }
    // Restricts drawing to a rectangle; w or h below 0 clears the clip.
    virtual void setClip(int x, int y, int w, int h) = 0;
    virtual void endFrame() = 0;

    // Keeps the next frame (call it before that frame's beginFrame()) for saveScreenshot():
    // a backend that draws straight to the screen cannot read a frame back once it is shown.
    virtual void keepNextFrame() {}
    // Saves the frame kept since keepNextFrame() as PNG, which lets it go. Returns false with a
    // message in `error` on failure.
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;

    // Figures of the last frame between endFrame() calls; zero where a backend does not count.
    virtual const FrameStats& lastFrameStats() const {
        static const FrameStats none;
        return none;
    }
};

}  // namespace xh
