// Something drawn in the world: a component that emits shapes in its object's local space.
// The scene renderer draws every active Graphic ordered by sorting layer, then by y
// (higher y first, so what stands lower on screen is drawn in front).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

namespace xh {

class PictureCache;

// World-space triangles and text collected for one frame.
class DrawList {
public:
    // The object's pose for this frame (interpolated between fixed steps); shapes are given
    // in the object's local space and mapped through it.
    void setTransform(const Affine& m) { m_ = m; }
    const Affine& transform() const { return m_; }
    // Multiplies every colour's alpha (fading, hit flashes).
    void setAlpha(float a) { alpha_ = a; }
    // Window pixels per world unit; round shapes use no more segments than their size on
    // screen needs. 0 keeps the segment counts asked for.
    void setPixelsPerUnit(float ppu) { ppu_ = ppu; }
    // Where round shapes come from: with a renderer that has an atlas (and a pixel scale), a
    // circle or ring is one textured quad instead of a fan of triangles.
    void setSprites(Renderer* sprites) { sprites_ = sprites; }
    // Where pictures painted once (a rig's pose) are kept; null draws every shape every frame.
    void setPictures(PictureCache* pictures) { pictures_ = pictures; }
    PictureCache* pictures() const { return pictures_; }
    float pixelsPerUnit() const { return ppu_; }
    float alpha() const { return alpha_; }

    void triangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc);
    void triangle(Vec2 a, Vec2 b, Vec2 c, Color col) { triangle(a, b, c, col, col, col); }
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col);
    void rect(Vec2 center, Vec2 size, Color col);
    // Vertical gradient: top colour above, bottom colour below.
    void rectGradient(Vec2 center, Vec2 size, Color top, Color bottom);
    void circle(Vec2 center, float radius, Color col, int segments = 20);
    void ring(Vec2 center, float radius, float width, Color col, int segments = 24);
    void polygon(const std::vector<Vec2>& points, Color col);  // convex or star-shaped around its centroid
    void line(Vec2 a, Vec2 b, float width, Color col);
    // A picture from the atlas covering the local box lo..hi (its top row at hi.y), tinted.
    void picture(Vec2 lo, Vec2 hi, const UvRect& uv, Color col);
    // The same, drawn only inside a convex `outline` (local points within the box, in order
    // round it) that holds all the picture shows; fewer than 3 points: the whole box.
    void picture(Vec2 lo, Vec2 hi, const UvRect& uv, Color col, const Vec2* outline, int outlineCount);
    // Text centred on a local point; size in world units.
    void text(const std::string& utf8, Vec2 at, float worldSize, Color col);

    struct WorldText {
        std::string text;
        Vec2 at;
        float size;
        Color color;
    };
    std::vector<Vertex>& vertices() { return verts_; }
    std::vector<WorldText>& texts() { return texts_; }
    void clear() {
        verts_.clear();
        texts_.clear();
    }

private:
    Color fade(Color c) const;
    int segmentsFor(float radius, int asked) const;
    bool roundQuad(Vec2 center, float radius, float innerRatio, Color col);
    Affine m_;
    float ppu_ = 0;
    Renderer* sprites_ = nullptr;
    PictureCache* pictures_ = nullptr;
    float alpha_ = 1;
    std::vector<Vertex> verts_;  // triangle list, world units
    std::vector<WorldText> texts_;
};

class Graphic : public Component {
public:
    int sortingLayer = 0;   // maps below actors below effects; see the scene for the values used
    float sortOffsetY = 0;  // shifts the y used for ordering (e.g. feet below the pivot)
    bool interpolate = true;

    void awake() override;
    void onDestroy() override;
    virtual void draw(DrawList& out) = 0;

private:
    friend class SceneRenderer;
    size_t rendererSlot_ = static_cast<size_t>(-1);
    uint64_t rendererSerial_ = 0;  // order of joining the renderer: breaks ties of layer and y
};

}  // namespace xh
