// A sound player on an object: plays one named clip, looping or once. The clips and the
// device live in AudioSystem; without a device (headless, or none present) the source keeps
// the same state so the game behaves identically.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/Synth.h"
#include "platform/core/Component.h"
#include "platform/core/System.h"

namespace xh {

class World;

// Plays clips by name; the null backend (the default) only keeps state.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Returns a channel handle, or -1.
    virtual int play(const std::string& /*clip*/, bool /*loop*/, float /*volume*/) { return -1; }
    virtual void stop(int /*channel*/) {}
    // Changes the volume of a channel that is playing.
    virtual void setVolume(int /*channel*/, float /*volume*/) {}
    virtual bool isPlaying(int /*channel*/) const { return false; }
    // A backend that makes sound wants the samples of every clip; the silent one does not, so
    // headless runs never synthesize.
    virtual bool wantsSamples() const { return false; }
    virtual void addClip(const std::string& /*name*/, SynthClip /*clip*/) {}
};

class AudioSource;

// What a source plays, for the player's two volume settings.
enum class AudioBus { Music, Effects };

// The clips a game registers by name, the backend that plays them, and the volume of each
// bus (0..1, default 1), which scales every source on it, playing ones at once.
//
// A backend that wants samples gets them from a thread of their own, so that no frame waits
// for synthesis: clips are made in the order they were registered (an on-demand clip only once
// a source first plays it) and handed to the backend on the game's thread, at the next frame
// (update) after they are done. Until then a source of that clip is silent; a looping one (the
// music) starts as soon as its clip arrives, and so does one that was playing when the backend
// came. ClipMakers must therefore be safe to call from another thread (pure functions).
class AudioSystem : public System {
public:
    using ClipMaker = std::function<SynthClip()>;

    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& of(World& world);
    // A new backend receives every clip registered so far.
    void setBackend(std::unique_ptr<AudioBackend> b);
    AudioBackend& backend() { return *backend_; }
    // Registering a name again replaces its clip. An on-demand clip is made when first played.
    void registerClip(const std::string& name, ClipMaker make, bool onDemand = false);
    bool hasClip(const std::string& name) const { return makers_.count(name) != 0; }

    // Hands the clips made since the last frame to the backend.
    void update(World& world) override;
    // Waits until every clip asked for so far is made and handed over (tests, benchmarks).
    void settle();

    // Clamped to 0..1.
    void setVolume(AudioBus bus, float volume);
    float volume(AudioBus bus) const { return volumes_[static_cast<size_t>(bus)]; }

private:
    friend class AudioSource;
    struct Maker;  // the synthesis thread and its queues
    struct Registered {
        ClipMaker make;
        bool onDemand = false;
    };
    // Asks the thread for the clip unless it was already asked for (or the backend wants none).
    void request(const std::string& name);
    void deliver();
    void restartWaiting();

    std::unique_ptr<AudioBackend> backend_ = std::make_unique<AudioBackend>();
    std::map<std::string, Registered> makers_;
    std::vector<std::string> order_;   // names in the order first registered
    std::set<std::string> requested_;  // clips asked of this backend's maker
    std::unique_ptr<Maker> maker_;
    std::array<float, 2> volumes_{1, 1};
    std::set<AudioSource*> playing_;  // sources told to play and not stopped
};

class AudioSource : public Component {
public:
    std::string clip;
    bool loop = false;
    float volume = 1;  // before the bus's volume
    AudioBus bus = AudioBus::Effects;

    void play();
    void stop();
    // A looping source plays until stopped; a one-shot one until its clip ends on the device
    // (at once when there is no device).
    bool isPlaying() const;
    int playCount() const { return plays_; }

    void onDestroy() override { stop(); }

private:
    friend class AudioSystem;
    // Takes a channel on the backend; none while the clip is not there yet.
    void start();
    bool playing_ = false;
    int channel_ = -1;
    int plays_ = 0;
};

}  // namespace xh
