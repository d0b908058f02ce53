// Pictures painted once on the CPU and kept in the renderer's atlas, so that something made of
// many shapes (a rig in one pose, say) is drawn as one textured quad.
//   PictureCanvas canvas(w, h);
//   canvas.triangle(a, b, c, colour);           // in the canvas's pixels, y down
//   cache.add(key, keepAlive, canvas, lo, hi);  // lo/hi: the box the picture covers, caller's units
// Painting follows what the graphics driver does with the same shapes: a pixel is covered when
// its centre is (edges shared by two triangles cover it once), and overlapping shapes blend over
// one another in the order painted. The result is not premultiplied, as the atlas is.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

namespace xh {

class PictureCanvas {
public:
    PictureCanvas(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }

    void triangle(Vec2 a, Vec2 b, Vec2 c, Color col);
    // The unit disc mapped through m (so an ellipse where m squashes it), with one pixel of
    // soft edge as the atlas's round shapes have.
    void disc(const Affine& m, Color col);

    // 0xAARRGGBB, width() x height(), rows top to bottom.
    std::vector<uint32_t> pixels() const;

private:
    void blend(int x, int y, Color col, float coverage);
    int w_, h_;
    std::vector<float> premul_;  // r, g, b, a per pixel, premultiplied
};

// The w x h box of `pixels` (0xAARRGGBB, rows top to bottom) cut down to a convex outline, in
// pixels from the top-left corner, that holds every pixel not wholly clear with a pixel to
// spare and never leaves the box. Empty when cutting saves too little to pay for the triangles
// it adds (the whole box is drawn then), or when nothing shows at all.
std::vector<Vec2> pictureOutline(const std::vector<uint32_t>& pixels, int w, int h);

class PictureCache {
public:
    // What a picture shows, in the caller's terms (owner and part: pointers the caller keeps
    // alive through `keep` in add(); a, b, c: anything else the picture depends on).
    struct Key {
        const void* owner = nullptr;
        const void* part = nullptr;
        int a = 0, b = 0, c = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        UvRect uv;    // invalid: the caller draws its shapes itself
        Vec2 lo, hi;  // the box the picture covers, in the caller's units
        // A convex outline inside the box (caller's units) that holds every pixel of the
        // picture that is not wholly clear, with a pixel to spare: drawing only inside it shows
        // the same and fills fewer pixels. Empty (outlineCount 0): the whole box.
        std::array<Vec2, 8> outline{};
        int outlineCount = 0;
    };

    // Starts a frame on `renderer`: forgets every picture when the renderer is another one, and
    // renews the painting allowance that spreads the cost of many new pictures over frames.
    void beginFrame(Renderer& renderer);
    // Null when nothing is kept for the key (or the atlas has started afresh since).
    const Entry* find(const Key& key);
    // Whether a w x h picture may be painted now; false when the frame's allowance is spent, the
    // atlas has no room to spare, or there is no renderer with an atlas.
    bool mayPaint(int w, int h);
    // Hands the painted picture to the renderer and keeps it under the key; the entry is
    // invalid (draw the shapes) when the atlas turned it down.
    const Entry& add(const Key& key, std::shared_ptr<const void> keep, const PictureCanvas& canvas, Vec2 lo, Vec2 hi);
    // Keeps under the key that there is no picture for it (too big, say): find() gives an
    // invalid entry, so the caller does not try again.
    void refuse(const Key& key, std::shared_ptr<const void> keep);

    size_t size() const { return kept_.size(); }
    // About 2.5 ms of painting: a crowd that comes into view at once is painted over a few more
    // frames (drawn from its shapes meanwhile, which shows the same) instead of a few frames
    // that miss their deadline.
    static constexpr long kPaintPerFrame = 64L * 1024;  // pixels

private:
    void check();
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Kept {
        Entry entry;
        std::shared_ptr<const void> keep;
    };
    Renderer* renderer_ = nullptr;
    int generation_ = 0;
    bool full_ = false;
    long allowance_ = 0;
    std::unordered_map<Key, Kept, KeyHash> kept_;
};

}  // namespace xh
