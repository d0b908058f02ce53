// The skills screen: every skill (SkillKinds.h) at each of its four levels, a row each, copied
// from one template row, ordered by skill, then by level.
#pragma once
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Wiring.h"

namespace xh {

class ImgSkill;

class UI_Skill : public Component {
public:
    Ref<GameObject> sk_content;  // holds the rows
    Prefab unitClone;            // the template row; its root carries an ImgSkill
    void checkWiring(Wiring& w) const override {
        w.require("sk_content", sk_content);
        w.require("unitClone", unitClone);
    }

    void show();
    void dealSkill();
    void btnClose();

    // The live rows under sk_content, in list order.
    std::vector<ImgSkill*> rows() const;
};

}  // namespace xh
