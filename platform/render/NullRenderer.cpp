/*
 * Counts finished frames, triangles and text draws, and keeps the current frame's strings, which
 * stay readable after endFrame() until the next beginFrame().
 */
#include "platform/render/NullRenderer.h"

namespace xh {

NullRenderer::NullRenderer(int width, int height) : width_(width), height_(height) {}

void NullRenderer::beginFrame(Color) {
    frameTexts_.clear();
}

void NullRenderer::drawTriangles(const Vertex*, int vertexCount, const int* indices, int indexCount) {
    const int n = indices ? indexCount : vertexCount;
    if (n > 0) triangles_ += n / 3;
}

void NullRenderer::drawText(std::string_view utf8, float, float, int, Color, TextAlign) {
    ++textDraws_;
    frameTexts_.emplace_back(utf8);
}

TextSize NullRenderer::measureText(std::string_view utf8, int pixelSize) {
    if (pixelSize <= 0) return {};
    long long halfEms = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte, not a new character
        // Counting in half ems keeps the sum whole: one ASCII and one Chinese character make 3,
        // which at 15 pixels is 22.5, rounded up to 23.
        halfEms += c < 0x80 ? 1 : 2;
    }
    return {int((halfEms * pixelSize + 1) / 2), pixelSize};
}

void NullRenderer::endFrame() {
    ++frames_;
}

bool NullRenderer::saveScreenshot(const std::string&, std::string& error) {
    error = "no frame to save in headless mode";
    return false;
}

}  // namespace xh
