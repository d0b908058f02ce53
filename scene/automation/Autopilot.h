// The autopilot: a simple player for tests and balance runs. It walks away from the nearest
// threats inside the map and attacks whenever an enemy is in range, only through the joystick
// and the attack control. It plays in one of four bands of skill:
//   skilled  moves at once and well, taps about 6 a second when a target is in range
//   casual   heeds a threat a quarter second after it comes into view (a shot fired, an
//            enemy stepping into sight, a charger winding up) and from then on moves on where
//            it is; taps about 4 a second, picks up only what lies close (and, where the tools
//            decide, never watches the revival video)
//   masher   stands still and presses attack every frame, 60 a second
//   idle     never moves nor attacks
#pragma once
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"

namespace xh {

class Game;
class Automation;
class UI_Game;
class VirtualJoystick;

enum class PlayerBand { Idle, Masher, Casual, Skilled };
const char* bandName(PlayerBand band);
std::optional<PlayerBand> parseBand(const std::string& name);
// A comma-separated list of bands ("casual,skilled"), none repeated; none when a name is wrong.
std::optional<std::vector<PlayerBand>> parseBands(const std::string& list);

// Registers `bot on [idle|masher|casual|skilled]|off` (skilled when none is named; and a
// "bot" part of the `state` line).
void addAutopilot(Game& game, Automation& automation);

// Since when each object has been in sight, for as long as it stays in sight: an object not
// seen in a step is forgotten, and seen again it is new.
class Sightings {
public:
    // Counts `go` as in sight at `step`; returns for how many steps before it has been.
    long long see(GameObject& go, long long step);
    // Closes a step: what was not seen in it is forgotten.
    void endStep();
    void clear();

private:
    struct Seen {
        Ref<GameObject> who;  // empty once the object is gone, so a newcomer at its address is new
        long long since = 0;
    };
    std::unordered_map<const GameObject*, Seen> last_, now_;
};

// Drives the battle controller's hero while it lives: put it on any active object.
class Autopilot : public Component {
public:
    void fixedUpdate() override;
    void update() override;
    void onDestroy() override { release(); }

    void setBand(PlayerBand band);
    PlayerBand band() const { return band_; }
    // Attack presses made so far.
    long long presses() const { return presses_; }

private:
    void release();
    bool mapBox(const UI_Game& game, Vec2& lo, Vec2& hi) const;

    // Holds the stick at `move` (none: let go).
    static void steer(VirtualJoystick& stick, Vec2 move);
    // Whether the player has taken in `go`, in sight since the steps it was seen before.
    bool heeded(Sightings& sightings, GameObject& go) {
        return reaction_ == 0 || sightings.see(go, step_) >= reaction_;
    }

    PlayerBand band_ = PlayerBand::Skilled;
    int pressEvery_ = 8;      // fixed steps between attack presses
    float coinReach_ = 6;     // coins this near are worth a detour when nothing threatens
    long long reaction_ = 0;  // fixed steps from a threat coming into view to the player heeding it
    long long step_ = 0;      // fixed steps played
    Sightings inView_;        // enemies and enemy shots in view
    Sightings charging_;      // chargers seen winding up or dashing
    Ref<VirtualJoystick> stick_;
    int cooldown_ = 0;
    long long presses_ = 0;
    float orbit_ = 1;  // which way to slip round a threat pinned against an edge
};

}  // namespace xh
