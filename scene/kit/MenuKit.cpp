/*
 * Composes the menus' larger widgets and paints their pictures from plain shapes. The widget
 * functions create objects once through the UiKit builders and hand any picture to art() as a
 * callback, which runs later with the widget's rect and a draw list to fill. The painting
 * functions keep no state: they derive everything from the rect or centre given, with y growing
 * upward. Later shapes cover earlier ones, so call order within a picture is depth order.
 */
#include "scene/kit/MenuKit.h"

#include <cmath>

#include "Scripts/core/App.h"

namespace xh::menu {

namespace {
constexpr Color kSkin = Color::hex(0xF1C9A5FF);
constexpr Color kHair = Color::hex(0x231C1AFF);
constexpr Color kDiscipleRobe = Color::hex(0x4A78B5FF);
constexpr Color kMasterRobe = Color::hex(0xDCD6CAFF);
constexpr Color kWhiteHair = Color::hex(0xF4F1EAFF);

// Scales the colour channels and keeps alpha. The clamp matters because a factor above 1 can leave
// the byte range, and converting such a float to uint8_t is undefined: kGold's red, 232 times 1.1,
// gives 255.2 and is held at 255.
Color shade(Color c, float k) {
    auto ch = [k](uint8_t v) { return static_cast<uint8_t>(std::clamp(static_cast<float>(v) * k, 0.0f, 255.0f)); };
    return Color::rgba(ch(c.r), ch(c.g), ch(c.b), c.a);
}
}  // namespace

// Returns the paper panel, not the ink border behind it, so callers place their content from the
// paper's own edges. With an empty closeHandler no close control is made, and the caller supplies
// its own buttons. Otherwise the control is named btn_close, a name buildRole looks up.
GameObject* sheet(World& w, GameObject* screen, const std::string& title, const Handlers& h,
                  const std::string& closeHandler, Vec2 size) {
    panel(w, screen, "sheet_frame", Anchor::Center, {0, 0}, {size.x + 12, size.y + 12}, kInk)->cornerRadius = 28;
    Image* frame = panel(w, screen, "sheet", Anchor::Center, {0, 0}, size, kPaper);
    frame->cornerRadius = 24;
    GameObject* f = &frame->gameObject();
    Image* bar = panel(w, f, "title_bar", Anchor::Top, {0, -40}, {size.x - 60, 60}, kInk);
    bar->cornerRadius = 30;
    art(w, &bar->gameObject(), "title_knots", Anchor::Stretch, {0, 0}, {0, 0}, [](UiDrawList& out, Rect r) {
        for (float x : {r.x + 30, r.x + r.w - 30}) {
            out.circle({x, r.y + r.h * 0.5f}, 9, kGold);
            out.circle({x, r.y + r.h * 0.5f}, 4, kInk);
        }
    });
    label(w, f, "title", title, 32, kGold, Anchor::Top, {0, -40}, {size.x - 160, 56});
    if (!closeHandler.empty())
        button(w, f, "btn_close", "返回", h, closeHandler, -1, Anchor::Bottom, {0, 52}, {180, 58}, kInk);
    return f;
}

// The callback is stored and runs when the picture is drawn, after this call has returned, so it
// must capture the caller's locals by value. Pointer hits are off because pictures also lie on top
// of buttons, whose clicks they would otherwise take.
Image* art(World& w, GameObject* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size,
           std::function<void(UiDrawList&, Rect)> draw) {
    Image* img = panel(w, parent, name, a, pos, size, Color::rgba(255, 255, 255), ImageShape::Custom);
    img->custom = std::move(draw);
    img->raycastTarget = false;
    return img;
}

Button* videoButton(World& w, GameObject* parent, const std::string& name, const std::string& caption,
                    const Handlers& h, const std::string& handlerName, int index, Anchor a, Vec2 pos, Vec2 size) {
    Button* b = button(w, parent, name, caption, h, handlerName, index, a, pos, size, kJade);
    // Makes room for the play mark on the left: narrowing the caption by 36 and moving its centre
    // right by 18 leaves the right edge where it was.
    if (GameObject* cap = b->gameObject().findChild("caption"))
        cap->getComponent<UiRect>()->set(Anchor::Stretch, {18, 0}, {-36, 0});
    art(w, &b->gameObject(), "play", Anchor::Left, {size.y * 0.45f, 0}, {size.y * 0.5f, size.y * 0.5f},
        [](UiDrawList& out, Rect r) { drawPlayMark(out, r.center(), r.w * 0.5f); });
    return b;
}

Image* moneyChip(World& w, GameObject* parent, Anchor a, Vec2 pos) {
    Image* chip = panel(w, parent, "money_chip", a, pos, {200, 50}, Color::hex(0x1B1A24D0));
    chip->cornerRadius = 25;
    chip->raycastTarget = false;
    // The balance is read inside the drawing callback, so the chip follows spending without being
    // refreshed.
    art(w, &chip->gameObject(), "money", Anchor::Stretch, {0, 0}, {0, 0}, [](UiDrawList& out, Rect r) {
        drawCoin(out, {r.x + 30, r.y + r.h * 0.5f}, 16);
        out.text(std::to_string(App::total_money()), {r.x + 58, r.y + r.h * 0.5f + 15}, 28, kGold);
    });
    return chip;
}

void drawCoin(UiDrawList& out, Vec2 c, float r) {
    // A gold ingot: the boat-shaped base and the rounded crown.
    out.ellipse({c.x - r, c.y - r * 0.75f, r * 2, r * 1.1f}, shade(kGold, 0.8f));
    out.ellipse({c.x - r * 0.55f, c.y - r * 0.35f, r * 1.1f, r * 1.05f}, kGold);
    out.ellipse({c.x - r * 0.25f, c.y + r * 0.05f, r * 0.35f, r * 0.35f}, Color::hex(0xFFF1B8FF));
    out.quad({c.x - r, c.y - r * 0.2f}, {c.x + r, c.y - r * 0.2f}, {c.x + r * 0.7f, c.y - r * 0.05f},
             {c.x - r * 0.7f, c.y - r * 0.05f}, shade(kGold, 1.1f));
}

void drawPlayMark(UiDrawList& out, Vec2 c, float r) {
    out.circle(c, r, kPaper);
    out.triangle({c.x - r * 0.35f, c.y - r * 0.5f}, {c.x + r * 0.6f, c.y}, {c.x - r * 0.35f, c.y + r * 0.5f}, kJade);
}

// One unit u is a tenth of the rect's height; the width only sets the centre line, so a narrow
// rect does not squeeze the figure. Facing acts through dir, which moves the head, bun and face to
// one side, while limbs and shoes ignore it.
void drawDisciple(UiDrawList& out, Rect r, float walkPhase, bool faceRight) {
    const float u = r.h / 10, cx = r.x + r.w * 0.5f, y0 = r.y;
    const float dir = faceRight ? 1.0f : -1.0f;
    // The limbs follow the sine and the body rises with its absolute value, so it lifts twice per
    // cycle, once for each step. In a rect 100 high u is 10: at a phase of pi/2 the swing is 9 and
    // the rise 1.5.
    const float swing = std::sin(walkPhase) * 0.9f * u;
    const float bob = std::fabs(std::sin(walkPhase)) * 0.15f * u;
    out.ellipse({cx - 1.8f * u, y0 - 0.3f * u, 3.6f * u, 0.6f * u}, Color::hex(0x00000040));
    const Color trousers = Color::hex(0x2C2A35FF);
    // The rise is added at the hip but not at the foot, which keeps the feet on the ground.
    out.line({cx - 0.4f * u, y0 + 3.2f * u + bob}, {cx - 0.4f * u + swing, y0 + 0.2f * u}, 0.65f * u, trousers);
    out.line({cx + 0.4f * u, y0 + 3.2f * u + bob}, {cx + 0.4f * u - swing, y0 + 0.2f * u}, 0.65f * u, trousers);
    out.ellipse({cx - 0.75f * u + swing, y0, 1.0f * u, 0.45f * u}, kHair);
    out.ellipse({cx - 0.25f * u - swing, y0, 1.0f * u, 0.45f * u}, kHair);
    const float top = y0 + 6.6f * u + bob, hem = y0 + 2.6f * u + bob;
    out.convex({{cx - 1.7f * u, hem}, {cx + 1.7f * u, hem}, {cx + 1.15f * u, top}, {cx - 1.15f * u, top}},
               kDiscipleRobe);
    out.convex({{cx - 0.2f * u, top}, {cx + 0.5f * u * dir, top}, {cx + 0.1f * u * dir, hem + 1.6f * u}},
               shade(kDiscipleRobe, 1.25f));
    out.rect({cx - 1.45f * u, y0 + 4.3f * u + bob, 2.9f * u, 0.45f * u}, kCinnabar);
    // Each arm moves against the leg on its own side, at 0.6 of the swing: as the left foot goes
    // right, the left hand goes left.
    out.line({cx - 1.1f * u, top - 0.3f * u}, {cx - 1.5f * u - swing * 0.6f, top - 2.6f * u}, 0.6f * u,
             shade(kDiscipleRobe, 0.85f));
    out.line({cx + 1.1f * u, top - 0.3f * u}, {cx + 1.5f * u + swing * 0.6f, top - 2.6f * u}, 0.6f * u,
             shade(kDiscipleRobe, 0.85f));
    const Vec2 head{cx + 0.1f * u * dir, top + 1.25f * u};
    out.circle(head, 1.25f * u, kSkin);
    out.ellipse({head.x - 1.3f * u, head.y + 0.1f * u, 2.6f * u, 1.4f * u}, kHair);
    out.circle({head.x - 0.6f * u * dir, head.y + 1.35f * u}, 0.55f * u, kHair);
    out.circle({head.x + 0.6f * u * dir, head.y - 0.15f * u}, 0.16f * u, kHair);
    out.circle({head.x + 0.85f * u * dir, head.y - 0.55f * u}, 0.18f * u, Color::hex(0xE89A8AFF));
}

void drawMaster(UiDrawList& out, Rect r) {
    const float u = r.h / 10, cx = r.x + r.w * 0.5f, y0 = r.y;
    out.ellipse({cx - 2.2f * u, y0 - 0.3f * u, 4.4f * u, 0.6f * u}, Color::hex(0x00000040));
    // The staff, behind him.
    out.line({cx + 2.0f * u, y0}, {cx + 2.3f * u, y0 + 9.2f * u}, 0.35f * u, Color::hex(0x6B4A2BFF));
    out.circle({cx + 2.35f * u, y0 + 8.9f * u}, 0.55f * u, Color::hex(0xC9803AFF));
    out.circle({cx + 2.35f * u, y0 + 9.6f * u}, 0.38f * u, Color::hex(0xC9803AFF));
    const float top = y0 + 6.8f * u;
    out.convex({{cx - 2.1f * u, y0}, {cx + 2.1f * u, y0}, {cx + 1.3f * u, top}, {cx - 1.3f * u, top}}, kMasterRobe);
    out.convex({{cx - 0.25f * u, top}, {cx + 0.25f * u, top}, {cx + 0.6f * u, y0}, {cx - 0.6f * u, y0}},
               Color::hex(0x9A8F7EFF));
    out.rect({cx - 1.7f * u, y0 + 3.9f * u, 3.4f * u, 0.5f * u}, Color::hex(0x5B4B8AFF));
    // This hand ends 2.2 u right of centre at a height of 4.5 u, where the leaning staff passes at
    // about 2.15 u; move one and the other must follow.
    out.line({cx + 1.2f * u, top - 0.3f * u}, {cx + 2.2f * u, top - 2.3f * u}, 0.7f * u, shade(kMasterRobe, 0.9f));
    out.line({cx - 1.2f * u, top - 0.3f * u}, {cx - 1.0f * u, top - 2.9f * u}, 0.7f * u, shade(kMasterRobe, 0.9f));
    const Vec2 head{cx, top + 1.35f * u};
    out.circle(head, 1.3f * u, kSkin);
    out.ellipse({head.x - 1.25f * u, head.y + 0.2f * u, 2.5f * u, 1.4f * u}, kWhiteHair);
    out.circle({head.x, head.y + 1.45f * u}, 0.6f * u, kWhiteHair);
    out.triangle({head.x - 1.0f * u, head.y - 0.4f * u}, {head.x + 1.0f * u, head.y - 0.4f * u},
                 {head.x, head.y - 3.0f * u}, kWhiteHair);
    out.line({head.x - 0.75f * u, head.y + 0.2f * u}, {head.x - 0.25f * u, head.y + 0.15f * u}, 0.18f * u, kHair);
    out.line({head.x + 0.25f * u, head.y + 0.15f * u}, {head.x + 0.75f * u, head.y + 0.2f * u}, 0.18f * u, kHair);
}

namespace {
void portraitFrame(UiDrawList& out, Rect r, Color back) {
    Vec2 c = r.center();
    // The gold ring is 5 wide at any size, so a frame 100 across has a backdrop 90 across. The
    // shorter side must exceed 10 for a backdrop to remain.
    float rad = std::min(r.w, r.h) * 0.5f;
    out.circle(c, rad, kGold);
    out.circle(c, rad - 5, back);
}
// Shoulders and robe of a portrait, u = a tenth of the frame.
void drawRobe(UiDrawList& out, Vec2 c, float u, Color robe) {
    out.convex({{c.x - 3.4f * u, c.y - 4.3f * u},
                {c.x + 3.4f * u, c.y - 4.3f * u},
                {c.x + 2.4f * u, c.y - 1.9f * u},
                {c.x - 2.4f * u, c.y - 1.9f * u}},
               robe);
}
}  // namespace

void drawDisciplePortrait(UiDrawList& out, Rect r) {
    portraitFrame(out, r, Color::hex(0x9FB8D8FF));
    Vec2 c = r.center();
    float u = std::min(r.w, r.h) / 10;
    drawRobe(out, c, u, kDiscipleRobe);
    out.circle({c.x, c.y + 0.3f * u}, 2.5f * u, kSkin);
    out.ellipse({c.x - 2.6f * u, c.y + 0.6f * u, 5.2f * u, 2.6f * u}, kHair);
    out.circle({c.x, c.y + 3.2f * u}, 1.0f * u, kHair);
    out.circle({c.x - 0.9f * u, c.y - 0.1f * u}, 0.28f * u, kHair);
    out.circle({c.x + 0.9f * u, c.y - 0.1f * u}, 0.28f * u, kHair);
    out.line({c.x - 0.5f * u, c.y - 1.2f * u}, {c.x + 0.5f * u, c.y - 1.2f * u}, 0.2f * u, Color::hex(0xB0574DFF));
}

void drawMasterPortrait(UiDrawList& out, Rect r) {
    portraitFrame(out, r, Color::hex(0xC8B99AFF));
    Vec2 c = r.center();
    float u = std::min(r.w, r.h) / 10;
    drawRobe(out, c, u, kMasterRobe);
    out.circle({c.x, c.y + 0.4f * u}, 2.5f * u, kSkin);
    out.ellipse({c.x - 2.5f * u, c.y + 0.9f * u, 5.0f * u, 2.5f * u}, kWhiteHair);
    out.circle({c.x, c.y + 3.3f * u}, 1.1f * u, kWhiteHair);
    out.triangle({c.x - 1.9f * u, c.y - 0.5f * u}, {c.x + 1.9f * u, c.y - 0.5f * u}, {c.x, c.y - 4.2f * u}, kWhiteHair);
    out.line({c.x - 1.4f * u, c.y + 0.4f * u}, {c.x - 0.5f * u, c.y + 0.3f * u}, 0.3f * u, kHair);
    out.line({c.x + 0.5f * u, c.y + 0.3f * u}, {c.x + 1.4f * u, c.y + 0.4f * u}, 0.3f * u, kHair);
}

// Each ridge is a list of points, x and height as fractions of r, drawn as quads that stand on the
// bottom edge between neighbouring points. The points must run from 0 to 1 in rising x to cover
// the width without gaps. In the hub's 1280 by 340 rect the first far quad spans x 0 to 230.4 and
// climbs from 153 to 272.
void drawMountains(UiDrawList& out, Rect r, Color far, Color near) {
    const float peaksFar[][2] = {{0.0f, 0.45f},  {0.18f, 0.8f},  {0.36f, 0.5f},
                                 {0.55f, 0.95f}, {0.78f, 0.55f}, {1.0f, 0.75f}};
    for (size_t i = 0; i + 1 < std::size(peaksFar); ++i) {
        float x0 = r.x + r.w * peaksFar[i][0], x1 = r.x + r.w * peaksFar[i + 1][0];
        out.quad({x0, r.y}, {x1, r.y}, {x1, r.y + r.h * peaksFar[i + 1][1]}, {x0, r.y + r.h * peaksFar[i][1]}, far);
    }
    // Painted over the far ridge, so it has to stay lower to leave that one visible; they come
    // closest at x 0.78, with heights 0.55 and about 0.48.
    const float peaksNear[][2] = {{0.0f, 0.3f}, {0.25f, 0.5f}, {0.45f, 0.25f}, {0.7f, 0.55f}, {1.0f, 0.3f}};
    for (size_t i = 0; i + 1 < std::size(peaksNear); ++i) {
        float x0 = r.x + r.w * peaksNear[i][0], x1 = r.x + r.w * peaksNear[i + 1][0];
        out.quad({x0, r.y}, {x1, r.y}, {x1, r.y + r.h * peaksNear[i + 1][1]}, {x0, r.y + r.h * peaksNear[i][1]}, near);
    }
}

}  // namespace xh::menu
