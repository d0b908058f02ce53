/*
 * Packs small images into one square buffer of 32-bit pixels, in rows called shelves, and tracks
 * which part has changed. A caller reserves a cell with allocate, fills it with put and turns it
 * into texture coordinates with uv; round does all of this itself for discs and rings and
 * remembers the result. Writes widen a single dirty rectangle, which dirty reports until markClean
 * empties it. Cells and coordinates handed out before a clear no longer hold, and the changed
 * generation number tells of it.
 */
#include "platform/render/Atlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace xh {

namespace {
constexpr int kSolid = 4;  // the solid block in the top-left corner
// Must stay ascending, since round searches it with lower_bound.
constexpr int kRoundSizes[] = {8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256};
constexpr int kRatioSteps = 128;  // fine enough that a 2-pixel ring at 256 keeps its width

size_t at(int x, int y, int size) {
    return static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
}
}  // namespace

Atlas::Atlas(int size)
    : size_(size), pixels_(new uint32_t[static_cast<size_t>(size) * static_cast<size_t>(size)]) {  // NOLINT
    clear();
}

void Atlas::clear() {
    for (int y = 0; y < kSolid; ++y)
        for (int x = 0; x < kSolid; ++x) pixels_[at(x, y, size_)] = 0xFFFFFFFFu;
    // What was there before stays in the texture unreferenced; only the solid block must be sent.
    dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = kSolid, dirtyY1_ = kSolid;
    shelves_.clear();
    shelves_.push_back({0, kSolid + 1, kSolid + 1});  // the solid block starts the first shelf
    top_ = kSolid + 1;
    rounds_.clear();
    // Shared by all atlases, so two of them do not end up with the same generation.
    static std::atomic<int> generations{0};
    generation_ = ++generations;
}

std::optional<Atlas::Cell> Atlas::allocate(int w, int h) {
    if (w <= 0 || h <= 0) return std::nullopt;
    const int cw = w + 2, ch = h + 2;  // a clear pixel all round keeps filtering inside the cell
    if (cw > size_ || ch > size_) return std::nullopt;
    Shelf* best = nullptr;
    // Takes the lowest shelf that fits, but not one far too tall: a 16-pixel image needs 18 rows
    // and accepts shelves of 18 to 26, leaving taller ones for taller images.
    for (Shelf& s : shelves_)
        if (s.height >= ch && s.used + cw <= size_ && s.height <= ch + ch / 3 + 2 && (!best || s.height < best->height))
            best = &s;
    if (!best) {
        if (top_ + ch > size_) return std::nullopt;
        shelves_.push_back({top_, ch, 0});
        top_ += ch;
        best = &shelves_.back();
    }
    Cell c{best->used + 1, best->y + 1, w, h};
    best->used += cw;
    // Old pixels survive a clear, so the cell and its border are wiped here.
    for (int y = c.y - 1; y < c.y + h + 1; ++y) std::fill_n(&pixels_[at(c.x - 1, y, size_)], cw, 0u);
    touch(c.x - 1, c.y - 1, c.x + w + 1, c.y + h + 1);
    return c;
}

// The pitch counts pixels, not bytes.
void Atlas::put(const Cell& cell, const uint32_t* src, int pitch) {
    for (int y = 0; y < cell.h; ++y)
        std::copy(src + static_cast<ptrdiff_t>(y) * pitch, src + static_cast<ptrdiff_t>(y) * pitch + cell.w,
                  &pixels_[at(cell.x, cell.y + y, size_)]);
    touch(cell.x, cell.y, cell.x + cell.w, cell.y + cell.h);
}

UvRect Atlas::uv(const Cell& c) const {
    const float s = static_cast<float>(size_);
    return {static_cast<float>(c.x) / s, static_cast<float>(c.y) / s, static_cast<float>(c.x + c.w) / s,
            static_cast<float>(c.y + c.h) / s};
}

// Sizes round up to a class: 50 pixels at ratio 0.9 gives side 64 and step 115. Above 256, or with
// the atlas full, the result is an empty rectangle, which is not remembered.
UvRect Atlas::round(int pixels, float innerRatio) {
    const int* cls = std::lower_bound(std::begin(kRoundSizes), std::end(kRoundSizes), pixels);
    if (cls == std::end(kRoundSizes)) return {};
    const int side = *cls;
    const int steps = std::clamp(static_cast<int>(std::lround(innerRatio * kRatioSteps)), 0, kRatioSteps - 1);
    // The step stays below 128, so it fits the low eight bits without touching the side.
    const uint32_t key = static_cast<uint32_t>(side) << 8 | static_cast<uint32_t>(steps);
    if (auto it = rounds_.find(key); it != rounds_.end()) return it->second;

    auto cell = allocate(side, side);
    if (!cell) return {};
    // Coverage of each pixel by the shape, from its distance to the centre: one pixel of soft
    // edge, as the shape's outline would cover it.
    const float outer = static_cast<float>(side) * 0.5f;
    const float inner = outer * static_cast<float>(steps) / kRatioSteps;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float dx = static_cast<float>(x) + 0.5f - outer, dy = static_cast<float>(y) + 0.5f - outer;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(outer - d + 0.5f, 0.0f, 1.0f);
            if (steps > 0) a -= std::clamp(inner - d + 0.5f, 0.0f, 1.0f);
            auto alpha = static_cast<uint32_t>(std::lround(std::max(0.0f, a) * 255.0f));
            // No touch is needed, as allocate already marked the whole cell.
            pixels_[at(cell->x + x, cell->y + y, size_)] = alpha << 24 | 0xFFFFFFu;
        }
    UvRect r = uv(*cell);
    rounds_.emplace(key, r);
    return r;
}

void Atlas::touch(int x0, int y0, int x1, int y1) {
    dirtyX0_ = std::min(dirtyX0_, x0);
    dirtyY0_ = std::min(dirtyY0_, y0);
    dirtyX1_ = std::max(dirtyX1_, x1);
    dirtyY1_ = std::max(dirtyY1_, y1);
}

Atlas::Area Atlas::dirty() const {
    if (dirtyX1_ <= dirtyX0_ || dirtyY1_ <= dirtyY0_) return {};
    return {dirtyX0_, dirtyY0_, dirtyX1_ - dirtyX0_, dirtyY1_ - dirtyY0_};
}

void Atlas::markClean() {
    // Inverted bounds mean empty, and the next touch replaces them exactly.
    dirtyX0_ = size_, dirtyY0_ = size_, dirtyX1_ = 0, dirtyY1_ = 0;
}

}  // namespace xh
