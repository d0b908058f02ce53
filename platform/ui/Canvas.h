// The root of an interface tree: a 1280x720 reference canvas fitted, uniformly scaled and
// centred, into the window (black bars fill the rest), and the maps window <-> canvas.
#pragma once
#include "platform/core/Component.h"
#include "platform/ui/UiGeometry.h"

namespace xh {

class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;

    int sortOrder = 0;      // a canvas with a higher order draws over and takes the pointer first
    bool letterbox = true;  // paint the bars outside the viewport black

    void awake() override;
    void onDestroy() override;

    // Window size in pixels; the UiSystem passes the renderer's size on every draw.
    void setOutputSize(int width, int height);
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }

    // Window pixels per canvas unit.
    float scale() const { return scale_; }
    // Where the canvas lands in the window, in window pixels ((x, y) = top-left).
    Rect viewport() const;

    Vec2 windowToCanvas(Vec2 windowPx) const;
    Vec2 canvasToWindow(Vec2 canvasPt) const;
    // Canvas units to window pixels (y flips).
    Affine canvasToWindowMatrix() const;

    // The canvas itself in canvas units: x -640..640, y -360..360.
    static constexpr Rect referenceRect() {
        return {-kReferenceWidth / 2, -kReferenceHeight / 2, kReferenceWidth, kReferenceHeight};
    }
    // The canvas point an anchor preset refers to (Stretch: the centre), e.g. TopLeft = (-640, 360).
    static Vec2 anchorPoint(Anchor a);

private:
    int outW_ = 1280, outH_ = 720;
    float scale_ = 1;
    Vec2 offset_{};  // top-left of the viewport in window pixels
};

}  // namespace xh
