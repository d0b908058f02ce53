// The notice popup every screen uses for its messages; stays until closed.
#pragma once
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Text;

class UI_TS : public Component {
public:
    Ref<Text> txt_ts;
    void checkWiring(Wiring& w) const override { w.require("txt_ts", txt_ts); }

    void show(const std::string& t_str);
    void btnClose();
};

}  // namespace xh
