// Builders of the menu screens by group; each lays out its screen, wires its fields and
// registers its handlers. Called by buildMenuScene in drawing order.
#pragma once
#include "platform/core/World.h"

namespace xh {

class Handlers;
class UI_End;
class UI_Relive;
class UI_Pause;
class UI_XiaShan;
class UI_DaDian;
class UI_Lian;
class UI_ValueUp;
class UI_Equip;
class UI_Skill;
class UI_Settings;

UI_End* buildEnd(World& w, GameObject* canvas, Handlers& h);
UI_Relive* buildRelive(World& w, GameObject* canvas, Handlers& h);
UI_Pause* buildPause(World& w, GameObject* canvas, Handlers& h);

UI_XiaShan* buildXiaShan(World& w, GameObject* canvas, Handlers& h);
UI_DaDian* buildDaDian(World& w, GameObject* canvas, Handlers& h);
UI_Lian* buildLian(World& w, GameObject* canvas, Handlers& h);

UI_ValueUp* buildValueUp(World& w, GameObject* canvas, Handlers& h);
UI_Equip* buildEquip(World& w, GameObject* canvas, Handlers& h);
UI_Skill* buildSkill(World& w, GameObject* canvas, Handlers& h);

UI_Settings* buildSettings(World& w, GameObject* canvas, Handlers& h);

}  // namespace xh
