// Small builders for interface objects, so screen layouts read as a list of widgets.
#pragma once
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace xh {

class Handlers;

namespace ui {

// The palette of the academy: ink, paper, cinnabar and gold.
constexpr Color kInk = Color::hex(0x1B1A24FF);
constexpr Color kPaper = Color::hex(0xF3E7C9FF);
constexpr Color kPaperDark = Color::hex(0xD9C49AFF);
constexpr Color kCinnabar = Color::hex(0xB8322AFF);
constexpr Color kGold = Color::hex(0xE8B84AFF);
constexpr Color kJade = Color::hex(0x3C8D72FF);
constexpr Color kShade = Color::hex(0x000000A0);

GameObject* node(World& w, GameObject* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size);
// A full-screen layer that blocks the pointer for everything below it.
GameObject* screen(World& w, GameObject* parent, const std::string& name, Color background);
Image* panel(World& w, GameObject* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, Color c,
             ImageShape shape = ImageShape::RoundedRect);
Text* label(World& w, GameObject* parent, const std::string& name, const std::string& text, int fontSize, Color c,
            Anchor a, Vec2 pos, Vec2 size, TextAlign align = TextAlign::Center);
// A rounded button with a caption, bound to a named handler and index.
Button* button(World& w, GameObject* parent, const std::string& name, const std::string& caption,
               const Handlers& handlers, const std::string& handler, int index, Anchor a, Vec2 pos,
               Vec2 size = {200, 64}, Color c = kCinnabar);

// Keeps the shown ones of a few sibling controls in a row centred on their parent, `pitch`
// apart in their order: when one hides (a video control after its use), the rest close up.
class CentredRow : public Component {
public:
    std::vector<Ref<GameObject>> items;
    float pitch = 260;
    void update() override;
};

}  // namespace ui
}  // namespace xh
