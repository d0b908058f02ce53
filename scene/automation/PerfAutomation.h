// Load for QA and benchmarks: `crowd N` keeps N live ordinary enemies of the current battle's
// kinds in the arena, and the `perf` part of `state` reports the recent fixed steps' cost.
#pragma once

namespace xh {

class Game;
class Automation;

// Registers `crowd N|off` (waves and timer held from `crowd N`, 0 included, until `crowd off`)
// and the "perf" part of the `state` line.
void addPerfAutomation(Game& game, Automation& automation);

}  // namespace xh
