// The screens that make the disciple stronger: chores, equipment and skills.
#include <cmath>
#include <iterator>

#include "Scripts/core/CsvManager.h"
#include "Scripts/core/SkillKinds.h"
#include "Scripts/screens/BtnValueUp.h"
#include "Scripts/screens/ImgSkill.h"
#include "Scripts/screens/UI_Equip.h"
#include "Scripts/screens/UI_Skill.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "scene/kit/MenuKit.h"
#include "scene/menus/BackKey.h"
#include "scene/menus/MenuScreens.h"

namespace xh {

using namespace menu;

namespace {

// The last two digits of a hex colour are its alpha, FF being opaque. drawEquip also paints the
// hole of the pendant in this colour, so the hole matches the equipment cards filled with it.
constexpr Color kCard = Color::hex(0xE9D9B2FF);
constexpr Color kBrown = Color::hex(0x6B4A2BFF);
constexpr Color kWater = Color::hex(0x5C9AD1FF);

// A gold frame drawn round a rect (selection and highlight marks).
void drawFrame(UiDrawList& out, Rect r, float width, Color c) {
    // Four strips laid inside r, so the frame takes its width from the rect and does not grow past
    // it. A caller who wants the frame round something passes a larger rect. y runs upwards here,
    // so this first strip is the bottom edge.
    out.rect({r.x, r.y, r.w, width}, c);
    out.rect({r.x, r.y + r.h - width, r.w, width}, c);
    out.rect({r.x, r.y, width, r.h}, c);
    out.rect({r.x + r.w - width, r.y, width, r.h}, c);
}

// Draws one chore's picture from plain shapes. Every measure is a multiple of u, a tenth of the
// rect's width, taken from the centre, so the picture scales with r.w and ignores r.h; in the 120
// by 120 icon of a chore card u is 12. y grows upwards, and a later shape covers an earlier one,
// so the order of the calls is part of the picture.
void drawChore(UiDrawList& out, Rect r, int chore) {
    Vec2 c = r.center();
    float u = r.w / 10;
    switch (chore) {
        case 0:  // a wash basin with a shirt
            out.ellipse({c.x - 4 * u, c.y - 3.5f * u, 8 * u, 3 * u}, kBrown);
            out.ellipse({c.x - 3.4f * u, c.y - 1.6f * u, 6.8f * u, 1.8f * u}, kWater);
            // The shirt's body, wider at the hem in the basin (4u) than at the shoulders (3.2u).
            // The two thick lines after it start just inside the shoulders and slope outwards and
            // down as sleeves.
            out.convex({{c.x - 2 * u, c.y - 1 * u},
                        {c.x + 2 * u, c.y - 1 * u},
                        {c.x + 1.6f * u, c.y + 2.5f * u},
                        {c.x - 1.6f * u, c.y + 2.5f * u}},
                       kPaper);
            out.line({c.x - 1.6f * u, c.y + 2.3f * u}, {c.x - 3 * u, c.y + 1 * u}, 1.1f * u, kPaper);
            out.line({c.x + 1.6f * u, c.y + 2.3f * u}, {c.x + 3 * u, c.y + 1 * u}, 1.1f * u, kPaper);
            // Three bubbles at -2.5u, 0 and +2.5u from the centre, above the shirt.
            for (int i = 0; i < 3; ++i)
                out.circle({c.x - 2.5f * u + 2.5f * u * static_cast<float>(i), c.y + 3.6f * u}, 0.5f * u,
                           Color::hex(0xFFFFFFB0));
            break;
        case 1:  // a pot on the fire
            // The flame goes down first: its tip reaches 1.5u below the centre, while the pot
            // drawn next starts at 2.6u below, so the pot hides the tip and seems to stand in the
            // fire.
            out.triangle({c.x - 2 * u, c.y - 4.5f * u}, {c.x + 2 * u, c.y - 4.5f * u}, {c.x, c.y - 1.5f * u},
                         Color::hex(0xE86A2AFF));
            out.ellipse({c.x - 3.6f * u, c.y - 2.6f * u, 7.2f * u, 4.2f * u}, kInk);
            out.rect({c.x - 4 * u, c.y - 0.6f * u, 8 * u, 0.8f * u}, Color::hex(0x3A3845FF));
            // Three wisps of steam at -1.6u, 0 and +1.6u. Each is two strokes that meet 0.6u to
            // the right at 2.2u up, which gives the bend.
            for (int i = 0; i < 3; ++i) {
                float x = c.x - 1.6f * u + 1.6f * u * static_cast<float>(i);
                out.line({x, c.y + 0.6f * u}, {x + 0.6f * u, c.y + 2.2f * u}, 0.5f * u, Color::hex(0xFFFFFF90));
                out.line({x + 0.6f * u, c.y + 2.2f * u}, {x, c.y + 3.8f * u}, 0.5f * u, Color::hex(0xFFFFFF90));
            }
            break;
        case 2:  // an axe in a log
            out.ellipse({c.x - 4 * u, c.y - 4 * u, 8 * u, 3 * u}, Color::hex(0x8B5E34FF));
            out.ellipse({c.x - 3.4f * u, c.y - 3.2f * u, 6.8f * u, 1.6f * u}, Color::hex(0xD7A96BFF));
            out.line({c.x - 2.5f * u, c.y + 3.5f * u}, {c.x + 0.5f * u, c.y - 2.2f * u}, 0.8f * u, kBrown);
            out.convex({{c.x - 3.6f * u, c.y + 2.2f * u},
                        {c.x - 1.2f * u, c.y + 3.8f * u},
                        {c.x - 0.6f * u, c.y + 2.6f * u},
                        {c.x - 2.6f * u, c.y + 1.0f * u}},
                       Color::hex(0xB9C2CCFF));
            break;
        // Chore 3 comes here, and so does any number without a case of its own.
        default:  // a carrying pole with two buckets
            out.line({c.x - 4.5f * u, c.y + 1.8f * u}, {c.x + 4.5f * u, c.y + 1.8f * u}, 0.6f * u, kBrown);
            // The same bucket twice, mirrored by the sign: side -1 hangs it 3.2u left of the
            // centre and +1 as far to the right.
            for (float side : {-1.0f, 1.0f}) {
                float x = c.x + side * 3.2f * u;
                out.line({x, c.y + 1.8f * u}, {x, c.y - 0.5f * u}, 0.2f * u, kInk);
                out.convex({{x - 1.3f * u, c.y - 0.5f * u},
                            {x + 1.3f * u, c.y - 0.5f * u},
                            {x + 1.0f * u, c.y - 3.6f * u},
                            {x - 1.0f * u, c.y - 3.6f * u}},
                           kBrown);
                out.rect({x - 1.2f * u, c.y - 1.1f * u, 2.4f * u, 0.5f * u}, kWater);
            }
            break;
    }
}

// Draws the piece of equipment with the given number, on the same terms as drawChore: u is a tenth
// of the width, y grows upwards and later shapes cover earlier ones. The numbers follow the slots
// of buildEquip, whose name labels read the row of the same number in the equipment table, so
// cases and table rows have to stay in one order.
void drawEquip(UiDrawList& out, Rect r, int item) {
    Vec2 c = r.center();
    float u = r.w / 10;
    switch (item) {
        case 0:  // a cloak
            out.convex({{c.x - 1.5f * u, c.y + 3.5f * u},
                        {c.x + 1.5f * u, c.y + 3.5f * u},
                        {c.x + 3.8f * u, c.y - 3.8f * u},
                        {c.x - 3.8f * u, c.y - 3.8f * u}},
                       Color::hex(0x6C5AA8FF));
            out.convex({{c.x - 0.4f * u, c.y + 3.2f * u},
                        {c.x + 0.4f * u, c.y + 3.2f * u},
                        {c.x + 1.2f * u, c.y - 3.8f * u},
                        {c.x - 1.2f * u, c.y - 3.8f * u}},
                       Color::hex(0x8F7FD0FF));
            out.circle({c.x, c.y + 3.2f * u}, 0.8f * u, kGold);
            break;
        case 1:  // a ring
            // A ring is a gold disc with a smaller paper disc on it: the band is 3.2u - 2.3u =
            // 0.9u wide. The middle is painted over, not cut out, so nothing behind it shows
            // through.
            out.circle({c.x, c.y - 0.8f * u}, 3.2f * u, kGold);
            out.circle({c.x, c.y - 0.8f * u}, 2.3f * u, kPaper);
            out.convex({{c.x, c.y + 4.2f * u},
                        {c.x + 1.4f * u, c.y + 2.6f * u},
                        {c.x, c.y + 1.4f * u},
                        {c.x - 1.4f * u, c.y + 2.6f * u}},
                       kCinnabar);
            break;
        case 2:  // boots
            // Both boots point right, so they are not mirrored: the foot starts at the shaft's
            // left edge but is 3.2u wide against 2.2u, which leaves a toe of 1u. The uneven
            // offsets -1.6 and 1.9 make room for the toe of the left boot.
            for (float dx : {-1.6f, 1.9f}) {
                float x = c.x + dx * u;
                out.rect({x - 1.1f * u, c.y - 1.5f * u, 2.2f * u, 4.8f * u}, kBrown);
                out.roundedRect({x - 1.1f * u, c.y - 3.5f * u, 3.2f * u, 2.2f * u}, 0.8f * u, kBrown);
                out.rect({x - 1.2f * u, c.y + 2.6f * u, 2.4f * u, 0.7f * u}, kGold);
            }
            out.line({c.x - 4.6f * u, c.y + 0.5f * u}, {c.x - 3.2f * u, c.y + 0.5f * u}, 0.3f * u,
                     Color::hex(0xFFFFFF90));
            out.line({c.x - 4.8f * u, c.y - 0.8f * u}, {c.x - 3.4f * u, c.y - 0.8f * u}, 0.3f * u,
                     Color::hex(0xFFFFFF90));
            break;
        default:  // a jade pendant
            out.line({c.x, c.y + 4.2f * u}, {c.x, c.y + 2 * u}, 0.3f * u, kCinnabar);
            out.circle({c.x, c.y - 0.4f * u}, 2.8f * u, kJade);
            // The hole of the pendant, painted in the colour of the card behind it.
            out.circle({c.x, c.y - 0.4f * u}, 1.0f * u, kCard);
            out.line({c.x - 0.8f * u, c.y - 3.2f * u}, {c.x - 0.8f * u, c.y - 4.6f * u}, 0.3f * u, kCinnabar);
            out.line({c.x + 0.8f * u, c.y - 3.2f * u}, {c.x + 0.8f * u, c.y - 4.6f * u}, 0.3f * u, kCinnabar);
            break;
    }
}

// The icon of each skill: its colour, and what is drawn on it in ink. Centre c, unit u (a
// tenth of the icon's width).
using SkillGlyph = void (*)(UiDrawList& out, Vec2 c, float u, Color own);
// One skill's icon. The glyph is a plain function pointer, so the lambdas in the table cannot
// capture anything; what they need comes in as arguments. `own` is the icon's colour, handed in
// for glyphs that paint a gap in their own ink.
struct SkillArt {
    Color colour;
    SkillGlyph glyph;
};
constexpr Color kGlyphInk = kPaper;

// Indexed by skill number, so the order of the entries is what ties a picture to its skill. The
// assertion below the table checks only how many there are: two entries swapped would still
// compile and show the wrong icons.
const SkillArt kSkillArt[] = {
    {Color::hex(0x4A78B5FF),  // split shot: two shots parting
     [](UiDrawList& out, Vec2 c, float u, Color) {
         out.line({c.x - 3 * u, c.y - 2 * u}, {c.x + 3 * u, c.y + 2.5f * u}, 0.8f * u, kGlyphInk);
         out.line({c.x - 3 * u, c.y - 2 * u}, {c.x + 3 * u, c.y - 2.5f * u}, 0.8f * u, kGlyphInk);
     }},
    {Color::hex(0x9A9FAAFF),  // blade ring: a ring of blades
     [](UiDrawList& out, Vec2 c, float u, Color) {
         for (int i = 0; i < 6; ++i) {
             // The tips lie 3u out, one every 60 degrees. Each blade's base sits at half that
             // distance, 25 degrees to either side, so the blades are broad near the middle and
             // pointed outwards.
             Vec2 d = rotate({0, 3 * u}, 60.0f * static_cast<float>(i));
             out.triangle(c + d, c + rotate(d, 25) * 0.5f, c + rotate(d, -25) * 0.5f, kGlyphInk);
         }
     }},
    {Color::hex(0xD9572BFF),  // blast: a burst
     [](UiDrawList& out, Vec2 c, float u, Color) {
         for (int i = 0; i < 8; ++i)
             out.line(c, c + rotate({0, 3.4f * u}, 45.0f * static_cast<float>(i)), 0.7f * u, kGlyphInk);
         // Drawn after the eight rays, so that it covers the spot where they meet.
         out.circle(c, 1.5f * u, Color::hex(0xFFE08AFF));
     }},
    {Color::hex(0x5B4B8AFF),  // seeking darts: a dart
     [](UiDrawList& out, Vec2 c, float u, Color) {
         out.line({c.x - 3 * u, c.y - 3 * u}, {c.x + 2 * u, c.y + 2 * u}, 0.7f * u, kGlyphInk);
         out.triangle({c.x + 3.4f * u, c.y + 3.4f * u}, {c.x + 0.8f * u, c.y + 2.6f * u},
                      {c.x + 2.6f * u, c.y + 0.8f * u}, kGlyphInk);
     }},
    {Color::hex(0x3C8D72FF),  // eight blades: eight edges
     [](UiDrawList& out, Vec2 c, float u, Color) {
         for (int i = 0; i < 8; ++i) {
             Vec2 d = rotate({0, 3.5f * u}, 45.0f * static_cast<float>(i));
             // The strokes start at 45% of their length, from about 1.6u to 3.5u out, which leaves
             // the middle open and keeps the eight edges apart.
             out.line(c + d * 0.45f, c + d, 0.9f * u, kGlyphInk);
         }
     }},
    {Color::hex(0xC7A021FF),  // thunder
     [](UiDrawList& out, Vec2 c, float u, Color) {
         // A zigzag is not a convex shape, so the bolt is made of two triangles. They overlap
         // between 0.2u below and 0.4u above the centre, which leaves no seam.
         out.convex({{c.x + 0.8f * u, c.y + 3.6f * u}, {c.x - 2 * u, c.y - 0.2f * u}, {c.x, c.y - 0.2f * u}},
                    kGlyphInk);
         out.convex({{c.x, c.y + 0.4f * u}, {c.x + 2 * u, c.y + 0.4f * u}, {c.x - 0.8f * u, c.y - 3.6f * u}},
                    kGlyphInk);
     }},
    {Color::hex(0x7A3E8EFF),  // soul lock: a lock
     [](UiDrawList& out, Vec2 c, float u, Color own) {
         // The shackle: an ink disc with a smaller disc in the icon's colour on it. The body drawn
         // last covers the lower part and leaves an arch.
         out.circle({c.x, c.y + 0.8f * u}, 2 * u, kGlyphInk);
         out.circle({c.x, c.y + 0.8f * u}, 1.2f * u, own);
         out.roundedRect({c.x - 2.4f * u, c.y - 3 * u, 4.8f * u, 3.4f * u}, 0.6f * u, kGlyphInk);
     }},
    {Color::hex(0x2F8FB0FF),  // piercing: an arrow through a cloud
     [](UiDrawList& out, Vec2 c, float u, Color) {
         out.ellipse({c.x - 3 * u, c.y - 1.4f * u, 6 * u, 2.8f * u}, Color::rgba(255, 255, 255, 120));
         out.line({c.x - 3.6f * u, c.y}, {c.x + 2.4f * u, c.y}, 0.6f * u, kGlyphInk);
         out.triangle({c.x + 3.8f * u, c.y}, {c.x + 2 * u, c.y + 1.2f * u}, {c.x + 2 * u, c.y - 1.2f * u}, kGlyphInk);
     }},
    {Color::hex(0xB8322AFF),  // soul thrift: a soul gem
     [](UiDrawList& out, Vec2 c, float u, Color own) {
         out.convex({{c.x, c.y + 3.6f * u}, {c.x + 2.4f * u, c.y}, {c.x, c.y - 3.6f * u}, {c.x - 2.4f * u, c.y}},
                    kGlyphInk);
         // The inner facet is the same diamond at roughly half size in the icon's colour, which
         // turns the solid gem into an outline.
         out.convex({{c.x, c.y + 2 * u}, {c.x + 1.2f * u, c.y}, {c.x, c.y - 2 * u}, {c.x - 1.2f * u, c.y}}, own);
     }},
};
static_assert(std::size(kSkillArt) == kSkillCount, "every skill has its icon");

// Indexes the table without a check, so the caller has to pass 0 to kSkillCount - 1. pictureNumber
// gives -1 for anything else, and its callers test for that first.
Color skillColour(int skill) {
    return kSkillArt[skill].colour;
}

// The skill icons and learnt marks are named "..._<skill>"; the drawing follows the number.
int pictureNumber(const std::string& sprite) {
    size_t at = sprite.find_last_of('_');
    // No underscore, or nothing after the last one: there is no number to read, and -1 means "no
    // picture".
    if (at == std::string::npos || at + 1 >= sprite.size()) return -1;
    int n = 0;
    for (size_t i = at + 1; i < sprite.size(); ++i) {
        // One character that is not a digit spoils the whole number, so a name ending in "_3b"
        // gives -1 and not 3.
        if (sprite[i] < '0' || sprite[i] > '9') return -1;
        n = n * 10 + (sprite[i] - '0');
    }
    // Numbers past the last skill count as no picture too. With nine skills "_8" gives 8 and "_9"
    // gives -1, which keeps the table lookups in bounds.
    return n < kSkillCount ? n : -1;
}

// Draws nothing for -1, so a row whose sprite is not set yet simply has no icon. Otherwise a disc
// in the skill's colour, then its glyph. The glyph's unit is a tenth of the shorter side: the 40
// by 40 icon of a row has radius 20 and u = 4.
void drawSkillIcon(UiDrawList& out, Rect r, int k) {
    if (k < 0) return;
    Vec2 c = r.center();
    float rad = std::min(r.w, r.h) * 0.5f, u = rad / 5;
    out.circle(c, rad, skillColour(k));
    // A pale veil 3 smaller than the disc, which leaves a rim in the full colour.
    out.circle(c, rad - 3, Color::rgba(255, 255, 255, 40));
    kSkillArt[k].glyph(out, c, u, skillColour(k));
}

// The skills list: three columns of whole skills, each skill's four levels one under another.
// Three skills fill a column at the rows' own size; a column of more is scaled to the same
// height, so every skill stays on the screen.
constexpr int kSkillColumns = 3;
// Division rounded up, so that three columns hold every skill: 9 skills give (9 + 2) / 3 = 3 in
// each, and 10 would give 4.
constexpr int kSkillsPerColumn = (kSkillCount + kSkillColumns - 1) / kSkillColumns;
constexpr float kSkillPitch = 50, kSkillGap = 14;  // row to row, and the more between skills
// The distance from the centre of a column's first row to that of its last, for that many skills
// of four levels. Three skills: 11 steps of 50 and 2 gaps of 14, 578 in all.
constexpr float columnSpan(int skills) {
    return static_cast<float>(skills * kSkillLevelsOffered - 1) * kSkillPitch +
           static_cast<float>(skills - 1) * kSkillGap;
}
// With 9 skills this is 1. A tenth skill would put four in a column, spanning 15 * 50 + 3 * 14 =
// 792, and every row would shrink to 578 / 792, about 0.73.
constexpr float kSkillListScale = kSkillsPerColumn <= 3 ? 1.0f : columnSpan(3) / columnSpan(kSkillsPerColumn);
constexpr Vec2 kSkillRowSize{404, 46};

// Where row `slot` of the list sits (slot = skill * 4 + level), the row's centre.
Vec2 skillRowPosition(int slot) {
    // Slots run through one skill's levels before the next skill, and skills fill a column before
    // the next column. Slot 17 is skill 4, level 1: column 1, second group, sixth row, so x = 0
    // and y = 250 - (5 * 50 + 14) = -14.
    const int skill = slot / kSkillLevelsOffered, level = slot % kSkillLevelsOffered;
    const int col = skill / kSkillsPerColumn, group = skill % kSkillsPerColumn;
    const int inCol = group * kSkillLevelsOffered + level;
    const float k = kSkillListScale;
    // The first row's top edge stays put as the list shrinks.
    const float top = 250.0f + kSkillRowSize.y * 0.5f * (1 - k);
    return {-420.0f + 420.0f * static_cast<float>(col),
            top - k * (kSkillPitch * static_cast<float>(inCol) + kSkillGap * static_cast<float>(group))};
}

// Builds one row of the skills list each time UI_Skill's prefab is copied. The row learns its slot
// by counting the rows already under the content, so rows have to be made in slot order, and each
// has to be put under the content before the next is built. The slot then fixes its place, its
// shade and the address of its button. The texts start empty, and the pictures follow whatever
// sprite names the images are given later.
GameObject* buildSkillRow(World& w, const Handlers& h, const Ref<GameObject>& content) {
    int slot = 0;
    // Rows on their way out are left out of the count, so a list rebuilt while the old rows are
    // still waiting to be destroyed starts at slot 0 again. The new row is created after this and
    // has no parent yet, so it does not count itself.
    if (content)
        for (Transform* t : content->transform().children())
            if (!t->gameObject().isDestroying() && t->gameObject().getComponent<ImgSkill>()) ++slot;
    // The copy is placed at the content's origin, so the row's own place is its body's.
    GameObject* root = w.createObject("ImgSkill");
    root->addComponent<UiRect>()->set(Anchor::Stretch, {0, 0}, {0, 0});
    auto* row = root->addComponent<ImgSkill>();
    Image* bg = panel(w, root, "body", Anchor::Center, skillRowPosition(slot), kSkillRowSize,
                      slot % 2 == 0 ? Color::hex(0xF7EDD5FF) : Color::hex(0xEFE2C2FF));
    bg->cornerRadius = 10;
    GameObject* go = &bg->gameObject();
    if (kSkillListScale != 1) go->transform().setLocalScale({kSkillListScale, kSkillListScale, 1});

    Image* icon =
        panel(w, go, "img_icon", Anchor::Left, {28, 0}, {40, 40}, Color::rgba(255, 255, 255), ImageShape::Custom);
    icon->raycastTarget = false;
    // The drawing function is kept inside the image it reads, so it holds a Ref, which turns empty
    // when the image is destroyed. The sprite name is read at each drawing, so a later change of
    // sprite changes the picture.
    Ref<Image> iconRef = icon;
    icon->custom = [iconRef](UiDrawList& out, Rect r) {
        if (iconRef) drawSkillIcon(out, r, pictureNumber(iconRef->sprite));
    };
    row->img_icon = icon;
    row->txt_name = label(w, go, "txt_name", "", 19, kInk, Anchor::Left, {186, 10}, {270, 24}, TextAlign::Left);
    row->txt_info =
        label(w, go, "txt_info", "", 14, Color::hex(0x6B5A3AFF), Anchor::Left, {226, -11}, {350, 22}, TextAlign::Left);
    row->txt_info->wrap = false;

    // This has to match, letter for letter, the addresses that buildSkill registers. The slot is
    // already in the address, so the button's own argument of -1 is not used.
    std::string address = "ImgSkill[" + std::to_string(slot) + "].btnOpen";
    row->btn_open =
        &videoButton(w, go, "btn_open", "领悟", h, address, -1, Anchor::Right, {-50, 10}, {88, 26})->gameObject();
    Image* mark =
        panel(w, go, "img_open", Anchor::Right, {-50, 10}, {84, 26}, Color::rgba(255, 255, 255), ImageShape::Custom);
    // The mark lies on the same spot as the button for learning the level, so it must not catch
    // the presses meant for the button.
    mark->raycastTarget = false;
    Ref<Image> markRef = mark;
    mark->custom = [markRef](UiDrawList& out, Rect r) {
        int k = markRef ? pictureNumber(markRef->sprite) : -1;
        // Without a readable skill number the mark is still drawn, in jade.
        Color c = k >= 0 ? skillColour(k) : kJade;
        out.roundedRect(r, 8, c);
        out.roundedRect({r.x + 3, r.y + 3, r.w - 6, r.h - 6}, 6, Color::rgba(0, 0, 0, 50));
        out.text("已领悟", {r.x + r.w * 0.5f, r.y + r.h - 3}, 18, kPaper, TextAlign::Center);
    };
    row->img_open = mark;
    return root;
}

}  // namespace

// Builds the chores screen and hands its parts to UI_ValueUp, which runs it. Four cards start the
// chores; over them lie three layers, made in the order in which they may cover each other: the
// bar shown while a chore runs, the result, and the question before leaving. Each layer names its
// own control for the back key. Buttons carry only a text address and a number; the handlers
// registered under those addresses in h do the work.
UI_ValueUp* buildValueUp(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_value_up", kShade);
    auto* vu = s->addComponent<UI_ValueUp>();
    GameObject* f = sheet(w, s, "魂技所", h, "UI_ValueUp.btnClose", {1120, 620});
    goesBackBy(s, f, "btn_close");
    moneyChip(w, f, Anchor::TopRight, {-190, -40});
    label(w, f, "hint", "做杂务，练根基。每完成一次，下一次更费时。", 22, Color::hex(0x6B5A3AFF), Anchor::Top, {0, -92},
          {800, 32});
    const char* chores[] = {"洗衣", "做饭", "砍柴", "挑水"};
    // Card i stands for chore i throughout: its caption, its picture, its btn_index, its address
    // and its place in btn_value_up. The centres run from -405 to 405 in steps of 270, so cards
    // 246 wide stand 24 apart.
    for (int i = 0; i < 4; ++i) {
        std::string address = "BtnValueUp[" + std::to_string(i) + "].btnPress";
        Button* card = button(w, f, "btn_value_up" + std::to_string(i), "", h, address, -1, Anchor::Center,
                              {-405.0f + 270.0f * static_cast<float>(i), 6}, {246, 380}, kCard);
        card->gameObject().getComponent<Image>()->cornerRadius = 20;
        GameObject* c = &card->gameObject();
        auto* b = c->addComponent<BtnValueUp>();
        b->btn_index = i;
        // The highlight frame: a solid gold band 6 wide and a fainter one of 3 just inside it. The
        // card's component gets the object, so it can be shown and hidden as a whole.
        Image* lan = art(w, c, "img_lan", Anchor::Stretch, {0, 0}, {12, 12}, [](UiDrawList& out, Rect r) {
            drawFrame(out, r, 6, kGold);
            drawFrame(out, {r.x + 6, r.y + 6, r.w - 12, r.h - 12}, 3, Color::hex(0xE8B84A70));
        });
        b->img_lan = &lan->gameObject();
        label(w, c, "name", chores[i], 34, kCinnabar, Anchor::Top, {0, -36}, {200, 48});
        art(w, c, "icon", Anchor::Top, {0, -125}, {120, 120}, [i](UiDrawList& out, Rect r) { drawChore(out, r, i); });
        b->txt_value = label(w, c, "txt_value", "", 22, kInk, Anchor::Center, {0, -50}, {220, 32});
        b->txt_add = label(w, c, "txt_add", "", 26, kJade, Anchor::Center, {0, -88}, {220, 34});
        b->txt_time = label(w, c, "txt_time", "", 22, Color::hex(0x6B5A3AFF), Anchor::Bottom, {0, 76}, {220, 30});
        // The track has the place and size of the bar made right after it, so it shows wherever
        // the bar does not cover it.
        panel(w, c, "time_track", Anchor::Bottom, {0, 40}, {200, 20}, Color::hex(0x00000040))->cornerRadius = 10;
        Image* bar = panel(w, c, "img_time", Anchor::Bottom, {0, 40}, {200, 20}, kJade);
        bar->cornerRadius = 10;
        bar->raycastTarget = false;
        b->img_time = bar;
        Ref<BtnValueUp> ref = b;
        // The seconds left are asked for at each drawing and appear only while level_up_state is
        // 1. The Ref guards against a card that is already gone.
        art(w, c, "time_left", Anchor::Bottom, {0, 40}, {200, 20}, [ref](UiDrawList& out, Rect r) {
            if (!ref || ref->level_up_state != 1) return;
            out.text("剩余" + std::to_string(ref->currentTime()) + "秒", {r.x + r.w * 0.5f, r.y + r.h + 1}, 18, kPaper,
                     TextAlign::Center);
        });
        vu->btn_value_up.push_back(b);
        // Each card has an address of its own, because the press goes to that card's component and
        // not to the screen. The number the button sends is ignored.
        h.add(address, false, [ref](int) {
            if (ref) ref->btnPress();
        });
    }

    // While a chore runs the other chores are out of reach; the finish-now controls sit where
    // the close control was, and a second close control asks before leaving.
    GameObject* make = node(w, s, "make_layer", Anchor::Stretch, {0, 0}, {0, 0});
    // Invisible, but an image over the whole screen: it takes the presses that would otherwise
    // reach the cards, while the running chore stays in view beneath it.
    make->addComponent<Image>()->color = Color::rgba(0, 0, 0, 0);
    Image* bar = panel(w, make, "bar", Anchor::Bottom, {0, 92}, {1040, 84}, kInk);
    bar->cornerRadius = 20;
    GameObject* mb = &bar->gameObject();
    label(w, mb, "caption", "修炼中……提前完成：", 26, kPaper, Anchor::Left, {170, 0}, {300, 40}, TextAlign::Left);
    // Both ways of finishing early call btnMake; the argument tells them apart, 0 for paying and 1
    // for the video.
    Button* pay =
        button(w, mb, "btn_make_money", "200", h, "UI_ValueUp.btnMake", 0, Anchor::Center, {0, 0}, {200, 60}, kGold);
    // Shifts the caption 20 to the right and makes it 40 narrower, which leaves the left end of
    // the button to the coin.
    if (GameObject* cap = pay->gameObject().findChild("caption"))
        cap->getComponent<UiRect>()->set(Anchor::Stretch, {20, 0}, {-40, 0});
    art(w, &pay->gameObject(), "coin", Anchor::Left, {34, 0}, {40, 40},
        [](UiDrawList& out, Rect r) { drawCoin(out, r.center(), 16); });
    videoButton(w, mb, "btn_make_video", "看视频", h, "UI_ValueUp.btnMake", 1, Anchor::Center, {225, 0}, {200, 60});
    goesBackBy(make, button(w, mb, "btn_close", "离开", h, "UI_ValueUp.btnClose", -1, Anchor::Right, {-80, 0},
                            {130, 60}, kWine));
    vu->make_layer = make;

    GameObject* end = screen(w, s, "end_layer", kShade);
    GameObject* ef = sheet(w, end, "修炼完成", h, "", {660, 460});
    // Closing the result by this cross or the back key goes to btnClose, while the two buttons
    // below go to btnEnd: 0 collects, 1 doubles through a video.
    goesBackBy(end, button(w, ef, "btn_forfeit", "×", h, "UI_ValueUp.btnClose", -1, Anchor::TopRight, {-20, -20},
                           {56, 56}, kInk));
    Image* seal = art(w, ef, "img_end", Anchor::Center, {0, 66}, {150, 150}, [](UiDrawList& out, Rect r) {
        Vec2 c = r.center();
        for (int i = 0; i < 12; ++i)
            out.line(c, c + rotate({0, r.w * 0.5f}, 30.0f * static_cast<float>(i)), 8, Color::hex(0xE8B84A80));
        out.circle(c, r.w * 0.34f, kCinnabar);
        out.circle(c, r.w * 0.28f, Color::hex(0xD8473CFF));
        out.text("功", {c.x, c.y + r.w * 0.2f}, r.w * 0.38f, kGold, TextAlign::Center);
    });
    vu->img_end = &seal->gameObject();
    vu->txt_end[0] = label(w, ef, "txt_end[0]", "", 30, kInk, Anchor::Center, {0, -38}, {500, 44});
    vu->txt_end[1] = label(w, ef, "txt_end[1]", "", 36, kJade, Anchor::Center, {0, -88}, {500, 50});
    vu->btn_end_video =
        &videoButton(w, ef, "btn_end_video", "翻倍", h, "UI_ValueUp.btnEnd", 1, Anchor::Bottom, {-130, 60}, {220, 66})
             ->gameObject();
    Button* collect =
        button(w, ef, "btn_collect", "领取", h, "UI_ValueUp.btnEnd", 0, Anchor::Bottom, {130, 60}, {220, 66});
    auto* row = ef->addComponent<CentredRow>();
    row->items = {vu->btn_end_video, &collect->gameObject()};
    // The same distance as between the two buttons as placed above, at -130 and +130.
    row->pitch = 260;
    vu->end_layer = end;

    GameObject* ts = screen(w, s, "ts_layer", kShade);
    GameObject* tf = sheet(w, ts, "提示", h, "", {640, 340});
    vu->txt_ts = label(w, tf, "txt_ts", "杂务尚未完成，现在离开将前功尽弃。\n确定要离开吗？", 28, kInk, Anchor::Center,
                       {0, 14}, {560, 100});
    button(w, tf, "btn_leave", "离开", h, "UI_ValueUp.btnTS", 0, Anchor::Bottom, {-130, 56}, {200, 64}, kInk);
    // Back on the question is its answer "stay", never "leave".
    Button* stay =
        button(w, tf, "btn_stay", "继续修炼", h, "UI_ValueUp.btnTS", 1, Anchor::Bottom, {130, 56}, {200, 64});
    // The caption of the "stay" button is handed over as well, so the screen can reword the answer
    // together with the question.
    if (GameObject* cap = stay->gameObject().findChild("caption")) vu->txt_ts_stay = cap->getComponent<Text>();
    goesBackBy(ts, stay);
    vu->ts_layer = ts;

    // Ties the addresses used by the buttons above to the methods of this screen. An address is
    // plain text, so renaming a method means changing the strings too; the compiler does not
    // notice a button left behind.
    XH_HANDLER(h, vu, UI_ValueUp, btnMake);
    XH_HANDLER(h, vu, UI_ValueUp, btnEnd);
    XH_HANDLER(h, vu, UI_ValueUp, btnTS);
    XH_HANDLER(h, vu, UI_ValueUp, btnClose);
    return vu;
}

// Builds the equipment screen: four slots in a square on the left, and on the right a panel for
// the chosen piece that UI_Equip fills in and shows. All four slots share one address and send
// their number, so slot i, picture i and table row i have to mean the same piece.
UI_Equip* buildEquip(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_equip", kShade);
    auto* eq = s->addComponent<UI_Equip>();
    GameObject* f = sheet(w, s, "装备", h, "UI_Equip.btnClose", {1120, 620});
    goesBackBy(s, f, "btn_close");
    moneyChip(w, f, Anchor::TopRight, {-190, -40});
    for (int i = 0; i < 4; ++i) {
        const int col = i % 2, row = i / 2;
        // Two columns and two rows, 230 apart: slot 3 is column 1, row 1, at (-170, -120).
        Vec2 pos{-400.0f + 230.0f * static_cast<float>(col), 110.0f - 230.0f * static_cast<float>(row)};
        Button* slot = button(w, f, "img_equip" + std::to_string(i), "", h, "UI_Equip.btnEquip", i, Anchor::Center, pos,
                              {200, 200}, kCard);
        slot->gameObject().getComponent<Image>()->cornerRadius = 18;
        GameObject* c = &slot->gameObject();
        art(w, c, "icon", Anchor::Center, {0, 18}, {120, 120}, [i](UiDrawList& out, Rect r) { drawEquip(out, r, i); });
        art(w, c, "name", Anchor::Bottom, {0, 26}, {180, 30}, [i](UiDrawList& out, Rect r) {
            // The name is looked up when it is drawn, not when the screen is built, so the slots
            // can be built before the tables are there. With no table, or too few rows, the label
            // stays blank.
            CsvManager* csv = CsvManager::Instance();
            if (csv && i < csv->equip_data.rows())
                out.text(csv->equip_data.cell(1, i), {r.x + r.w * 0.5f, r.y + r.h}, 24, kInk, TextAlign::Center);
        });
        // The selection frame starts hidden, since nothing is chosen when the screen is built.
        art(w, c, "img_select", Anchor::Stretch, {0, 0}, {12, 12},
            [](UiDrawList& out, Rect r) { drawFrame(out, r, 6, kGold); })
            ->gameObject()
            .setActive(false);
        eq->img_equip.push_back(c);
    }
    label(w, f, "hint", "选一件装备，\n看看它的本事。", 30, Color::hex(0x8A7650FF), Anchor::Center, {250, 0},
          {420, 120});

    // Made after the hint and large enough to cover it, so showing the panel is enough to hide the
    // hint.
    Image* info = panel(w, f, "info_layer", Anchor::Center, {250, 18}, {520, 440}, kCard);
    info->cornerRadius = 20;
    GameObject* inf = &info->gameObject();
    eq->txt_name = label(w, inf, "txt_name", "", 38, kCinnabar, Anchor::Top, {0, -40}, {460, 52});
    eq->txt_value = label(w, inf, "txt_value", "", 28, kInk, Anchor::Top, {0, -90}, {460, 40});
    eq->txt_info =
        label(w, inf, "txt_info", "", 24, Color::hex(0x4A3E2AFF), Anchor::Center, {0, 30}, {440, 130}, TextAlign::Left);
    label(w, inf, "price", "升级价格", 24, Color::hex(0x6B5A3AFF), Anchor::Bottom, {-130, 140}, {140, 36});
    art(w, inf, "coin", Anchor::Bottom, {-30, 140}, {40, 40},
        [](UiDrawList& out, Rect r) { drawCoin(out, r.center(), 16); });
    eq->txt_money =
        label(w, inf, "txt_money", "", 30, kCinnabar, Anchor::Bottom, {60, 140}, {120, 40}, TextAlign::Left);
    eq->btn_up[0] =
        &button(w, inf, "btn_up0", "升级", h, "UI_Equip.btnUp", 0, Anchor::Bottom, {-120, 60}, {200, 66})->gameObject();
    Button* video = videoButton(w, inf, "btn_up1", "", h, "UI_Equip.btnUp", 1, Anchor::Bottom, {120, 60}, {200, 66});
    eq->btn_up[1] = &video->gameObject();
    // The caption of the video button is made by the kit; it gets a name of its own here and goes
    // to the screen as txt_video, which can then set the text left empty above.
    if (GameObject* cap = video->gameObject().findChild("caption")) {
        cap->setName("txt_video");
        eq->txt_video = cap->getComponent<Text>();
    }
    eq->info_layer = inf;

    XH_HANDLER(h, eq, UI_Equip, btnEquip);
    XH_HANDLER(h, eq, UI_Equip, btnUp);
    XH_HANDLER(h, eq, UI_Equip, btnClose);
    return eq;
}

// Builds the skills screen. The rows are not made here: UI_Skill gets a prefab that builds one per
// copy, and the places, cards and addresses all come from the same slot numbers. The handlers are
// registered now for every slot, before there are any rows.
UI_Skill* buildSkill(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_skill", kPaperDark);
    Image* bg = s->getComponent<Image>();
    bg->shape = ImageShape::VerticalGradient;
    bg->color = Color::hex(0xE9D9B2FF);
    bg->color2 = Color::hex(0xC9B080FF);
    auto* sk = s->addComponent<UI_Skill>();
    Image* bar = panel(w, s, "top_bar", Anchor::Top, {0, -34}, {1280, 68}, kInk, ImageShape::Rect);
    label(w, &bar->gameObject(), "title", "招 式", 38, kGold, Anchor::Center, {0, 0}, {300, 56});
    label(w, &bar->gameObject(), "hint", "观看视频，依次领悟每一层。", 20, kPaperDark, Anchor::Right, {-200, 0},
          {360, 30}, TextAlign::Right);
    goesBackBy(s, button(w, &bar->gameObject(), "btn_close", "返回", h, "UI_Skill.btnClose", -1, Anchor::Left, {90, 0},
                         {140, 52}, kWine));

    // One card behind each skill's four rows (not under the content: its children are the rows).
    art(w, s, "cards", Anchor::Stretch, {0, 0}, {0, 0}, [](UiDrawList& out, Rect r) {
        const Vec2 row = kSkillRowSize * kSkillListScale;
        for (int skill = 0; skill < kSkillCount; ++skill) {
            // The card reaches from the skill's first slot to its last. Skill 0 has rows at y =
            // 250 down to 100, so its card is 150 + 46 + 10 = 206 high and 404 + 12 = 416 wide.
            Vec2 top = skillRowPosition(skill * kSkillLevelsOffered);
            Vec2 bottom = skillRowPosition(skill * kSkillLevelsOffered + kSkillLevelsOffered - 1);
            Vec2 c = r.center();
            Rect card{c.x + top.x - row.x * 0.5f - 6, c.y + bottom.y - row.y * 0.5f - 5, row.x + 12,
                      top.y - bottom.y + row.y + 10};
            out.roundedRect(card, 14, Color::hex(0x6B4A2B40));
            out.rect({card.x + 6, card.y + 8, 4, card.h - 16}, skillColour(skill));
        }
    });
    GameObject* content = node(w, s, "sk_content", Anchor::Center, {0, 0}, {1280, 720});
    sk->sk_content = content;
    Ref<GameObject> contentRef = content;
    // The prefab keeps a pointer to the handlers and uses it whenever a row is copied, so h has to
    // outlive this screen. A copy of h would not see handlers added after this point.
    const Handlers* handlers = &h;
    sk->unitClone = Prefab{
        "ImgSkill", [handlers, contentRef](World& world) { return buildSkillRow(world, *handlers, contentRef); }};
    Ref<UI_Skill> ref = sk;
    // Slot i is looked up among the rows at the time of the press, so the handler keeps working
    // when the list is rebuilt. A slot with no row is ignored.
    for (int i = 0; i < kSkillCount * kSkillLevelsOffered; ++i)
        h.add("ImgSkill[" + std::to_string(i) + "].btnOpen", false, [ref, i](int) {
            if (!ref) return;
            auto rows = ref->rows();
            if (static_cast<size_t>(i) < rows.size()) rows[static_cast<size_t>(i)]->btnOpen();
        });
    XH_HANDLER(h, sk, UI_Skill, btnClose);
    return sk;
}

}  // namespace xh
