// One texture's worth of small white pictures (round shapes, glyphs) packed in shelves, kept in
// memory and uploaded by the backend in the parts that changed. Everything is white with the
// shape in alpha, so vertex colours tint it; the top-left block is solid for plain colour.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/render/Renderer.h"

namespace xh {

class Atlas {
public:
    explicit Atlas(int size);

    int size() const { return size_; }
    // 0xAARRGGBB, size() x size(), rows top to bottom.
    // Only the pictures and their borders are defined; the rest is never sampled.
    const uint32_t* pixels() const { return pixels_.get(); }

    struct Cell {
        int x = 0, y = 0, w = 0, h = 0;  // the picture's own pixels, without the clear border
    };
    // Room for a w x h picture with a clear pixel around it; none once the atlas is full.
    std::optional<Cell> allocate(int w, int h);
    // Copies w x h pixels (0xAARRGGBB, `pitch` pixels per row) into the cell.
    void put(const Cell& cell, const uint32_t* src, int pitch);
    UvRect uv(const Cell& cell) const;

    // A white disc (innerRatio 0) or ring (inner radius over outer radius) filling a square of the
    // first cached size at or above `pixels`; invalid beyond the largest size or when full.
    UvRect round(int pixels, float innerRatio);
    static constexpr int kLargestRound = 256;

    // Forgets every picture but the solid block (callers must drop what they kept from it).
    void clear();
    // Changed by clear(); no two atlases of a process share a generation.
    int generation() const { return generation_; }
    // Rows down to the bottom of the lowest shelf.
    int usedRows() const { return top_; }

    // The part changed since the last markClean(), as x, y, w, h; w is 0 when nothing changed.
    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Area dirty() const;
    void markClean();

private:
    void touch(int x0, int y0, int x1, int y1);
    struct Shelf {
        int y, height, used;
    };
    int size_;
    std::unique_ptr<uint32_t[]> pixels_;  // left unfilled until used: start-up need not touch 16 MB
    std::vector<Shelf> shelves_;
    int top_ = 0;  // first row below the last shelf
    int dirtyX0_, dirtyY0_, dirtyX1_, dirtyY1_;
    int generation_ = 0;
    std::unordered_map<uint32_t, UvRect> rounds_;  // by size class and quantised ratio
};

}  // namespace xh
