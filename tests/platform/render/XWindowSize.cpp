/*
 * Reads a window's size straight from the X server through the native handles SDL hands out;
 * builds without XH_TEST_X11 just report false.
 */
#include "tests/platform/render/XWindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace xh::test {

bool xWindowSize(SDL_Window* window, int& width, int& height) {
#ifdef XH_TEST_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes a{};
    // Waits until the server has handled requests already sent, so an earlier resize shows.
    XSync(info.info.x11.display, False);
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

}  // namespace xh::test
