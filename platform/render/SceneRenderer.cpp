/*
 * Keeps a list of a World's graphics and turns them into one ordered stream of triangles and text
 * for a Renderer. Graphics enter the list in awake() and leave it in onDestroy(). beginFixedStep()
 * stores their poses, and draw() later blends from those to the current ones. Within draw(),
 * active graphics are sorted, each fills the shared list_, and its vertices are moved to window
 * pixels and gathered in pixels_ until text or the end of the pass flushes them.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace xh {

void Graphic::awake() {
    SceneRenderer::of(world()).add(this);
}
void Graphic::onDestroy() {
    SceneRenderer::of(world()).remove(this);
}

// The system is made on first request, so the first graphic to awake in a World brings it into
// being.
SceneRenderer& SceneRenderer::of(World& world) {
    if (auto* s = world.system<SceneRenderer>()) return *s;
    return *world.addSystem(std::make_unique<SceneRenderer>());
}

// Constant-time removal: the last graphic moves into the freed slot, so graphics_ doesn't keep its
// order. A graphic not in the list fails the slot check and is left alone.
void SceneRenderer::remove(Graphic* g) {
    size_t slot = g->rendererSlot_;
    if (slot >= graphics_.size() || graphics_[slot] != g) return;
    graphics_[slot] = graphics_.back();
    graphics_[slot]->rendererSlot_ = slot;
    graphics_.pop_back();
    // Must come last: when g is itself the final entry, the lines above write its slot again.
    g->rendererSlot_ = static_cast<size_t>(-1);
}

void SceneRenderer::beginFixedStep(World&) {
    if (!interpolate) return;
    for (Graphic* g : graphics_)
        if (g->interpolate) g->transform().snapshotPose();
}

namespace {
// The object's matrix with its position moved back between the previous and current step.
Affine interpolated(const Graphic& g, float alpha) {
    const Transform& t = g.transform();
    Affine m = t.localToWorld();
    if (!g.interpolate || !t.hasPreviousPose()) return m;
    Vec3 now = t.position(), before = t.previousPosition();
    // A jump (placement, revival) is not smoothed.
    if ((now - before).length() > 3.0f) return m;
    // Only the position is blended; rotation and scale are already those of the current step.
    m.tx = lerp(before.x, now.x, alpha);
    m.ty = lerp(before.y, now.y, alpha);
    return m;
}
}  // namespace

void SceneRenderer::draw(World& world, Camera& camera, Renderer& renderer, int x, int y, int w, int h) {
    camera.setViewport(w, h);
    float alpha = std::clamp(world.time().interpolation(), 0.0f, 1.0f);

    items_.clear();
    for (Graphic* g : graphics_) {
        if (!g->isActiveAndEnabled()) continue;
        items_.push_back({g, g->sortingLayer, g->transform().position().y + g->sortOffsetY, g->rendererSerial_});
    }
    // Higher y goes first, so graphics lower in the view cover those behind them. The serial
    // settles ties, as std::sort is not stable and removals shuffle graphics_.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.y != b.y) return a.y > b.y;
        return a.serial < b.serial;
    });

    Affine toScreen = camera.worldToScreenMatrix();
    toScreen.tx += static_cast<float>(x);
    toScreen.ty += static_cast<float>(y);
    // Pixels per world unit: a 720 pixel high view with orthographicSize 5 gives 720 / 10 = 72.
    float ppu = static_cast<float>(h) / (2 * camera.orthographicSize);
    toScreen.tx += viewShift.x * ppu;
    // Subtracted because window y runs down while world y runs up.
    toScreen.ty -= viewShift.y * ppu;
    renderer.setClip(x, y, w, h);
    lastDrawn_ = 0;
    lastCulled_ = 0;
    // Batch triangles until a graphic emits text, so text stays in draw order.
    pixels_.clear();
    auto flush = [&] {
        if (!pixels_.empty()) renderer.drawTriangles(pixels_.data(), static_cast<int>(pixels_.size()), nullptr, 0);
        pixels_.clear();
    };
    const float left = static_cast<float>(x), top = static_cast<float>(y);
    const float right = left + static_cast<float>(w), bottom = top + static_cast<float>(h);
    list_.setPixelsPerUnit(ppu);
    list_.setSprites(&renderer);
    pictures_.beginFrame(renderer);
    list_.setPictures(&pictures_);
    for (const Item& it : items_) {
        list_.clear();
        list_.setAlpha(1);
        list_.setTransform(interpolated(*it.g, alpha));
        it.g->draw(list_);
        // What lies wholly outside the view is not handed on.
        const size_t first = pixels_.size();
        constexpr float kFar = std::numeric_limits<float>::max();
        float x0 = kFar, y0 = kFar, x1 = -kFar, y1 = -kFar;
        for (const Vertex& v : list_.vertices()) {
            Vec3 p = toScreen.apply(Vec3{v.x, v.y, 0});
            pixels_.push_back({p.x, p.y, v.color, v.u, v.v});
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        // Without vertices the bounds stay inverted, so this is true and the resize changes
        // nothing.
        bool shapesOut = x1 < left || x0 > right || y1 < top || y0 > bottom;
        if (shapesOut) pixels_.resize(first);
        bool anyText = false;
        if (!list_.texts().empty()) {
            for (const auto& t : list_.texts()) {
                Vec3 p = toScreen.apply(Vec3{t.at.x, t.at.y, 0});
                int px = std::max(6, static_cast<int>(std::lround(t.size * ppu)));
                // A line is at most a few of its heights wide either side of its centre.
                float reach = static_cast<float>(px) * (1.0f + 0.5f * static_cast<float>(t.text.size()));
                if (p.x + reach < left || p.x - reach > right || p.y + static_cast<float>(px) < top ||
                    p.y - static_cast<float>(px) > bottom)
                    continue;
                // Puts earlier graphics and this one's own shapes beneath its text; further lines
                // find pixels_ already empty.
                if (!anyText) flush();
                anyText = true;
                renderer.drawText(t.text, p.x, p.y - static_cast<float>(px) * 0.5f, px, t.color, TextAlign::Center);
            }
        }
        if (shapesOut && !anyText && (!list_.vertices().empty() || !list_.texts().empty()))
            ++lastCulled_;
        else
            ++lastDrawn_;
    }
    flush();
    renderer.setClip(0, 0, -1, -1);
}

}  // namespace xh
