// The skills screen: nine skills of four levels as 36 rows copied from one template row.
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
