/*
 * Rebuilds the list at each opening: the old rows are destroyed, then one row is cloned for each
 * pair of skill and level and told its place before init. dealSkill later refreshes the live rows
 * in place.
 */
#include "Scripts/screens/UI_Skill.h"

#include "Scripts/core/SkillKinds.h"
#include "Scripts/screens/ImgSkill.h"
#include "platform/core/World.h"

namespace xh {

void UI_Skill::show() {
    gameObject().setActive(true);
    sk_content->transform().setLocalPosition({0, 0, 0});
    for (Transform* row : sk_content->transform().children()) world().destroy(&row->gameObject());
    for (int i = 0; i < kSkillCount * kSkillLevelsOffered; ++i) {
        GameObject* go = world().instantiate(unitClone);
        go->setParent(sk_content.get(), false);
        go->setActive(true);
        ImgSkill* row = go->getComponent<ImgSkill>();
        if (!row) continue;
        // With four levels offered, i = 6 gives skill 1 and level 2.
        row->skill_index = i / kSkillLevelsOffered;
        row->level_index = i % kSkillLevelsOffered;
        row->init();
    }
}

void UI_Skill::dealSkill() {
    for (ImgSkill* row : rows()) row->dealSkill();
}

void UI_Skill::btnClose() {
    gameObject().setActive(false);
}

std::vector<ImgSkill*> UI_Skill::rows() const {
    std::vector<ImgSkill*> out;
    for (Transform* t : sk_content->transform().children()) {
        GameObject& go = t->gameObject();
        // A row being destroyed can still be among the children, and dealSkill must not reach it.
        if (go.isDestroying()) continue;
        if (ImgSkill* row = go.getComponent<ImgSkill>()) out.push_back(row);
    }
    return out;
}

}  // namespace xh
