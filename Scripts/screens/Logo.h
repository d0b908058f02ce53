// The first-run agreement screen: agree (1) records it and starts the host; decline (0) quits.
#pragma once
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Logo : public Component {
public:
    // What "quit the application" does; set by the program driver.
    std::function<void()> quitApplication;
    void checkWiring(Wiring& w) const override { w.require("quitApplication", quitApplication); }

    void btnPress(int index);
};

}  // namespace xh
