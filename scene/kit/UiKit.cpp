/*
 * Creates interface objects in layers: every builder starts from node(), which makes the object
 * and its UiRect, then adds the components that give the widget its look and returns a handle for
 * further styling. button() also connects a handler name and index, and its text is a child named
 * "caption", by which other builders find and move it.
 */
#include "scene/kit/UiKit.h"

#include "scene/Handlers.h"

namespace xh::ui {

GameObject* node(World& w, GameObject* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size) {
    GameObject* go = w.createObject(name, parent);
    go->addComponent<UiRect>()->set(a, pos, size);
    return go;
}

GameObject* screen(World& w, GameObject* parent, const std::string& name, Color background) {
    GameObject* go = node(w, parent, name, Anchor::Stretch, {0, 0}, {0, 0});
    Image* bg = go->addComponent<Image>();
    bg->color = background;
    bg->raycastTarget = true;
    return go;
}

Image* panel(World& w, GameObject* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, Color c,
             ImageShape shape) {
    GameObject* go = node(w, parent, name, a, pos, size);
    Image* img = go->addComponent<Image>();
    img->color = c;
    img->shape = shape;
    return img;
}

Text* label(World& w, GameObject* parent, const std::string& name, const std::string& text, int fontSize, Color c,
            Anchor a, Vec2 pos, Vec2 size, TextAlign align) {
    GameObject* go = node(w, parent, name, a, pos, size);
    Text* t = go->addComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = c;
    t->align = align;
    return t;
}

Button* button(World& w, GameObject* parent, const std::string& name, const std::string& caption,
               const Handlers& handlers, const std::string& handler, int index, Anchor a, Vec2 pos, Vec2 size,
               Color c) {
    GameObject* go = node(w, parent, name, a, pos, size);
    Image* bg = go->addComponent<Image>();
    bg->shape = ImageShape::RoundedRect;
    bg->color = c;
    // Corners and caption scale with the height: a button 64 high gets a radius of 19.2 and, after
    // truncation, a font size of 28.
    bg->cornerRadius = size.y * 0.3f;
    Button* b = go->addComponent<Button>();
    b->bind(handler, index, handlers.bind(handler, index));
    Text* t =
        label(w, go, "caption", caption, static_cast<int>(size.y * 0.45f), kPaper, Anchor::Stretch, {0, 0}, {0, 0});
    t->shadow = true;
    return b;
}

void CentredRow::update() {
    int shown = 0;
    for (const Ref<GameObject>& go : items) shown += go && go->activeSelf();
    // Starts half the row's length left of centre: with a pitch of 260, three shown items land at
    // -260, 0 and 260, two at -130 and 130. With none shown the value goes unused. Hidden or
    // destroyed items take no slot, and each item keeps its own y.
    float x = -0.5f * pitch * static_cast<float>(shown - 1);
    for (const Ref<GameObject>& go : items) {
        if (!go || !go->activeSelf()) continue;
        if (auto* r = go->getComponent<UiRect>()) r->setPosition({x, r->position().y});
        x += pitch;
    }
}

}  // namespace xh::ui
