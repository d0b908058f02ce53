// Headless renderer: draws nothing, but keeps counts so tests can tell what the game tried to draw.
#pragma once
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace xh {

class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(int width = 1280, int height = 720);

    int width() const override { return width_; }
    int height() const override { return height_; }
    // The size of the window this stands in for (a replay of a session played in one).
    void setSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    void beginFrame(Color clear) override;
    void drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) override;
    void drawText(std::string_view utf8, float x, float y, int pixelSize, Color color,
                  TextAlign align = TextAlign::Left) override;
    // An estimate: CJK and other non-ASCII characters are a full em wide, ASCII half an em.
    TextSize measureText(std::string_view utf8, int pixelSize) override;
    void setClip(int, int, int, int) override {}
    void endFrame() override;
    bool saveScreenshot(const std::string& path, std::string& error) override;

    long long frames() const { return frames_; }        // finished frames
    long long triangles() const { return triangles_; }  // triangles submitted since construction
    long long textDraws() const { return textDraws_; }  // drawText calls since construction
    // Text drawn since the last beginFrame, in order.
    const std::vector<std::string>& frameTexts() const { return frameTexts_; }

private:
    int width_, height_;
    long long frames_ = 0, triangles_ = 0, textDraws_ = 0;
    std::vector<std::string> frameTexts_;
};

}  // namespace xh
