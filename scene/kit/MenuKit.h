// Pieces shared by the menu screen layouts: handler registration, the framed sheet, and the
// procedural pictures (coins, figures, portraits, icons) the screens are dressed with.
#pragma once
#include <functional>
#include <string>

#include "platform/core/World.h"
#include "scene/Handlers.h"
#include "scene/kit/UiKit.h"

namespace xh::menu {

using namespace ui;

constexpr Color kWine = Color::hex(0x8E2F27FF);
constexpr Color kSky = Color::hex(0x35405EFF);
constexpr Color kMist = Color::hex(0x7D8C6BFF);

// Registers a member handler that takes the control's index, or one that takes none.
template <class T>
void handler(Handlers& h, const std::string& name, T* inst, void (T::*fn)(int)) {
    Ref<T> ref = inst;
    h.add(name, true, [ref, fn](int i) {
        if (T* t = ref.get()) (t->*fn)(i);
    });
}
template <class T>
void handler(Handlers& h, const std::string& name, T* inst, void (T::*fn)()) {
    Ref<T> ref = inst;
    h.add(name, false, [ref, fn](int) {
        if (T* t = ref.get()) (t->*fn)();
    });
}

// Registers `inst`'s member Class::op under the handler name "Class.op", the name written once:
//   XH_HANDLER(h, pause, UI_Pause, btnContinue);   // "UI_Pause.btnContinue"
#define XH_HANDLER(h, inst, Class, op) ::xh::menu::handler(h, #Class "." #op, inst, &Class::op)

// A framed paper sheet in the middle of a screen with its title; a close control at the
// bottom when closeHandler is given.
GameObject* sheet(World& w, GameObject* screen, const std::string& title, const Handlers& h,
                  const std::string& closeHandler, Vec2 size = {900, 560});
// A picture drawn by a callback in its rect.
Image* art(World& w, GameObject* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size,
           std::function<void(UiDrawList&, Rect)> draw);
// A control that plays a rewarded video: a jade button with the play mark before its caption.
Button* videoButton(World& w, GameObject* parent, const std::string& name, const std::string& caption,
                    const Handlers& h, const std::string& handlerName, int index, Anchor a, Vec2 pos,
                    Vec2 size = {240, 64});
// The live currency balance with its coin, for the screens that spend it.
Image* moneyChip(World& w, GameObject* parent, Anchor a, Vec2 pos);

void drawCoin(UiDrawList& out, Vec2 c, float r);
// A small play mark (the rewarded-video controls carry it).
void drawPlayMark(UiDrawList& out, Vec2 c, float r);
// The young disciple standing in r; walkPhase swings the legs (0 stands still).
void drawDisciple(UiDrawList& out, Rect r, float walkPhase, bool faceRight);
// The white-bearded master standing in r.
void drawMaster(UiDrawList& out, Rect r);
// Round portraits for the dialogue box.
void drawDisciplePortrait(UiDrawList& out, Rect r);
void drawMasterPortrait(UiDrawList& out, Rect r);
// Layered mountains along the bottom of r.
void drawMountains(UiDrawList& out, Rect r, Color far, Color near);

}  // namespace xh::menu
