// A sound player on an object: plays one named clip, looping or once. The clips and the
// device live in AudioSystem; without a device (headless, or none present) the source keeps
// the same state so the game behaves identically.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>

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
class AudioSystem : public System {
public:
    using ClipMaker = std::function<SynthClip()>;

    static AudioSystem& of(World& world);
    // A new backend receives every clip registered so far.
    void setBackend(std::unique_ptr<AudioBackend> b);
    AudioBackend& backend() { return *backend_; }
    // Registering a name again replaces its clip.
    void registerClip(const std::string& name, ClipMaker make);
    bool hasClip(const std::string& name) const { return makers_.count(name) != 0; }

    // Clamped to 0..1.
    void setVolume(AudioBus bus, float volume);
    float volume(AudioBus bus) const { return volumes_[static_cast<size_t>(bus)]; }

private:
    friend class AudioSource;
    std::unique_ptr<AudioBackend> backend_ = std::make_unique<AudioBackend>();
    std::map<std::string, ClipMaker> makers_;
    std::array<float, 2> volumes_{1, 1};
    std::set<AudioSource*> sounding_;  // sources holding a channel, whose volume follows the bus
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
    bool playing_ = false;
    int channel_ = -1;
    int plays_ = 0;
};

}  // namespace xh
