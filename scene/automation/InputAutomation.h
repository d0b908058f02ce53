// Automation of the raw input a window reports, so that a recorded session replays exactly:
//   pointer down|move|up X Y [id=N] [button=NAME] [drag]   window pixels; id 0 is the mouse
//   pad axis N VALUE | pad down|up NAME                     the gamepad's left stick and buttons
//   focus lost                                               the window lost the focus
//   resize W H                                               the window's drawing size changed
//   window W H                                               (headless) play on a W x H drawing
//                                                            surface, as the recorded window did
// Keys are the battle layer's `key down|up NAME`.
#pragma once
#include <string>

namespace xh {

class Game;
class Automation;
struct InputEvent;

void addInputAutomation(Game& game, Automation& automation);

// The script line that replays a window's event, or "" for one that is not replayed (quit,
// the key repeats a held key sends). Numbers are written so that they read back bit for bit.
std::string inputEventLine(const InputEvent& e);

}  // namespace xh
