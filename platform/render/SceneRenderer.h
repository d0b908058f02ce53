// Draws the world as a camera sees it: every active Graphic, ordered by sorting layer, then
// by y, then by the order the graphics were added (so equal ties draw the same way in every
// run), at its pose interpolated between the last two fixed steps.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/System.h"
#include "platform/render/Graphic.h"
#include "platform/render/Picture.h"

namespace xh {

class Camera;
class Renderer;

// Keeps the live graphics of one World and their poses at the last fixed step.
class SceneRenderer : public System {
public:
    static SceneRenderer& of(World& world);

    void add(Graphic* g) {
        g->rendererSlot_ = graphics_.size();
        g->rendererSerial_ = nextSerial_++;
        graphics_.push_back(g);
    }
    void remove(Graphic* g);
    size_t graphicCount() const { return graphics_.size(); }

    void beginFixedStep(World& world) override;
    // Keep each graphic's pose of the last step for drawing between steps (off when nothing draws).
    bool interpolate = true;

    // Moves the whole drawn picture by this much, in world units: a shake of the view that
    // leaves the camera, and all the world reads from it, where it is.
    Vec2 viewShift;

    // Draws into the pixel rectangle (x, y, w, h) of the output; the camera takes its size.
    void draw(World& world, Camera& camera, Renderer& renderer, int x, int y, int w, int h);
    // Graphics drawn in the last draw, and those left out for lying wholly outside the view
    // (tests, frame statistics).
    int lastDrawn() const { return lastDrawn_; }
    int lastCulled() const { return lastCulled_; }
    // Pictures kept for graphics drawn as one (rigs in a pose).
    size_t pictureCount() const { return pictures_.size(); }

private:
    std::vector<Graphic*> graphics_;
    uint64_t nextSerial_ = 0;
    struct Item {
        Graphic* g;
        int layer;
        float y;
        uint64_t serial;
    };
    std::vector<Item> items_;
    DrawList list_;
    PictureCache pictures_;
    std::vector<Vertex> pixels_;
    int lastDrawn_ = 0;
    int lastCulled_ = 0;
};

}  // namespace xh
