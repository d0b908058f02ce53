/*
 * Paints shapes on the CPU and remembers, under a key, where each finished picture lies in the
 * renderer's atlas. The canvas blends in premultiplied floats; add() converts them to bytes, hands
 * them to the renderer and trims the drawn area with pictureOutline. Everything kept belongs to
 * one renderer and one atlas generation, so lookups and stores first compare generations and drop
 * the lot after a change. A frame begins with beginFrame(); for a key that find() does not know,
 * the caller asks mayPaint(), paints a canvas and calls add(), or calls refuse().
 */
#include "platform/render/Picture.h"

#include <algorithm>
#include <cmath>

namespace xh {

// Negative sizes become 0 and give an empty buffer; otherwise every pixel starts clear.
PictureCanvas::PictureCanvas(int w, int h)
    : w_(std::max(0, w)), h_(std::max(0, h)), premul_(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4, 0.0f) {}

// There is no bounds check: callers clip x and y to the canvas first. White at half coverage over
// a clear pixel stores 0.5, and a second coat gives 0.5 + 0.5 * 0.5 = 0.75.
void PictureCanvas::blend(int x, int y, Color col, float coverage) {
    float* p = &premul_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
    const float a = static_cast<float>(col.a) / 255.0f * coverage;
    const float keep = 1.0f - a;
    p[0] = static_cast<float>(col.r) / 255.0f * a + p[0] * keep;
    p[1] = static_cast<float>(col.g) / 255.0f * a + p[1] * keep;
    p[2] = static_cast<float>(col.b) / 255.0f * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

void PictureCanvas::triangle(Vec2 a, Vec2 b, Vec2 c, Color col) {
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0 || col.a == 0) return;
    // Either winding is accepted; swapping two corners makes the area positive, which the inside
    // test and the edge ownership below rely on.
    if (area < 0) std::swap(b, c);
    // Edge functions are >= 0 inside. A centre exactly on an edge belongs to the triangle only
    // for top and left edges, so two triangles sharing that edge do not both cover it.
    struct Edge {
        float x0, y0, dx, dy;
        bool owns;
        float at(float x, float y) const { return dx * (y - y0) - dy * (x - x0); }
    };
    auto edge = [](Vec2 p, Vec2 q) {
        float dx = q.x - p.x, dy = q.y - p.y;
        // With y down and positive area, left edges run upwards (dy < 0) and a top edge runs to
        // the right.
        return Edge{p.x, p.y, dx, dy, dy < 0 || (dy == 0 && dx > 0)};
    };
    const Edge e[3] = {edge(a, b), edge(b, c), edge(c, a)};
    // The bounding box is clipped to the canvas; for a triangle wholly outside, the range is empty
    // and the loops do nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            bool in = true;
            for (const Edge& k : e) {
                float v = k.at(px, py);
                if (v < 0 || (v == 0 && !k.owns)) {
                    in = false;
                    break;
                }
            }
            if (in) blend(x, y, col, 1.0f);
        }
}

void PictureCanvas::disc(const Affine& m, Color col) {
    if (col.a == 0) return;
    const float det = m.a * m.d - m.b * m.c;
    // A transform flattened to a line or point has no inverse and covers no area.
    if (det == 0) return;
    const Affine inv = m.inverse();
    // The soft edge is one pixel wide along the longer axis, as a round picture scaled to it.
    const float radiusPx = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    // Half the ellipse's extent along each axis, plus a pixel for the soft edge: a = 3 and c = 4
    // reach 5 + 1 to each side.
    const float reachX = std::hypot(m.a, m.c) + 1, reachY = std::hypot(m.b, m.d) + 1;
    const int x0 = std::max(0, static_cast<int>(std::floor(m.tx - reachX)));
    const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(m.tx + reachX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(m.ty - reachY)));
    const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(m.ty + reachY)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // The pixel's centre is taken back to the unit disc, where its distance from the
            // origin tells inside from outside.
            Vec2 q = inv.applyVector({static_cast<float>(x) + 0.5f - m.tx, static_cast<float>(y) + 0.5f - m.ty});
            float d = std::sqrt(q.x * q.x + q.y * q.y);
            // Coverage is one half on the rim itself. With radiusPx 10, a distance of 0.95 gives
            // full cover and 1.05 gives none.
            float cover = std::clamp((1.0f - d) * radiusPx + 0.5f, 0.0f, 1.0f);
            // Coverage goes to the atlas in whole steps of 1/255, as the round pictures do.
            cover = std::round(cover * 255.0f) / 255.0f;
            if (cover > 0) blend(x, y, col, cover);
        }
}

std::vector<uint32_t> PictureCanvas::pixels() const {
    std::vector<uint32_t> out(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0u);
    for (size_t i = 0; i < out.size(); ++i) {
        const float* p = &premul_[i * 4];
        // Clear pixels stay 0, which also avoids dividing by a zero alpha below.
        if (p[3] <= 0) continue;
        auto ch = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        // Dividing by alpha undoes the premultiplying: red at alpha 128 is held as about 0.5, 0,
        // 0, 0.5 and comes out as 0x80FF0000.
        out[i] = ch(p[3]) << 24 | ch(p[0] / p[3]) << 16 | ch(p[1] / p[3]) << 8 | ch(p[2] / p[3]);
    }
    return out;
}

// An octagon: the drawn pixels' rows, columns and two diagonals, each grown by a pixel.
std::vector<Vec2> pictureOutline(const std::vector<uint32_t>& px, int w, int h) {
    if (w <= 0 || h <= 0 || px.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return {};
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;  // the drawn pixels' corners
    float s0 = 1e9f, s1 = -1e9f, d0 = 1e9f, d1 = -1e9f;  // x + y and x - y over the same
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if ((px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] >> 24) == 0) continue;
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            x0 = std::min(x0, fx);
            x1 = std::max(x1, fx + 1);
            y0 = std::min(y0, fy);
            y1 = std::max(y1, fy + 1);
            // Sums and differences are taken at the pixel's outer corners: pixel (3, 5) spans 8 to
            // 10 in x + y and -3 to -1 in x - y.
            s0 = std::min(s0, fx + fy);
            s1 = std::max(s1, fx + fy + 2);
            d0 = std::min(d0, fx - fy - 1);
            d1 = std::max(d1, fx - fy + 1);
        }
    // No pixel showed, so the limits still hold their starting values.
    if (x1 < x0) return {};
    const float margin = 1;
    std::vector<Vec2> poly = {{std::max(0.f, x0 - margin), std::max(0.f, y0 - margin)},
                              {std::min(float(w), x1 + margin), std::max(0.f, y0 - margin)},
                              {std::min(float(w), x1 + margin), std::min(float(h), y1 + margin)},
                              {std::max(0.f, x0 - margin), std::min(float(h), y1 + margin)}};
    // Keeps the part of the polygon where a*x + b*y <= c.
    auto cut = [&poly](float a, float b, float c) {
        std::vector<Vec2> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
            const float fp = a * p.x + b * p.y - c, fq = a * q.x + b * q.y - c;
            if (fp <= 0) out.push_back(p);
            // A new corner is added only where the edge truly crosses the line, so a corner lying
            // on it is not doubled. With fp = -1 and fq = 3 it falls a quarter of the way along.
            if ((fp < 0 && fq > 0) || (fp > 0 && fq < 0)) out.push_back(p + (q - p) * (fp / (fp - fq)));
        }
        poly = std::move(out);
    };
    // Moving a diagonal by one pixel changes x + y by the square root of 2, about 1.41, so 1.5
    // leaves slightly more than a pixel.
    const float diagonal = margin * 1.5f;  // a pixel's distance along the diagonals, and some
    // Lower limits are passed negated, since cut() keeps only the side below its limit. Each cut
    // adds at most one corner to a convex shape, so four cuts on a rectangle end with 8 at most,
    // the size of Entry::outline.
    cut(-1, -1, -(s0 - diagonal));
    cut(1, 1, s1 + diagonal);
    cut(-1, 1, -(d0 - diagonal));
    cut(1, -1, d1 + diagonal);
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        twice += double(p.x) * q.y - double(q.x) * p.y;
    }
    // Each triangle more costs about what a few hundred pixels do.
    const double saved = double(w) * h - 0.5 * std::fabs(twice);
    // The cut must save 8% of the box and 64 pixels for each corner beyond four. In a 20 x 20 box
    // an octagon has to save 256 pixels, not just 32.
    if (poly.size() < 3 || saved < 0.08 * w * h || saved < 64.0 * (double(poly.size()) - 4)) return {};
    return poly;
}

size_t PictureCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.owner);
    for (size_t v : {std::hash<const void*>()(k.part), static_cast<size_t>(k.a), static_cast<size_t>(k.b),
                     static_cast<size_t>(k.c)})
        h = h * 1000003u ^ v;
    return h;
}

void PictureCache::beginFrame(Renderer& renderer) {
    // Atlas positions mean nothing to another renderer. Taking its generation here keeps check()
    // from seeing a change straight afterwards.
    if (renderer_ != &renderer) {
        renderer_ = &renderer;
        kept_.clear();
        full_ = false;
        generation_ = renderer.atlasGeneration();
    }
    // The allowance is reset, not added to, so an idle frame saves nothing up for the next.
    allowance_ = kPaintPerFrame;
    check();
}

void PictureCache::check() {
    if (!renderer_ || renderer_->atlasGeneration() == generation_) return;
    // The atlas started afresh: what was kept points at pictures that are gone.
    generation_ = renderer_->atlasGeneration();
    kept_.clear();
    full_ = false;
}

// The pointer survives later insertions but not a clearing of the cache, so it should not be held
// across calls that run check(). Null means unknown; an entry with an invalid uv means the key was
// tried and has no picture.
const PictureCache::Entry* PictureCache::find(const Key& key) {
    check();
    auto it = kept_.find(key);
    return it == kept_.end() ? nullptr : &it->second.entry;
}

bool PictureCache::mayPaint(int w, int h) {
    check();
    // The whole picture must fit in what is left: 256 x 256 uses up a fresh frame's allowance
    // exactly, and anything larger is always turned down. Nothing is deducted until add().
    return renderer_ && !full_ && static_cast<long>(w) * h <= allowance_;
}

const PictureCache::Entry& PictureCache::add(const Key& key, std::shared_ptr<const void> keep,
                                             const PictureCanvas& canvas, Vec2 lo, Vec2 hi) {
    check();
    Entry e{{}, lo, hi};
    // Charged even if the atlas then refuses the picture, because the painting is already done. It
    // may go below zero, which blocks mayPaint() until the next frame.
    allowance_ -= static_cast<long>(canvas.width()) * canvas.height();
    if (renderer_ && !full_) {
        std::vector<uint32_t> px = canvas.pixels();
        e.uv = renderer_->addPicture(canvas.width(), canvas.height(), px.data());
        if (e.uv.valid()) {
            const std::vector<Vec2> o = pictureOutline(px, canvas.width(), canvas.height());
            const float sx = (hi.x - lo.x) / static_cast<float>(canvas.width());
            const float sy = (hi.y - lo.y) / static_cast<float>(canvas.height());
            // Outline points go from canvas pixels, y down from the top-left, to the caller's
            // units with y up, hence the subtraction from hi.y.
            for (Vec2 p : o) e.outline[static_cast<size_t>(e.outlineCount++)] = {lo.x + p.x * sx, hi.y - p.y * sy};
        }
        // Adding may have started the atlas afresh; then nothing from before is valid.
        check();
        // full_ is set after check(), which would otherwise reset it when the generation had
        // changed.
        if (!e.uv.valid()) {
            full_ = true;  // no more until the atlas starts afresh
            return kept_.insert_or_assign(key, Kept{e, {}}).first->second.entry;
        }
    }
    // Holding `keep` stops the key's pointers from being reused by a new object that would then
    // match this picture.
    return kept_.insert_or_assign(key, Kept{e, std::move(keep)}).first->second.entry;
}

// Costs no allowance, and lasts only until the cache is cleared; after that find() returns null
// and the caller decides again.
void PictureCache::refuse(const Key& key, std::shared_ptr<const void> keep) {
    check();
    kept_.insert_or_assign(key, Kept{{}, std::move(keep)});
}

}  // namespace xh
