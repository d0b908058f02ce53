// The learnt skills of the battle in progress, built at each battle start.
#pragma once
#include "_All/Scripts/SingletonBehaviour.h"

namespace xh {

class SkillManager : public SingletonBehaviour<SkillManager> {
public:
};

}  // namespace xh
