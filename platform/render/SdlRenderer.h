// Draws through SDL_Renderer: shapes as vertex-coloured geometry over one atlas of round shapes
// and glyphs (SDL_ttf), handed to SDL in few geometry calls. Frames go straight to the window;
// only a frame kept for a screenshot is drawn into an off-screen texture first, so that it can
// still be read after it has been presented.
//
// A rasteriser that fills in software (llvmpipe) spends a frame's time on pixels, and a plain
// colour costs it less than a texture sample, an opaque one less than a blend. So a large run of
// plain-colour triangles (a floor) is drawn without the atlas, and without blending when it is
// opaque; smaller runs stay in the atlas's call, where they look the same.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/render/FontLocator.h"
#include "platform/render/Renderer.h"

struct SDL_Window;

namespace xh {

class SdlRenderer final : public Renderer {
public:
    // Draws into `window`, which must outlive the renderer. Prefers an accelerated renderer with
    // vsync and falls back to the software one. Throws RenderError when no renderer can be made or
    // the font cannot be opened. The first form takes the font from FontLocator::find().
    explicit SdlRenderer(SDL_Window* window);
    SdlRenderer(SDL_Window* window, const FontFile& font);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    int width() const override;
    int height() const override;

    // The clip is reset at the start of every frame.
    void beginFrame(Color clear) override;
    void drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) override;
    void drawText(std::string_view utf8, float x, float y, int pixelSize, Color color,
                  TextAlign align = TextAlign::Left) override;
    void drawTextGradient(std::string_view utf8, float x, float y, int pixelSize, Color top, Color bottom,
                          TextAlign align) override;
    TextSize measureText(std::string_view utf8, int pixelSize) override;
    UvRect roundSprite(int pixels, float innerRatio) override;
    // Pictures take at most three quarters of the atlas; the rest stays for text and round shapes.
    UvRect addPicture(int w, int h, const uint32_t* pixels) override;
    int atlasGeneration() const override;
    void setClip(int x, int y, int w, int h) override;
    void endFrame() override;
    // The next frame is drawn into an off-screen texture, which lasts until saveScreenshot().
    void keepNextFrame() override;
    // Call between frames (not between beginFrame and endFrame).
    bool saveScreenshot(const std::string& path, std::string& error) override;
    const FrameStats& lastFrameStats() const override;
    // Whether an off-screen texture is held: only from keepNextFrame() to the screenshot.
    bool holdsFrameTexture() const;

    // SDL's name for the renderer in use: "opengl", "software", ...
    std::string driverName() const;
    // Text laid out or rendered for reuse; a text not drawn for a couple of seconds is let go.
    std::size_t cachedTextCount() const;
    // Characters held in the glyph atlas.
    std::size_t cachedGlyphCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace xh
