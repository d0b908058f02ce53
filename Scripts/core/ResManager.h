// Picture tables set in the scene. Pictures are drawn procedurally, so a "sprite" here is
// the name of a drawing the interface knows.
#pragma once
#include <string>
#include <vector>

#include "_All/Scripts/SingletonBehaviour.h"

namespace xh {

class ResManager : public SingletonBehaviour<ResManager> {
public:
    std::vector<std::string> res_equip;
    std::vector<std::string> res_equip_small;
    std::vector<std::string> res_skill_atk;
    std::vector<std::string> res_skill_base;
    std::vector<std::string> res_skill_atk_advance;
    std::vector<std::string> res_danyao;
    std::vector<std::string> res_skill_brindle;       // skill icons by skill index
    std::vector<std::string> res_skill_brindle_open;  // overlay on a learnt skill's icon
};

}  // namespace xh
