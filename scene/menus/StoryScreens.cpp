// The story screens: down the mountain, the hall with its dialogue and level list, and the
// practice room.
#include <cmath>

#include "Scripts/screens/ImgGK.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_Lian.h"
#include "Scripts/screens/UI_XiaShan.h"
#include "scene/kit/MenuKit.h"
#include "scene/menus/BackKey.h"
#include "scene/menus/MenuScreens.h"

namespace xh {

using namespace menu;

namespace {

constexpr Color kWall = Color::hex(0x4A2320FF);
constexpr Color kPillar = Color::hex(0xA8322AFF);
constexpr Color kFloor = Color::hex(0x6E6458FF);

// Paints the hall from back to front, each shape covering those before it. Main positions are
// fractions of r, so the picture follows the size of the screen it is stretched over, while trims
// and edges keep fixed sizes.
void drawHall(UiDrawList& out, Rect r) {
    // The floor takes the lower 36 percent of the picture, as y grows upwards.
    const float floorTop = r.y + r.h * 0.36f;
    out.gradient({r.x, floorTop, r.w, r.y + r.h - floorTop}, Color::hex(0x2E1614FF), kWall, true);
    out.gradient({r.x, r.y, r.w, floorTop - r.y}, kFloor, Color::hex(0x3E3830FF), true);
    for (int i = 1; i < 8; ++i) {
        float x = r.x + r.w * static_cast<float>(i) / 8;
        out.line({x, floorTop}, {r.x + r.w * 0.5f + (x - r.x - r.w * 0.5f) * 1.8f, r.y}, 2, Color::hex(0x00000030));
    }
    // Hanging banners and pillars.
    for (float fx : {0.08f, 0.36f, 0.64f, 0.92f}) {
        float x = r.x + r.w * fx;
        // The pillar begins 10 units below the floor's edge, so that it stands on the floor and
        // not on the line behind it.
        out.rect({x - 26, floorTop - 10, 52, r.y + r.h - floorTop + 10}, kPillar);
        // The capital's upper edge is 24 units below the top, exactly where the ceiling beam drawn
        // later begins.
        out.rect({x - 34, r.y + r.h - 46, 68, 22}, kGold);
        out.rect({x - 34, floorTop - 14, 68, 18}, kGold);
        out.rect({x - 8, floorTop + 10, 6, r.y + r.h - floorTop - 70}, Color::hex(0x00000030));
    }
    // Drawn after the pillars so that it covers their upper ends.
    out.rect({r.x, r.y + r.h - 24, r.w, 24}, Color::hex(0x1E0E0CFF));
    // The red carpet to the dais at the right, where the master stands.
    out.convex({{r.x + r.w * 0.0f, r.y + r.h * 0.25f},
                {r.x + r.w * 0.0f, r.y + r.h * 0.15f},
                {r.x + r.w * 0.7f, r.y + r.h * 0.27f},
                {r.x + r.w * 0.7f, r.y + r.h * 0.31f}},
               Color::hex(0x8E2F27C0));
    // The carpet runs to 70 percent of the width and the dais starts at 66 percent. Drawn later,
    // the dais hides the carpet's end.
    const Rect dais{r.x + r.w * 0.66f, r.y + r.h * 0.29f, r.w * 0.3f, 36};
    out.rect({dais.x - 6, dais.y - 10, dais.w + 12, 12}, Color::hex(0x4A3A22FF));
    out.rect(dais, Color::hex(0x8B6A3EFF));
    out.rect({dais.x, dais.y + dais.h - 8, dais.w, 8}, kGold);
}

void drawDummy(UiDrawList& out, Rect r, Color body, Color band) {
    Vec2 c = r.center();
    // Every measure comes from the height, widths too, so a wider box does not stretch the figure;
    // it stays centred. At 150 high u is 15.
    float u = r.h / 10;
    // The post rises to 4 units and the body starts at 3, so the body drawn over it hides the
    // join.
    out.rect({c.x - 0.3f * u, r.y, 0.6f * u, 4 * u}, Color::hex(0x6B4A2BFF));
    out.rect({c.x - 2.4f * u, r.y, 4.8f * u, 0.6f * u}, Color::hex(0x6B4A2BFF));
    out.roundedRect({c.x - 1.6f * u, r.y + 3 * u, 3.2f * u, 4.4f * u}, 1.2f * u, body);
    out.rect({c.x - 3.2f * u, r.y + 6 * u, 6.4f * u, 0.7f * u}, body);
    out.rect({c.x - 1.6f * u, r.y + 4.8f * u, 3.2f * u, 0.5f * u}, band);
    out.circle({c.x, r.y + 8.3f * u}, 1.3f * u, body);
}

}  // namespace

UI_XiaShan* buildXiaShan(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_xiashan", kInk);
    auto* xs = s->addComponent<UI_XiaShan>();
    // The screen's own background image is turned into the sky instead of adding another one. The
    // pointer is used unchecked, so screen() has to provide an Image.
    Image* sky = s->getComponent<Image>();
    sky->shape = ImageShape::VerticalGradient;
    sky->color = Color::hex(0x6F8FB8FF);
    sky->color2 = Color::hex(0xF0C89AFF);
    art(w, s, "mountains", Anchor::Bottom, {0, 230}, {1280, 460}, [](UiDrawList& out, Rect r) {
        drawMountains(out, r, Color::hex(0x8A97A8FF), Color::hex(0x56705AFF));
        // The road winding down into the valley.
        const Color road = Color::hex(0xD8C49AFF);
        // The road bends, so it is made of two convex pieces that share the edge at 15 percent of
        // the height. Its width shrinks from 18 percent to 5 and then 2, which makes it recede.
        out.convex({{r.x + r.w * 0.44f, r.y},
                    {r.x + r.w * 0.62f, r.y},
                    {r.x + r.w * 0.55f, r.y + r.h * 0.15f},
                    {r.x + r.w * 0.5f, r.y + r.h * 0.15f}},
                   road);
        out.convex({{r.x + r.w * 0.5f, r.y + r.h * 0.15f},
                    {r.x + r.w * 0.55f, r.y + r.h * 0.15f},
                    {r.x + r.w * 0.42f, r.y + r.h * 0.3f},
                    {r.x + r.w * 0.4f, r.y + r.h * 0.3f}},
                   road);
    });
    Image* plaque = panel(w, s, "plaque", Anchor::Top, {0, -80}, {420, 100}, kInk);
    plaque->cornerRadius = 16;
    label(w, &plaque->gameObject(), "title", "下 山", 52, kGold, Anchor::Center, {0, 0}, {380, 90});
    label(w, s, "hint", "下山走走，打听江湖上的消息。", 30, kInk, Anchor::Top, {0, -170}, {800, 50});
    // Both choices go to btnPress and differ only in the index, 0 here and 1 for joining.
    button(w, s, "btn_go", "下山打听", h, "UI_XiaShan.btnPress", 0, Anchor::Center, {-180, -60}, {300, 96});
    button(w, s, "btn_join", "报名入学", h, "UI_XiaShan.btnPress", 1, Anchor::Center, {180, -60}, {300, 96}, kWine);
    goesBackBy(s, button(w, s, "btn_close", "返回", h, "UI_XiaShan.btnClose", -1, Anchor::BottomLeft, {130, 60},
                         {200, 64}, kInk));

    // The waiting layer is a child of the screen and is created after its buttons, so it lies over
    // them. Its own back button has the same place and size as the one it covers.
    GameObject* wait = screen(w, s, "ts_layer", kShade);
    Image* box = panel(w, wait, "box", Anchor::Center, {0, 0}, {560, 300}, kPaper);
    box->cornerRadius = 24;
    label(w, &box->gameObject(), "caption", "下山途中……", 34, kInk, Anchor::Top, {0, -50}, {480, 50});
    // The drawing callbacks outlive this function, so they hold a Ref and test it before each use;
    // without the screen, progress counts as zero. The World is held by plain pointer and has to
    // outlive them.
    Ref<UI_XiaShan> ref = xs;
    World* world = &w;
    art(w, &box->gameObject(), "walker", Anchor::Center, {0, -10}, {440, 120}, [ref, world](UiDrawList& out, Rect r) {
        // The walk is complete when counterTs() reaches 2. At 1, t is 0.5 and the figure stands at
        // 40 + 360 * 0.5 = 220, the middle of the 440 wide box. Later values are capped, so he
        // stops 40 units before the edge.
        float t = ref ? ref->counterTs() / 2.0f : 0;
        float x = r.x + 40 + (r.w - 80) * std::min(t, 1.0f);
        out.rect({r.x, r.y + 6, r.w, 4}, Color::hex(0xB8A47AFF));
        // The figure is 60 wide, so x - 30 centres him on the position; the world's clock drives
        // his steps, apart from the progress.
        drawDisciple(out, {x - 30, r.y + 8, 60, 110}, static_cast<float>(world->time().time()) * 10, true);
    });
    Image* bar =
        panel(w, &box->gameObject(), "progress", Anchor::Bottom, {0, 50}, {440, 18}, kCinnabar, ImageShape::Custom);
    // Uses the same division by 2 and the same cap as the walker, so bar and figure arrive
    // together; change both if the duration changes. At a counter of 0.5 the filled part is 440 *
    // 0.25 = 110 wide.
    bar->custom = [ref](UiDrawList& out, Rect r) {
        out.roundedRect(r, 9, Color::hex(0x00000040));
        float t = ref ? std::min(ref->counterTs() / 2.0f, 1.0f) : 0;
        // At zero progress only the track is drawn, which avoids a rounded shape without width.
        if (t > 0) out.roundedRect({r.x, r.y, r.w * t, r.h}, 9, kCinnabar);
    };
    // Turning back stays possible on the way; the trip then brings nothing.
    goesBackBy(wait, button(w, wait, "btn_close", "返回", h, "UI_XiaShan.btnClose", -1, Anchor::BottomLeft, {130, 60},
                            {200, 64}, kInk));
    xs->ts_layer = wait;

    XH_HANDLER(h, xs, UI_XiaShan, btnPress);
    XH_HANDLER(h, xs, UI_XiaShan, btnClose);
    return xs;
}

UI_DaDian* buildDaDian(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_dadian", kWall);
    auto* hall = s->addComponent<UI_DaDian>();
    // Stretched with zero offsets, the picture fills the whole screen, and drawHall places
    // everything from that rectangle.
    art(w, s, "hall", Anchor::Stretch, {0, 0}, {0, 0}, drawHall);
    Image* plaque = panel(w, s, "plaque", Anchor::Top, {0, -62}, {300, 84}, kInk);
    plaque->cornerRadius = 8;
    label(w, &plaque->gameObject(), "title", "玄衡殿", 46, kGold, Anchor::Center, {0, 0}, {280, 70});
    // The position has to agree with the dais in drawHall. On a 1280 by 720 canvas the feet are at
    // 360 + 16 - 130 = 246 and the dais top at 0.29 * 720 + 36 = 244.8.
    art(w, s, "master", Anchor::Center, {380, 16}, {150, 260}, drawMaster);

    Ref<UI_DaDian> ref = hall;
    World* world = &w;
    GameObject* role = node(w, s, "sp_role", Anchor::Center, {-575, -40}, {120, 220});
    Image* figure = role->addComponent<Image>();
    figure->shape = ImageShape::Custom;
    // The figure is only a picture, so it must not catch taps meant for a control beneath it.
    figure->raycastTarget = false;
    figure->custom = [ref, world](UiDrawList& out, Rect r) {
        if (!ref) return;
        // The phase follows the clock only during the "xz" clip; with any other clip it stays 0
        // and the figure holds one pose.
        float phase = ref->role_clip == "xz" ? static_cast<float>(world->time().time()) * 9 : 0;
        drawDisciple(out, r, phase, ref->role_flip);
    };
    hall->sp_role = role;

    Button* leave = button(w, s, "btn_close", "离开大殿", h, "UI_DaDian.btnClose", -1, Anchor::BottomLeft, {150, 60},
                           {240, 70}, kInk);
    hall->btn_close = &leave->gameObject();
    // The hall can be left by key only once its own leave control is offered.
    goesBackBy(s, leave);
    hall->btn_info =
        &button(w, s, "btn_info", "挑战关卡", h, "UI_DaDian.btnInfo", -1, Anchor::BottomRight, {-150, 60}, {240, 70})
             ->gameObject();

    // The dialogue: a tap anywhere moves it on.
    GameObject* talk = node(w, s, "talk_layer", Anchor::Stretch, {0, 0}, {0, 0});
    // The image is fully transparent and is there to give the button an area to be hit. Created
    // after the leave and level buttons, the layer lies over them and takes their taps while it is
    // active.
    talk->addComponent<Image>()->color = Color::rgba(0, 0, 0, 0);
    talk->addComponent<Button>()->bind("UI_DaDian.btnTalk", -1, h.bind("UI_DaDian.btnTalk", -1));
    panel(w, talk, "box_frame", Anchor::Bottom, {0, 112}, {1136, 196}, kInk)->cornerRadius = 22;
    Image* box = panel(w, talk, "box", Anchor::Bottom, {0, 112}, {1124, 184}, kPaper);
    box->cornerRadius = 18;
    GameObject* b = &box->gameObject();
    // Slot 0 is the disciple on the left and slot 1 the master on the right; code choosing a
    // speaker's portrait depends on this order.
    hall->img_head[0] = &art(w, b, "img_head0", Anchor::Left, {100, 0}, {150, 150}, drawDisciplePortrait)->gameObject();
    hall->img_head[1] = &art(w, b, "img_head1", Anchor::Right, {-100, 0}, {150, 150}, drawMasterPortrait)->gameObject();
    hall->txt_talk = label(w, b, "txt_talk", "", 32, kInk, Anchor::Center, {0, 6}, {760, 130}, TextAlign::Left);
    label(w, b, "next", "点击继续", 20, Color::hex(0x8A7650FF), Anchor::BottomRight, {-230, 22}, {160, 30},
          TextAlign::Right);
    hall->talk_layer = talk;

    // The level list.
    GameObject* info = screen(w, s, "info_layer", kShade);
    GameObject* f = sheet(w, info, "挑战关卡", h, "UI_DaDian.btnInfo_close", {960, 560});
    goesBackBy(info, f, "btn_close");
    // Both arrays are read with the same i, so a new level needs an entry in each, a higher loop
    // limit and room on the sheet.
    const char* numbers[] = {"第一关", "第二关", "第三关"};
    const char* names[] = {"入门考试", "万年灵兽", "老前辈的挑战"};
    for (int i = 0; i < 3; ++i) {
        // Three cards share one class, so each gets its own address, such as "ImgGK[1].btnGK". The
        // same text is used to register the handler at the end of the loop.
        std::string address = "ImgGK[" + std::to_string(i) + "].btnGK";
        Button* card = button(w, f, "img_gk" + std::to_string(i), "", h, address, -1, Anchor::Center,
                              {-290.0f + 290.0f * static_cast<float>(i), 10}, {250, 320}, kWine);
        card->gameObject().getComponent<Image>()->cornerRadius = 18;
        GameObject* c = &card->gameObject();
        label(w, c, "number", numbers[i], 30, kGold, Anchor::Top, {0, -40}, {220, 44});
        // Captures i by value, because the loop variable is gone by the time the seal is drawn.
        art(w, c, "seal", Anchor::Center, {0, 10}, {120, 120}, [i](UiDrawList& out, Rect r) {
            Vec2 m = r.center();
            out.circle(m, r.w * 0.5f, Color::hex(0x00000030));
            out.circle(m, r.w * 0.42f, kPaper);
            // Draws i + 1 dots, 26 apart and centred as a group: the third card has them at -26, 0
            // and 26, the second at -13 and 13.
            for (int k = 0; k <= i; ++k)
                out.circle({m.x + (static_cast<float>(k) - static_cast<float>(i) * 0.5f) * 26, m.y}, 10, kCinnabar);
        });
        label(w, c, "name", names[i], 28, kPaper, Anchor::Bottom, {0, 50}, {230, 44});
        auto* gk = c->addComponent<ImgGK>();
        gk->gk_index = i;
        // The stamp lies across the seal's lower corner, clear of the level's number and name.
        Image* stamp = art(w, c, "img_complete", Anchor::Center, {55, -50}, {110, 54}, [](UiDrawList& out, Rect r) {
            out.roundedRect(r, 8, kJade);
            out.roundedRect({r.x + 4, r.y + 4, r.w - 8, r.h - 8}, 6, Color::hex(0x2E6E58FF));
        });
        // The words are a child of the stamp, so they tilt with it.
        stamp->transform().setLocalRotation(-12);
        label(w, &stamp->gameObject(), "words", "已通关", 24, kPaper, Anchor::Center, {0, 0}, {100, 40});
        gk->img_complete = &stamp->gameObject();
        // Cards are added in level order, so on a fresh list a card's position equals its
        // gk_index.
        hall->img_gk.push_back(gk);
        // The handler stays in the registry and may outlast the card, so it holds a Ref and does
        // nothing once the card is gone. It ignores its argument, as the address already tells the
        // cards apart.
        Ref<ImgGK> ref_gk = gk;
        h.add(address, false, [ref_gk](int) {
            if (ref_gk) ref_gk->btnGK();
        });
    }
    hall->info_layer = info;

    XH_HANDLER(h, hall, UI_DaDian, btnTalk);
    XH_HANDLER(h, hall, UI_DaDian, btnInfo);
    XH_HANDLER(h, hall, UI_DaDian, btnInfo_close);
    XH_HANDLER(h, hall, UI_DaDian, btnClose);
    return hall;
}

UI_Lian* buildLian(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_lian", kShade);
    auto* room = s->addComponent<UI_Lian>();
    GameObject* f = sheet(w, s, "练功房", h, "UI_Lian.btnClose", {980, 580});
    goesBackBy(s, f, "btn_close");
    struct Card {
        const char* title;
        const char* text;
        Color body;
    };
    const Card cards[] = {
        {"练功房", "妖兽车轮来袭，永无止境。\n坚持越久，元宝越多。", Color::hex(0xB58A55FF)},
        {"高级练功房", "元宝掉落三倍！\n观看视频即可进入。", kGold},
    };
    for (int i = 0; i < 2; ++i) {
        // The cards are 400 wide, so centres at -220 and 220 leave 40 units between them.
        float x = i == 0 ? -220.0f : 220.0f;
        Image* card = panel(w, f, i == 0 ? "card_normal" : "card_advanced", Anchor::Center, {x, 0}, {400, 360},
                            Color::hex(0xE9D9B2FF));
        card->cornerRadius = 20;
        GameObject* c = &card->gameObject();
        label(w, c, "title", cards[i].title, 34, kCinnabar, Anchor::Top, {0, -36}, {360, 50});
        // Copied for the callback, which runs after this function has ended and the cards array no
        // longer exists.
        Color body = cards[i].body;
        // The text is wide enough for its longest line (12 characters), so no line breaks
        // inside a word.
        art(w, c, "dummy", Anchor::Center, {-132, 10}, {90, 150},
            [body](UiDrawList& out, Rect r) { drawDummy(out, r, body, kCinnabar); });
        // Twelve characters at size 22 need 264 of the 272 units. The box runs from -84 to 188,
        // between the dummy's edge at -87 and the card's at 200, so a longer line needs a new
        // layout.
        label(w, c, "text", cards[i].text, 22, kInk, Anchor::Center, {52, 10}, {272, 140}, TextAlign::Left);
        // Both buttons call btnPress, with 0 for the normal room and 1 for the advanced one; only
        // the latter is a video button.
        if (i == 0)
            button(w, c, "btn_enter", "进入", h, "UI_Lian.btnPress", 0, Anchor::Bottom, {0, 50}, {220, 64});
        else
            videoButton(w, c, "btn_enter", "进入", h, "UI_Lian.btnPress", 1, Anchor::Bottom, {0, 50}, {220, 64});
    }
    XH_HANDLER(h, room, UI_Lian, btnPress);
    XH_HANDLER(h, room, UI_Lian, btnClose);
    return room;
}

}  // namespace xh
