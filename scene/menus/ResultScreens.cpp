// The screens over a running battle: the result, the revival offer and the pause.
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Pause.h"
#include "Scripts/screens/UI_Relive.h"
#include "scene/kit/MenuKit.h"
#include "scene/menus/BackKey.h"
#include "scene/menus/MenuScreens.h"

namespace xh {

using namespace menu;

namespace {

// A ribbon banner with big characters, for the win and the loss.
GameObject* banner(World& w, GameObject* parent, const std::string& name, const std::string& words, Color ribbon,
                   Color ink) {
    // The coordinates have y growing upwards, so r.y is the lower edge. The band measures 460 - 2
    // * 46 = 368 by 120 - 36 = 84, just enough to hold the 360 by 80 label below. The callback
    // runs when the banner is drawn, after this function has returned, so it keeps its own copy of
    // the ribbon colour.
    Image* b = art(w, parent, name, Anchor::Top, {0, -10}, {460, 120}, [ribbon](UiDrawList& out, Rect r) {
        const float tail = 46, y = r.y + 18, h = r.h - 36;
        // Each channel drops to 60 percent and the cast cuts off the fraction, so 102 becomes 61.
        Color dark = Color::rgba(static_cast<uint8_t>(ribbon.r * 0.6f), static_cast<uint8_t>(ribbon.g * 0.6f),
                                 static_cast<uint8_t>(ribbon.b * 0.6f));
        // The swallow-tailed ends, tucked behind the band.
        for (float side : {-1.0f, 1.0f}) {
            // On the left, side is -1 and inner becomes r.x + 60, while the band starts at r.x +
            // 46. Each end therefore reaches 14 units under the band, and no gap shows at the
            // join.
            float outer = side < 0 ? r.x : r.x + r.w, inner = outer - side * (tail + 14);
            Vec2 top{outer, y + h - 10}, bottom{outer, y - 10}, notch{outer - side * 22, y + h * 0.5f - 10};
            Vec2 innerTop{inner, y + h - 10}, innerBottom{inner, y - 10};
            // The notch makes the outline concave, so it is cut into three triangles that share
            // the notch point.
            out.triangle(top, innerTop, notch, dark);
            out.triangle(notch, innerTop, innerBottom, dark);
            out.triangle(notch, innerBottom, bottom, dark);
        }
        // The band comes after the ends because later shapes cover earlier ones.
        out.roundedRect({r.x + tail, y, r.w - 2 * tail, h}, 10, ribbon);
    });
    // The words are a child of the banner, so hiding the returned object hides them too.
    Text* t = label(w, &b->gameObject(), "words", words, 58, ink, Anchor::Center, {0, 0}, {360, 80});
    t->shadow = true;
    return &b->gameObject();
}

}  // namespace

UI_End* buildEnd(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_end", kShade);
    auto* end = s->addComponent<UI_End>();
    // The frame shares the sheet's centre and is 12 units larger each way. Created first, it lies
    // behind the sheet and shows as a border 6 units wide.
    panel(w, s, "frame", Anchor::Center, {0, -10}, {732, 452}, kInk)->cornerRadius = 30;
    Image* sheetImg = panel(w, s, "sheet", Anchor::Center, {0, -10}, {720, 440}, kPaper);
    sheetImg->cornerRadius = 26;
    GameObject* f = &sheetImg->gameObject();
    // Both banners sit on the same spot, so the result reads clearly only while one of them is
    // active.
    end->img_win = banner(w, f, "img_win", "胜 利", kCinnabar, kGold);
    end->img_lose = banner(w, f, "img_lose", "败 北", Color::hex(0x5A5A66FF), kPaper);
    label(w, f, "caption_money", "本场收获", 28, Color::hex(0x6B5A3AFF), Anchor::Center, {0, 60}, {300, 40});
    art(w, f, "coin", Anchor::Center, {-150, -10}, {80, 80},
        [](UiDrawList& out, Rect r) { drawCoin(out, r.center(), 34); });
    // Left alignment keeps the start of the sum beside the coin however many digits it has.
    end->txt_money =
        label(w, f, "txt_money", "+ 0", 64, kCinnabar, Anchor::Center, {30, -10}, {260, 90}, TextAlign::Left);
    end->btn_video =
        &videoButton(w, f, "btn_video", "五倍领取", h, "UI_End.btnVideo", -1, Anchor::Bottom, {-150, 70}, {250, 70})
             ->gameObject();
    Button* ok = button(w, f, "btn_ok", "确定", h, "UI_End.btnOK", -1, Anchor::Bottom, {150, 70}, {250, 70});
    auto* row = f->addComponent<CentredRow>();
    row->items = {end->btn_video, &ok->gameObject()};
    // The pitch equals the distance between the offsets -150 and 150 given to the two buttons, so
    // keep these numbers in step.
    row->pitch = 300;
    // The battle's figures on a strip of their own under the sheet.
    panel(w, s, "tally_frame", Anchor::Center, {0, -292}, {732, 116}, kInk)->cornerRadius = 20;
    Image* strip = panel(w, s, "tally", Anchor::Center, {0, -292}, {720, 104}, kPaper);
    strip->cornerRadius = 16;
    // Labels 0, 1 and 2 stand at -235, 0 and 235, each 225 wide with 10 units between them. The
    // 720 wide strip has room for no more than these three.
    for (size_t i = 0; i < end->txt_tally.size(); ++i)
        end->txt_tally[i] =
            label(w, &strip->gameObject(), "txt_tally" + std::to_string(i), "", 21, Color::hex(0x4A3A22FF),
                  Anchor::Center, {-235 + 235 * static_cast<float>(i), 0}, {225, 100}, TextAlign::Left);
    // The buttons name their handlers as text, such as "UI_End.btnOK". Renaming a method means
    // changing that text too, as the compiler does not compare them.
    XH_HANDLER(h, end, UI_End, btnVideo);
    XH_HANDLER(h, end, UI_End, btnOK);
    return end;
}

UI_Relive* buildRelive(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_relive", kShade);
    auto* relive = s->addComponent<UI_Relive>();
    GameObject* f = sheet(w, s, "身受重伤", h, "", {680, 430});
    art(w, f, "img_heart", Anchor::Center, {0, 40}, {140, 120}, [](UiDrawList& out, Rect r) {
        Vec2 c = r.center();
        // All parts are multiples of a tenth of the width. At 140 wide u is 14, and each lobe
        // reaches 2.2 + 2.6 = 4.8 units from the centre, just inside the box.
        float u = r.w / 10;
        out.circle({c.x - 2.2f * u, c.y + 1.2f * u}, 2.6f * u, kCinnabar);
        out.circle({c.x + 2.2f * u, c.y + 1.2f * u}, 2.6f * u, kCinnabar);
        out.triangle({c.x - 4.7f * u, c.y + 0.6f * u}, {c.x + 4.7f * u, c.y + 0.6f * u}, {c.x, c.y - 4.6f * u},
                     kCinnabar);
        // Two paper-coloured strokes share a corner point and so read as one jagged crack through
        // the heart.
        out.line({c.x + 0.3f * u, c.y + 3.4f * u}, {c.x - 0.6f * u, c.y + 0.6f * u}, 0.6f * u, kPaper);
        out.line({c.x - 0.6f * u, c.y + 0.6f * u}, {c.x + 0.6f * u, c.y - 1.4f * u}, 0.6f * u, kPaper);
        out.circle({c.x - 3.0f * u, c.y + 2.2f * u}, 0.7f * u, Color::hex(0xFFFFFF70));
    });
    label(w, f, "hint", "观看视频即可满血复活，继续战斗。\n每场战斗只能复活一次。", 26, kInk, Anchor::Center, {0, -65},
          {560, 80});
    button(w, f, "btn_no", "放弃", h, "UI_Relive.btnNo", -1, Anchor::Bottom, {-140, 62}, {220, 66}, kInk);
    videoButton(w, f, "btn_video", "复活", h, "UI_Relive.btnVideo", -1, Anchor::Bottom, {140, 62}, {220, 66});
    XH_HANDLER(h, relive, UI_Relive, btnNo);
    XH_HANDLER(h, relive, UI_Relive, btnVideo);
    return relive;
}

UI_Pause* buildPause(World& w, GameObject* canvas, Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_pause", kShade);
    auto* pause = s->addComponent<UI_Pause>();
    GameObject* f = sheet(w, s, "暂停", h, "", {600, 400});
    label(w, f, "hint", "中途退出，本场收获将不会带走。", 26, Color::hex(0x6B5A3AFF), Anchor::Center, {0, 65},
          {520, 50});
    // This handler belongs to another screen: buildSettings registers it, so both builders have to
    // be given the same Handlers object.
    button(w, f, "btn_settings", "设置", h, "UI_Settings.show", -1, Anchor::Bottom, {0, 170}, {200, 56}, kJade);
    button(w, f, "btn_exit", "退出战斗", h, "UI_Pause.btnExit", -1, Anchor::Bottom, {-130, 80}, {220, 70}, kInk);
    // Back on the pause screen resumes; leaving the battle takes its own control.
    goesBackBy(s, button(w, f, "btn_continue", "继续战斗", h, "UI_Pause.btnContinue", -1, Anchor::Bottom, {130, 80},
                         {220, 70}));
    XH_HANDLER(h, pause, UI_Pause, btnContinue);
    XH_HANDLER(h, pause, UI_Pause, btnExit);
    return pause;
}

}  // namespace xh
