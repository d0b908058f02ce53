// What an X server really shows of a window, asked past SDL (kept apart: Xlib's macros clash
// with the test framework's names).
#pragma once

struct SDL_Window;

namespace xh::test {

// The window's size as the X server has it; false when the window is not on X11.
bool xWindowSize(SDL_Window* window, int& width, int& height);

}  // namespace xh::test
