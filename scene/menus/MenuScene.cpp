// Layouts of the menu screens. Every control is bound by handler name and index.
#include "scene/menus/MenuScene.h"

#include <algorithm>

#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/screens/Logo.h"
#include "Scripts/screens/UI_Change.h"
#include "Scripts/screens/UI_Cover.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Equip.h"
#include "Scripts/screens/UI_Help.h"
#include "Scripts/screens/UI_Lian.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_Pause.h"
#include "Scripts/screens/UI_Relive.h"
#include "Scripts/screens/UI_Role.h"
#include "Scripts/screens/UI_Settings.h"
#include "Scripts/screens/UI_Skill.h"
#include "Scripts/screens/UI_TS.h"
#include "Scripts/screens/UI_Teach.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "Scripts/screens/UI_Video.h"
#include "Scripts/screens/UI_XiaShan.h"
#include "_All/Scripts/UIGradient.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "scene/Handlers.h"
#include "scene/battle/BattleScene.h"
#include "scene/kit/MenuKit.h"
#include "scene/menus/BackKey.h"
#include "scene/menus/MenuScreens.h"

namespace xh {

namespace {

using namespace menu;

// Starts from the plain layer that screen() makes and restyles the Image already on it into a
// gradient, so the sky is also the background that stops the pointer. The objects are added back
// to front: peaks, title, then controls.
UI_Cover* buildCover(World& w, GameObject* canvas, const Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_cover", kInk);
    Image* sky = s->getComponent<Image>();
    sky->shape = ImageShape::VerticalGradient;
    sky->color = Color::hex(0x2B2F55FF);
    sky->color2 = Color::hex(0xC9774BFF);
    // Distant peaks.
    for (int i = 0; i < 5; ++i) {
        // Their tops stay behind the start button (its upper edge is 285 above the bottom).
        Image* peak = panel(w, s, "peak", Anchor::Bottom, {-520.0f + 260.0f * static_cast<float>(i), 120}, {420, 300},
                            Color::hex(0x1E2236E0), ImageShape::Custom);
        // The five peaks are centred 260 apart and are 420 wide, so neighbours overlap by 160.
        // Each is 300 high around a centre 120 above the bottom, which puts its top at 270, 15
        // below the button's edge. The callback receives only the list and the rect, so it names
        // its colour itself.
        peak->custom = [](UiDrawList& out, Rect r) {
            out.triangle({r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w * 0.5f, r.y + r.h}, Color::hex(0x1E2236E0));
        };
    }
    Text* title = label(w, s, "title", "玄衡学院", 120, kGold, Anchor::Center, {0, 150}, {900, 160});
    title->gameObject().addComponent<UIGradient>(Color::hex(0xFFE9A8FF), Color::hex(0xC07A1EFF));
    title->shadow = true;
    title->outline = true;
    label(w, s, "subtitle", "收徒·修炼·降妖", 36, kPaper, Anchor::Center, {0, 50}, {900, 60});
    button(w, s, "btn_start", "开始游戏", h, "UI_Cover.btnStart", -1, Anchor::Center, {0, -120}, {320, 90});
    auto* cover = s->addComponent<UI_Cover>();
    // The two music controls share one place and one handler and differ only in caption, colour
    // and index, 0 or 1. UI_Cover receives both objects because just one of them can sensibly be
    // shown at a time.
    cover->btn_set_on = &button(w, s, "btn_set_on", "音乐：开", h, "UI_Cover.btnSet", 0, Anchor::TopRight, {-120, -60},
                                {200, 60}, kJade)
                             ->gameObject();
    cover->btn_set_off = &button(w, s, "btn_set_off", "音乐：关", h, "UI_Cover.btnSet", 1, Anchor::TopRight,
                                 {-120, -60}, {200, 60}, kInk)
                              ->gameObject();
    label(w, s, "version", "v0.1", 22, kPaperDark, Anchor::BottomRight, {-60, 30}, {120, 30});
    return cover;
}

// The sheet is made without a close control and the layer gets no BackKey, so pressBack returns
// false here and the player has to choose one of the two buttons. Both call Logo.btnPress, with 1
// for agreeing and 0 for refusing. On a canvas 720 high the sheet's border ends at 626, just under
// the music control's lower edge at 630, so a taller sheet would cover it.
Logo* buildLogo(World& w, GameObject* canvas, const Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_logo", kShade);
    // Low enough to leave the title's music control (top right) in sight and in reach.
    GameObject* frame = sheet(w, s, "用户协议与隐私政策", h, "", {960, 520});
    Text* body = label(w, frame, "body",
                       "欢迎来到玄衡学院！\n本游戏为单机游戏，进度只保存在本机。游戏内的激励视频广告由设备上的"
                       "广告服务提供，观看与否完全由您决定。我们不收集、不上传您的任何个人信息。\n"
                       "点击“同意”即表示您已阅读并同意上述条款。",
                       28, kInk, Anchor::Center, {0, 30}, {820, 260}, TextAlign::Left);
    body->verticalAlign = VerticalAlign::Top;
    button(w, frame, "btn_agree", "同意", h, "Logo.btnPress", 1, Anchor::Bottom, {160, 70}, {220, 70});
    button(w, frame, "btn_refuse", "拒绝", h, "Logo.btnPress", 0, Anchor::Bottom, {-160, 70}, {220, 70}, kInk);
    return s->addComponent<Logo>();
}

// The pictures on the hub's controls, by the index they pass.
void drawNavIcon(UiDrawList& out, Rect r, int index) {
    // Pictures are laid out around the centre in units of a tenth of the shorter side, so
    // coordinates from -5 to 5 fill the frame. On a large hub control the icon is 85 across and u
    // is 8.5; on a small one it is 65 and u is 6.5.
    Vec2 c = r.center();
    float u = std::min(r.w, r.h) / 10;
    const Color light = kPaper, dark = Color::hex(0x5A1A15FF);
    // The cases match the index column of the table in buildMain, which also goes to
    // UI_Main.btnMain. Renumbering a control there without changing its case here gives it another
    // control's picture.
    switch (index) {
        case 10:  // the hall's roof
            out.convex({{c.x - 5 * u, c.y + 1 * u},
                        {c.x + 5 * u, c.y + 1 * u},
                        {c.x + 3 * u, c.y + 3.2f * u},
                        {c.x - 3 * u, c.y + 3.2f * u}},
                       kGold);
            out.rect({c.x - 3.6f * u, c.y - 3.5f * u, 7.2f * u, 4.5f * u}, light);
            out.rect({c.x - 1 * u, c.y - 3.5f * u, 2 * u, 3 * u}, dark);
            break;
        case 12:  // the mountain road
            out.triangle({c.x - 5 * u, c.y - 3.5f * u}, {c.x + 1 * u, c.y - 3.5f * u}, {c.x - 2 * u, c.y + 2.5f * u},
                         light);
            out.triangle({c.x - 1.5f * u, c.y - 3.5f * u}, {c.x + 5 * u, c.y - 3.5f * u}, {c.x + 2 * u, c.y + 3.5f * u},
                         kPaperDark);
            out.circle({c.x + 3.5f * u, c.y + 3 * u}, 0.9f * u, kGold);
            break;
        case 1:  // a training post
            out.rect({c.x - 0.4f * u, c.y - 4 * u, 0.8f * u, 7 * u}, light);
            out.rect({c.x - 3.2f * u, c.y + 0.5f * u, 6.4f * u, 0.8f * u}, light);
            out.circle({c.x, c.y + 3.4f * u}, 1.3f * u, kGold);
            break;
        case 0:  // a flame of inner strength
            out.convex({{c.x, c.y + 4 * u},
                        {c.x + 2.6f * u, c.y - 0.5f * u},
                        {c.x + 1.6f * u, c.y - 3.2f * u},
                        {c.x - 1.6f * u, c.y - 3.2f * u},
                        {c.x - 2.6f * u, c.y - 0.5f * u}},
                       kGold);
            // The pale core shares the outer flame's axis and has to come second, or the gold
            // shape would hide it.
            out.convex({{c.x, c.y + 1.2f * u},
                        {c.x + 1.2f * u, c.y - 1.2f * u},
                        {c.x, c.y - 3 * u},
                        {c.x - 1.2f * u, c.y - 1.2f * u}},
                       light);
            break;
        case 2:  // a boot
            out.rect({c.x - 1.6f * u, c.y - 1.5f * u, 3 * u, 5 * u}, light);
            out.roundedRect({c.x - 1.6f * u, c.y - 3.6f * u, 5 * u, 2.4f * u}, u, light);
            out.rect({c.x - 1.8f * u, c.y + 2.8f * u, 3.4f * u, 0.8f * u}, kGold);
            break;
        case 3:  // the disciple's figure
            out.circle({c.x, c.y + 2.2f * u}, 1.6f * u, light);
            out.convex({{c.x - 3 * u, c.y - 3.8f * u},
                        {c.x + 3 * u, c.y - 3.8f * u},
                        {c.x + 1.8f * u, c.y + 0.3f * u},
                        {c.x - 1.8f * u, c.y + 0.3f * u}},
                       kGold);
            break;
        // Reached by index 4, and by any index without a case of its own. The blade lies on the
        // diagonal through the centre; the guard crosses it at a right angle, its middle at -2.2 u
        // on both axes.
        default:  // a sword
            out.line({c.x - 3.5f * u, c.y - 3.5f * u}, {c.x + 3.2f * u, c.y + 3.2f * u}, 0.9f * u, light);
            out.line({c.x - 3.2f * u, c.y - 1.2f * u}, {c.x - 1.2f * u, c.y - 3.2f * u}, 0.8f * u, kGold);
            out.circle({c.x - 3.8f * u, c.y - 3.8f * u}, 0.6f * u, kGold);
            break;
    }
}

// Builds the hub: backdrop first, then the top bar, then the seven large controls. Bar items are
// children of the bar, so their anchors are measured from its edges. The parts whose content or
// visibility changes at run time are stored in UI_Main: the balance text, the two music controls
// and the marker by the purse.
UI_Main* buildMain(World& w, GameObject* canvas, const Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_main", kInk);
    Image* bg = s->getComponent<Image>();
    bg->shape = ImageShape::VerticalGradient;
    bg->color = Color::hex(0x2F3A5CFF);
    bg->color2 = Color::hex(0xC98E62FF);
    auto* m = s->addComponent<UI_Main>();
    art(w, s, "sun", Anchor::Center, {470, -170}, {200, 200}, [](UiDrawList& out, Rect r) {
        out.circle(r.center(), r.w * 0.5f, Color::hex(0xF6D38A60));
        out.circle(r.center(), r.w * 0.36f, Color::hex(0xF9E2A8C0));
    });
    art(w, s, "mountains", Anchor::Bottom, {0, 170}, {1280, 340},
        [](UiDrawList& out, Rect r) { drawMountains(out, r, Color::hex(0x6E6A7EFF), Color::hex(0x3E4A46FF)); });
    Image* bar = panel(w, s, "top_bar", Anchor::Top, {0, -44}, {1280, 88}, Color::hex(0x1B1A24C0), ImageShape::Rect);
    art(w, &bar->gameObject(), "img_money", Anchor::Left, {60, 0}, {50, 50},
        [](UiDrawList& out, Rect r) { drawCoin(out, r.center(), 22); });
    label(w, &bar->gameObject(), "money_tag", "元宝", 26, kPaperDark, Anchor::Left, {120, 0}, {80, 40});
    // Starts as "0" and shows whatever is written to it later, unlike moneyChip, which reads the
    // balance as it draws.
    m->txt_money =
        label(w, &bar->gameObject(), "txt_money", "0", 34, kGold, Anchor::Left, {250, 0}, {180, 50}, TextAlign::Left);
    label(w, &bar->gameObject(), "name", "玄衡学院", 40, kPaper, Anchor::Center, {0, 0}, {400, 60})
        ->gameObject()
        .addComponent<UIGradient>(Color::hex(0xFFF6DDFF), Color::hex(0xD9B26AFF));
    m->btn_set_on = &button(w, &bar->gameObject(), "btn_set_on", "音乐：开", h, "UI_Main.btnSet", 0, Anchor::Right,
                            {-120, 0}, {180, 56}, kJade)
                         ->gameObject();
    m->btn_set_off = &button(w, &bar->gameObject(), "btn_set_off", "音乐：关", h, "UI_Main.btnSet", 1, Anchor::Right,
                             {-120, 0}, {180, 56}, kInk)
                          ->gameObject();
    button(w, &bar->gameObject(), "btn_settings", "设置", h, "UI_Settings.show", -1, Anchor::Right, {-310, 0},
           {150, 56}, kInk);
    // The daily reward marker sits by the purse.
    m->img_sign_new = &panel(w, &bar->gameObject(), "img_sign_new", Anchor::Left, {82, 20}, {18, 18},
                             Color::hex(0xFF4040FF), ImageShape::Circle)
                           ->gameObject();

    // One row of the table below. The index does double duty: it is the argument the button passes
    // to UI_Main.btnMain and the key by which drawNavIcon picks the picture.
    struct Nav {
        const char* name;
        const char* caption;
        int index;
        Vec2 pos;
        Vec2 size;
        Color color;
    };
    // The large controls stand 300 apart, leaving gaps of 40, and the small ones 240 apart,
    // leaving gaps of 30. Widening either size without moving the positions in the table closes
    // those gaps.
    const Vec2 big{260, 170}, small{210, 130};
    const Nav navs[] = {
        {"btn_dadian", "大殿", 10, {-300, 140}, big, kWine},
        {"btn_xiashan", "下山", 12, {0, 140}, big, kWine},
        {"btn_lian", "练功房", 1, {300, 140}, big, kWine},
        {"btn_value_up", "魂技所", 0, {-360, -80}, small, Color::hex(0x2E5E6EFF)},
        {"btn_equip", "装备", 2, {-120, -80}, small, Color::hex(0x2E5E6EFF)},
        {"btn_role", "属性", 3, {120, -80}, small, Color::hex(0x2E5E6EFF)},
        {"btn_skill", "招式", 4, {360, -80}, small, Color::hex(0x2E5E6EFF)},
    };
    for (const Nav& n : navs) {
        Button* b =
            button(w, s, n.name, n.caption, h, "UI_Main.btnMain", n.index, Anchor::Center, n.pos, n.size, n.color);
        GameObject* go = &b->gameObject();
        // button() stretches its caption over the whole face, so it is moved to the lower part to
        // leave room for the icon. On a control 170 high the caption covers 6.8 to 68 above the
        // bottom edge and the icon about 69.7 to 154.7, so the two only just clear each other. The
        // font size drops from 0.45 to 0.24 of the height, here 40.
        if (GameObject* cap = go->findChild("caption")) {
            cap->getComponent<UiRect>()->set(Anchor::Bottom, {0, n.size.y * 0.22f}, {n.size.x, n.size.y * 0.36f});
            cap->getComponent<Text>()->fontSize = static_cast<int>(n.size.y * 0.24f);
        }
        // Copied so that the callback holds its own value: it runs when the icon is drawn, after
        // the loop and the local table are gone, and a captured reference to n would dangle.
        int index = n.index;
        art(w, go, "icon", Anchor::Top, {0, -n.size.y * 0.34f}, {n.size.y * 0.5f, n.size.y * 0.5f},
            [index](UiDrawList& out, Rect r) { drawNavIcon(out, r, index); });
    }
    return m;
}

// A message box with a single way out. The sheet gets no close control of its own, since the
// confirm button does that job, and the text starts empty, to be filled through txt_ts.
UI_TS* buildNotice(World& w, GameObject* canvas, const Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_ts", kShade);
    GameObject* frame = sheet(w, s, "提示", h, "", {720, 360});
    auto* ts = s->addComponent<UI_TS>();
    ts->txt_ts = label(w, frame, "txt_ts", "", 30, kInk, Anchor::Center, {0, 10}, {620, 160});
    ts->txt_ts->outlineMarkup = true;  // the yellow of highlighted words reads on the cream sheet
    ts->txt_ts->markupOutlineColor = kInk;
    // Registers the confirm button as the way back, so the back key clicks this very button and
    // runs the same UI_TS.btnClose. It also does nothing while the button is hidden or disabled.
    goesBackBy(s, button(w, frame, "btn_ok", "确定", h, "UI_TS.btnClose", -1, Anchor::Bottom, {0, 56}, {200, 64}));
    return ts;
}

// A black layer over the screens built before it. It starts fully transparent, and its opacity is
// changed through the stored CanvasGroup. It has no BackKey, so while it is active and topmost
// pressBack stops at it and returns false instead of reaching the screens beneath.
UI_Change* buildChange(World& w, GameObject* canvas) {
    GameObject* s = screen(w, canvas, "ui_change", Color::rgba(0, 0, 0));
    auto* c = s->addComponent<UI_Change>();
    c->canvasGroup = s->addComponent<CanvasGroup>();
    c->canvasGroup->setAlpha(0);
    return c;
}

// Shared layout for screens that hold fixed text and one button; T is the component that handles
// closing. The close string has to be the name under which T's handler is registered,
// "UI_Teach.btnClose" for UI_Teach, because the compiler cannot check the two against each other.
template <class T>
T* buildOverlay(World& w, GameObject* canvas, const char* name, const char* title, const char* body, const Handlers& h,
                const std::string& close, const char* closeCaption) {
    GameObject* s = screen(w, canvas, name, kShade);
    GameObject* frame = sheet(w, s, title, h, "", {960, 600});
    Text* t = label(w, frame, "body", body, 28, kInk, Anchor::Center, {0, 10}, {840, 360}, TextAlign::Left);
    t->verticalAlign = VerticalAlign::Top;
    t->outlineMarkup = true;
    t->markupOutlineColor = kInk;
    goesBackBy(s, button(w, frame, "btn_close", closeCaption, h, close, -1, Anchor::Bottom, {0, 56}, {220, 64}));
    return s->addComponent<T>();
}

UI_Role* buildRole(World& w, GameObject* canvas, const Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_role", kShade);
    GameObject* frame = sheet(w, s, "弟子属性", h, "UI_Role.btnClose", {900, 600});
    // Finds the control by the name that sheet() gives it. A name that does not match leaves the
    // BackKey without a control, and pressBack then returns false.
    goesBackBy(s, frame, "btn_close");
    auto* r = s->addComponent<UI_Role>();
    label(w, frame, "hp_tag", "生命", 28, kCinnabar, Anchor::TopLeft, {120, -130}, {120, 40});
    r->txt_hp = label(w, frame, "txt_hp", "", 28, kInk, Anchor::TopLeft, {260, -130}, {160, 40}, TextAlign::Left);
    label(w, frame, "mp_tag", "魂力", 28, kJade, Anchor::TopLeft, {520, -130}, {120, 40});
    r->txt_mp = label(w, frame, "txt_mp", "", 28, kInk, Anchor::TopLeft, {660, -130}, {160, 40}, TextAlign::Left);
    for (int i = 0; i < 6; ++i) {
        // Fills two columns row by row: even indices go left and odd ones right, and the row is
        // the index halved. Index 5 lands at x 640 in row 2, so y is -340. The labels are 340
        // wide, which keeps the columns 50 apart.
        float x = i % 2 == 0 ? 250.0f : 640.0f;
        const int row = i / 2;
        float y = -200.0f - 70.0f * static_cast<float>(row);
        r->txt_value[static_cast<size_t>(i)] = label(w, frame, "txt_value[" + std::to_string(i) + "]", "", 28, kInk,
                                                     Anchor::TopLeft, {x, y}, {340, 44}, TextAlign::Left);
    }
    return r;
}

// Both buttons call UI_Video.btnVideo, with 1 to watch and 0 to close. The back key is tied to the
// closing one, so pressing it can never start a video.
UI_Video* buildVideo(World& w, GameObject* canvas, const Handlers& h) {
    GameObject* s = screen(w, canvas, "ui_video", kShade);
    GameObject* frame = sheet(w, s, "观看视频", h, "", {760, 400});
    auto* v = s->addComponent<UI_Video>();
    v->txt_video = label(w, frame, "txt_video", "", 30, kInk, Anchor::Center, {0, 10}, {660, 160});
    button(w, frame, "btn_watch", "观看", h, "UI_Video.btnVideo", 1, Anchor::Bottom, {150, 56}, {220, 64}, kJade);
    goesBackBy(s, button(w, frame, "btn_close", "关闭", h, "UI_Video.btnVideo", 0, Anchor::Bottom, {-150, 56},
                         {220, 64}, kInk));
    return v;
}

}  // namespace

// Works in three stages: create the canvas, build each screen under it while storing it in App,
// then register the handlers of the screens laid out here. App must already exist, as its instance
// is used without a check. The returned canvas is the object whose children pressBack searches.
GameObject* buildMenuScene(World& w, Handlers& h) {
    App* app = App::Instance();
    GameObject* canvas = w.createObject("Canvas");
    canvas->addComponent<Canvas>();

    // Bottom to top: later screens draw over earlier ones and take the pointer first.
    app->ui_game = buildBattleScene(w, canvas, h);
    // The build order also decides who answers the back key: pressBack walks the canvas's children
    // from the last to the first and stops at the first active one. Moving a line here changes
    // both what covers what and which screen closes.
    app->ui_cover = buildCover(w, canvas, h);
    app->ui_main = buildMain(w, canvas, h);
    app->ui_dadian = buildDaDian(w, canvas, h);
    app->ui_xiashan = buildXiaShan(w, canvas, h);
    app->ui_lian = buildLian(w, canvas, h);
    app->ui_value_up = buildValueUp(w, canvas, h);
    app->ui_equip = buildEquip(w, canvas, h);
    app->ui_skill = buildSkill(w, canvas, h);
    app->ui_role = buildRole(w, canvas, h);
    app->ui_end = buildEnd(w, canvas, h);
    app->ui_relive = buildRelive(w, canvas, h);
    app->ui_pause = buildPause(w, canvas, h);
    app->ui_teach = buildOverlay<UI_Teach>(w, canvas, "ui_teach", "战斗指南",
                                           "· 拖动左下角的摇杆（或 WASD / 方向键）移动。\n· 点击攻击键（或按 "
                                           "X）向最近的敌人出手，魂力足够时施展已领悟的招式。\n"
                                           "· 坚持到倒计时结束，击败首领即可获胜。",
                                           h, "UI_Teach.btnClose", "开始战斗");
    // The colour tags mark a word in yellow, which would be faint on the paper; the ink outline
    // that buildOverlay switches on for marked-up text keeps it readable.
    app->ui_help = buildOverlay<UI_Help>(
        w, canvas, "ui_help", "入门须知",
        "· 在<color=#FFFF00FF>魂技所</color>做杂务提升属性。\n· 用元宝升级装备，速度超过 40 后可去学习招式。\n"
        "· 下山打听消息，再去大殿听师父吩咐、挑战关卡。\n· 练功房可无限练习，赚取元宝。",
        h, "UI_Help.btnClose", "知道了");
    app->ui_settings = buildSettings(w, canvas, h);
    app->ui_video = buildVideo(w, canvas, h);
    app->ui_logo = buildLogo(w, canvas, h);
    app->ui_ts = buildNotice(w, canvas, h);
    app->ui_change = buildChange(w, canvas);
    // Comes last so that it lies over everything, the black transition layer included, and its
    // background keeps the pointer from all screens below. It has no component of its own, so App
    // holds the bare object.
    GameObject* load = screen(w, canvas, "ui_load", kShade);
    label(w, load, "load_text", "加载中……", 40, kPaper, Anchor::Center, {0, 0}, {400, 80});
    app->ui_load = load;

    // Registration has to follow the building, because each handler needs the screen instance it
    // calls. The buttons were bound earlier by name alone, so their strings must equal the
    // "Class.op" text the macro forms, such as "UI_Cover.btnSet". The compiler checks that the
    // member exists, but not that a button's string matches. Each handler keeps a Ref, so a call
    // after its screen is destroyed does nothing.
    XH_HANDLER(h, app->ui_cover.get(), UI_Cover, btnSet);
    XH_HANDLER(h, app->ui_cover.get(), UI_Cover, btnStart);
    XH_HANDLER(h, app->ui_main.get(), UI_Main, btnSet);
    XH_HANDLER(h, app->ui_main.get(), UI_Main, btnMain);
    XH_HANDLER(h, app->ui_ts.get(), UI_TS, btnClose);
    XH_HANDLER(h, app->ui_logo.get(), Logo, btnPress);
    XH_HANDLER(h, app->ui_help.get(), UI_Help, btnClose);
    XH_HANDLER(h, app->ui_teach.get(), UI_Teach, btnClose);
    XH_HANDLER(h, app->ui_role.get(), UI_Role, btnClose);
    XH_HANDLER(h, app->ui_video.get(), UI_Video, btnVideo);
    return canvas;
}

}  // namespace xh
