/*
 * Fills one skill row from the skill table and the picture lists, and lets the player learn its
 * level through ui_video. init sets the fixed content once from the two indexes, so these must be
 * set first; dealSkill refreshes only what depends on the learnt level. The continuation given to
 * ui_video stores the new level and then has ui_skill refresh.
 */
#include "Scripts/screens/ImgSkill.h"

#include "Scripts/core/App.h"
#include "Scripts/core/CsvManager.h"
#include "Scripts/core/ResManager.h"
#include "Scripts/core/SkillKinds.h"
#include "Scripts/screens/UI_Skill.h"
#include "Scripts/screens/UI_TS.h"
#include "Scripts/screens/UI_Video.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace xh {

namespace {
std::string skillName(int32_t skill, int32_t level) {
    CsvManager* csv = CsvManager::Instance();
    return csv ? csv->skill_atk_data.cell(0, skillRow(skill, level)) : std::string();
}
std::string nameWithLevel(int32_t skill, int32_t level) {
    return skillName(skill, level) + " Lv." + std::to_string(level + 1);
}
// Returns null for an index outside the list, in which case init leaves the sprite as it was.
const std::string* picture(const std::vector<std::string>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}
}  // namespace

void ImgSkill::init() {
    // The pictures are drawn by name; they come at the size the row gives them.
    if (ResManager* res = ResManager::Instance()) {
        if (auto* p = picture(res->res_skill_brindle, skill_index); p) img_icon->sprite = *p;
        if (auto* p = picture(res->res_skill_brindle_open, skill_index); p) img_open->sprite = *p;
    }
    txt_name->text = nameWithLevel(skill_index, level_index);
    if (CsvManager* csv = CsvManager::Instance())
        txt_info->text = csv->skill_atk_data.cell(1, skillRow(skill_index, level_index));
    dealSkill();
}

// The learnt level counts levels, while level_index starts at zero. With 2 learnt, rows 0 and 1
// show the mark, row 2 the learn control and row 3 neither.
void ImgSkill::dealSkill() {
    const int32_t learnt = App::getSkillLevel(skill_index);
    btn_open->setActive(level_index == learnt);
    img_open->gameObject().setActive(level_index < learnt);
}

void ImgSkill::btnOpen() {
    App* app = App::Instance();
    if (!app) return;
    // By value: the rows are rebuilt each time the screen opens, the learnt level is not.
    const int32_t skill = skill_index, level = level_index;
    app->ui_video->show(104, [skill, level] {
        App::ProfileAction reward;
        // Stored before dealSkill so that the refresh reads the new level; the row with
        // level_index 1 stores 2.
        App::setSkillLevel(skill, level + 1);
        App* a = App::Instance();
        if (!a) return;
        a->ui_skill->dealSkill();
        a->ui_ts->show("领悟 " + nameWithLevel(skill, level));
    });
}

}  // namespace xh
