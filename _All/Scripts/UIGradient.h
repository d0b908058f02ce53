// Decoration: a vertical two-colour gradient on the text or image of the same object.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"

namespace xh {

class UIGradient : public Component {
public:
    Color top = Color::rgba(255, 255, 255);
    Color bottom = Color::rgba(160, 160, 160);

    UIGradient() = default;
    UIGradient(Color t, Color b) : top(t), bottom(b) {}
    void awake() override { apply(); }
    // Pushes the colours into the widget (call again after changing them).
    void apply();
};

}  // namespace xh
