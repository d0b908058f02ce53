// Drawing and pointer routing over the canvas trees. Every walk lays the tree out from the
// canvas down, skipping inactive and dying objects, in the order things are drawn.
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Widget.h"

namespace xh {

namespace {

// Walks each canvas's object tree to draw it, to find what lies under a pointer and to list the
// usable buttons. Canvases are sorted back to front, and raycast() reads that order backwards. A
// press is remembered per pointer id from pointerDown() to pointerUp(), which clicks only if the
// same button is still under the pointer. Keyboard focus is worked out afresh from the same walks,
// so it follows screens as they open and close. draw() gives every canvas the window size before
// using its mapping, on which hit tests also depend.
bool live(const GameObject& go) {
    return go.activeSelf() && !go.isDestroying();
}

template <class T, class F>
void forEach(const GameObject& go, F&& f) {
    for (auto& c : go.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) f(*t);
}

template <class F>
void forEachLiveChild(const GameObject& go, F&& f) {
    const auto& children = go.transform().children();
    // By index: a drawing callback may add objects.
    for (size_t i = 0; i < children.size(); ++i)
        if (GameObject& ch = children[i]->gameObject(); live(ch)) f(ch);
}

constexpr UiFrame canvasFrame() {
    return {Affine{}, Canvas::referenceRect()};
}

// An object can be hit only through an enabled Widget with raycastTarget set, so a plain group or
// a lone label does not catch the pointer. The point is mapped back into local space, which keeps
// the test exact for rotated and scaled rects.
bool hitsSelf(const GameObject& go, const UiFrame& f, Vec2 p) {
    bool target = false;
    forEach<Widget>(go, [&](Widget& w) { target = target || w.raycastTarget; });
    if (!target) return false;
    const Affine& m = f.toCanvas;
    // A zero determinant means the matrix has no inverse, as when a scale tween has reached 0.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-9f) return false;  // scaled to nothing
    return f.rect.contains(m.inverse().apply(Vec3{p}).xy());
}

// Visits objects in drawing order and overwrites hit each time, so the one drawn last wins.
// Children are tested even when the parent is missed, since they may extend beyond its rect. One
// group with blocksRaycasts off removes the whole subtree.
void hitWalk(GameObject& go, const UiFrame& f, Vec2 p, GameObject*& hit) {
    bool blocks = true;
    forEach<CanvasGroup>(go, [&](CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
    if (!blocks) return;
    if (hitsSelf(go, f, p)) hit = &go;
    forEachLiveChild(go, [&](GameObject& ch) { hitWalk(ch, layoutChild(f, ch), p, hit); });
}

// The tint is passed by value, so a group or a pressed button affects its own subtree and not its
// siblings. Nested groups multiply: 0.5 inside 0.5 draws at 0.25.
void drawWalk(const GameObject& go, const UiFrame& f, Tint tint, UiDrawList& out, const Affine& toWindow) {
    forEach<CanvasGroup>(go, [&](CanvasGroup& g) { tint.a *= g.alpha(); });
    if (tint.a <= 0) return;  // nothing below can show
    forEach<Button>(go, [&](Button& b) {
        if (b.isPressed()) tint = tint * Tint::of(b.pressedTint);
    });
    Affine m = toWindow * f.toCanvas;
    forEach<Widget>(go, [&](Widget& w) {
        // Set again for each widget, because a draw callback may leave another transform or tint
        // behind.
        out.setTransform(m);
        out.setTint(tint);
        w.draw(out, f.rect);
    });
    forEachLiveChild(go, [&](GameObject& ch) { drawWalk(ch, layoutChild(f, ch), tint, out, toWindow); });
}

// Carries the groups' alpha and interactable state down the tree, so a button is listed only if no
// enclosing group is inert or fully faded. Results come out in drawing order.
void collectButtons(const GameObject& go, float alpha, bool interactable, const std::string& handler, int index,
                    std::vector<Button*>& out) {
    forEach<CanvasGroup>(go, [&](CanvasGroup& g) {
        alpha *= g.alpha();
        interactable = interactable && g.interactable;
    });
    if (alpha <= 0) return;
    forEach<Button>(go, [&](Button& b) {
        if (interactable && b.interactable && b.handler == handler && b.index == index) out.push_back(&b);
    });
    forEachLiveChild(go, [&](GameObject& ch) { collectButtons(ch, alpha, interactable, handler, index, out); });
}

void collectAll(const GameObject& go, float alpha, bool interactable, std::vector<Button*>& out) {
    forEach<CanvasGroup>(go, [&](CanvasGroup& g) {
        alpha *= g.alpha();
        interactable = interactable && g.interactable;
    });
    if (alpha <= 0) return;
    forEach<Button>(go, [&](Button& b) {
        if (interactable && b.interactable) out.push_back(&b);
    });
    forEachLiveChild(go, [&](GameObject& ch) { collectAll(ch, alpha, interactable, out); });
}

// Copied first: the handler may rebind, hide or destroy its own button.
void invoke(Button& b) {
    std::function<void()> fn = b.onClick;
    if (fn) fn();
}

}  // namespace

UiSystem& UiSystem::of(World& world) {
    if (auto* s = world.system<UiSystem>()) return *s;
    return *world.addSystem(std::make_unique<UiSystem>());
}

void UiSystem::addCanvas(Canvas& c) {
    canvases_.emplace_back(&c);
}

void UiSystem::removeCanvas(Canvas& c) {
    // Also drops references whose canvas is already gone.
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
}

std::vector<Canvas*> UiSystem::sorted() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : canvases_)
        if (Canvas* c = r.get()) out.push_back(c);
    // The stable sort keeps canvases of equal sortOrder in the order they were added, so the later
    // one draws on top.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

std::vector<Canvas*> UiSystem::canvases() const {
    return sorted();
}

void UiSystem::setOutputSize(int width, int height) {
    for (Canvas* c : sorted()) c->setOutputSize(width, height);
}

GameObject* UiSystem::raycast(float x, float y) const {
    std::vector<Canvas*> cs = sorted();
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
        Canvas* c = *it;
        if (!c->isActiveAndEnabled()) continue;
        Vec2 p = c->windowToCanvas({x, y});
        if (!Canvas::referenceRect().contains(p)) continue;  // on a bar
        GameObject* hit = nullptr;
        hitWalk(c->gameObject(), canvasFrame(), p, hit);
        // The first canvas with a hit ends the search even if no button is there, so a panel
        // shields the canvases behind it.
        if (hit) return hit;
    }
    return nullptr;
}

// Climbs from the hit object to the nearest enabled button, so pressing an icon or picture inside
// a button counts as pressing the button. The canvas object is the last one checked.
Button* UiSystem::buttonAt(float x, float y) const {
    for (GameObject* go = raycast(x, y); go; go = go->parent()) {
        Button* found = nullptr;
        forEach<Button>(*go, [&](Button& b) {
            if (!found) found = &b;
        });
        if (found) return found;
        if (go->getComponent<Canvas>()) break;
    }
    return nullptr;
}

bool UiSystem::pointerDown(float x, float y, long long pointerId) {
    showFocus_ = false;  // the pointer is in use: the keys' ring steps aside
    presses_.erase(pointerId);
    // False tells the caller that no interface object was under the pointer.
    if (!raycast(x, y)) return false;
    Press p;
    if (Button* b = buttonAt(x, y); b && b->isInteractable()) p.button = b;
    // Stored even without a button: a press on a bare panel still claims this pointer's later move
    // and up events.
    presses_[pointerId] = p;
    return true;
}

bool UiSystem::pointerMove(float x, float y, long long pointerId) {
    auto it = presses_.find(pointerId);
    if (it == presses_.end()) return false;
    Press& p = it->second;
    // Recomputed on every move, so sliding off the button releases its pressed look and sliding
    // back restores it.
    p.over = p.button && buttonAt(x, y) == p.button.get();
    return true;
}

bool UiSystem::pointerUp(float x, float y, long long pointerId) {
    auto it = presses_.find(pointerId);
    if (it == presses_.end()) return false;
    Ref<Button> pressed = it->second.button;
    // The press is removed before the handler runs, so the handler sees the button as released and
    // may safely change presses_ through further input.
    presses_.erase(it);
    Button* b = pressed.get();
    // Everything is checked again because the button may have been hidden, disabled or covered
    // while it was held.
    if (b && b->isActiveAndEnabled() && b->isInteractable() && buttonAt(x, y) == b) invoke(*b);
    return true;
}

bool UiSystem::handle(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::PointerDown:
            return pointerDown(e.x, e.y, e.pointer);
        case InputEvent::Type::PointerMove:
            return pointerMove(e.x, e.y, e.pointer);
        case InputEvent::Type::PointerUp:
            return pointerUp(e.x, e.y, e.pointer);
        default:
            return false;
    }
}

std::vector<Button*> UiSystem::findButtons(const std::string& handler, int index) const {
    std::vector<Button*> out;
    for (Canvas* c : sorted())
        if (c->isActiveAndEnabled()) collectButtons(c->gameObject(), 1, true, handler, index, out);
    return out;
}

// Makes no raycast, so a button covered by another panel can still be clicked this way.
bool UiSystem::click(Button& b) {
    if (!b.isActiveAndEnabled() || !b.isInteractable()) return false;
    invoke(b);
    return true;
}

bool UiSystem::isPressed(const Button& b) const {
    for (auto& [id, p] : presses_)
        if (p.over && p.button.get() == &b) return true;
    return false;
}

std::vector<UiSystem::Target> UiSystem::focusTargets() const {
    std::vector<Target> out;
    for (Canvas* c : sorted()) {
        if (!c->isActiveAndEnabled()) continue;
        std::vector<Button*> buttons;
        collectAll(c->gameObject(), 1, true, buttons);
        const Affine toWindow = c->canvasToWindowMatrix();
        for (Button* b : buttons) {
            const Rect r = boundsOf(layoutOf(b->gameObject()));
            const Vec2 at = toWindow.apply(Vec3{r.center()}).xy();
            // Keeps only buttons that a pointer at their centre would reach. A dialog whose panel
            // covers the buttons behind it thus takes them out of keyboard navigation.
            if (buttonAt(at.x, at.y) == b) out.push_back({b, r, c});
        }
    }
    // Rows first (centres within half the shorter height of each other share one), then across.
    std::stable_sort(out.begin(), out.end(), [](const Target& a, const Target& b) {
        const float ay = a.rect.center().y, by = b.rect.center().y;
        if (std::fabs(ay - by) > 0.5f * std::min(a.rect.h, b.rect.h)) return ay > by;
        return a.rect.center().x < b.rect.center().x;
    });
    return out;
}

std::vector<Button*> UiSystem::focusOrder() const {
    std::vector<Button*> out;
    for (const Target& t : focusTargets()) out.push_back(t.button);
    return out;
}

// Keeps the current focus while it is still a target; otherwise it falls back to the first one, or
// to null when there are none. Callers need not reset the focus when a screen closes.
Button* UiSystem::focused() {
    const std::vector<Target> targets = focusTargets();
    for (const Target& t : targets)
        if (t.button == focus_.get()) return t.button;
    focus_ = targets.empty() ? nullptr : targets.front().button;
    return focus_.get();
}

void UiSystem::moveFocus(Vec2 d) {
    Button* from = focused();
    if (!from || d == Vec2{}) return;
    const std::vector<Target> targets = focusTargets();
    Vec2 origin;
    for (const Target& t : targets)
        if (t.button == from) origin = t.rect.center();
    // With a unit direction, along and across are distances in canvas units.
    d = d.normalized();
    Button* best = nullptr;
    float bestCost = 0;
    for (const Target& t : targets) {
        if (t.button == from) continue;
        const Vec2 off = t.rect.center() - origin;
        const float along = off.x * d.x + off.y * d.y;
        if (along <= 1) continue;  // not that way
        const float across = std::fabs(off.x * d.y - off.y * d.x);
        // Moving right, a button at offset (100, 0) costs 100 and one at (60, 40) costs 60 + 2 *
        // 40 = 140, so the aligned one wins although it is farther away. If nothing lies that way,
        // the focus stays put.
        const float cost = along + 2 * across;  // straight ahead before diagonal neighbours
        if (!best || cost < bestCost) best = t.button, bestCost = cost;
    }
    if (best) focus_ = best;
}

bool UiSystem::pressFocused() {
    Button* b = focused();
    return b && click(*b);
}

void UiSystem::draw(Renderer& r) {
    UiDrawList out(&r);
    const int w = r.width(), h = r.height();
    for (Canvas* c : sorted()) {
        // Done before the active check, so a hidden canvas has the right scale when it is shown.
        c->setOutputSize(w, h);
        if (!c->isActiveAndEnabled()) continue;
        Rect vp = c->viewport();
        int x0 = static_cast<int>(std::lround(vp.x)), y0 = static_cast<int>(std::lround(vp.y));
        // Rounds both edges and subtracts, instead of rounding the width. From 10.4 with width
        // 100.4 the edges are 10 and 111, giving 101; the width alone would round to 100 and lose
        // a column.
        r.setClip(x0, y0, static_cast<int>(std::lround(vp.x + vp.w)) - x0,
                  static_cast<int>(std::lround(vp.y + vp.h)) - y0);
        drawWalk(c->gameObject(), canvasFrame(), Tint{}, out, c->canvasToWindowMatrix());
        // The batch must go out while the viewport clip is set, or shapes reaching past the canvas
        // would spill over the bars.
        out.flush();
        r.setClip(0, 0, -1, -1);
        if (!c->letterbox) continue;
        // With the identity transform the bars are given directly in window pixels.
        out.setTransform(Affine{});
        out.setTint(Tint{});
        const Color black = Color::rgba(0, 0, 0);
        float fw = static_cast<float>(w), fh = static_cast<float>(h);
        // A 1600x720 window has scale 1 and a viewport from 160 to 1440, leaving two bars 160
        // wide. Bars of half a pixel or less are skipped.
        if (vp.x > 0.5f) {
            out.rect({0, 0, vp.x, fh}, black);
            out.rect({vp.x + vp.w, 0, fw - vp.x - vp.w, fh}, black);
        }
        if (vp.y > 0.5f) {
            out.rect({0, 0, fw, vp.y}, black);
            out.rect({0, vp.y + vp.h, fw, fh - vp.y - vp.h}, black);
        }
        out.flush();
    }
    if (!showFocus_) return;
    // A gold ring around the focused control, over everything.
    const Button* f = focused();
    // When nothing can take the focus, the empty list skips the ring.
    for (const Target& t : f ? focusTargets() : std::vector<Target>{}) {
        if (t.button != f) continue;
        out.setTransform(t.canvas->canvasToWindowMatrix());
        out.setTint(Tint{});
        // Grows the rect by 6 units on each side, so a 120x48 button gets a 132x60 ring.
        const Rect q{t.rect.x - 6, t.rect.y - 6, t.rect.w + 12, t.rect.h + 12};
        const Color gold = Color::hex(0xFFD34AFF);
        const Vec2 a{q.x, q.y}, b{q.x + q.w, q.y}, c{q.x + q.w, q.y + q.h}, d{q.x, q.y + q.h};
        out.line(a, b, 4, gold);
        out.line(b, c, 4, gold);
        out.line(c, d, 4, gold);
        out.line(d, a, 4, gold);
        out.flush();
    }
}

}  // namespace xh
