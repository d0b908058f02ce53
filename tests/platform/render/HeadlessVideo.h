// Window tests run everywhere: on a real display when there is one, else on SDL's dummy driver
// (the software renderer works there, so drawing and screenshots can still be checked).
#pragma once
#include <cstdlib>

namespace xh::test {

inline void useDummyVideoWithoutDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) setenv("SDL_VIDEODRIVER", "dummy", 0);
}

}  // namespace xh::test
