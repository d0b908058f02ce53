// A sound player on an object: plays one named clip, looping or once. The clips and the
// device live in AudioSystem; without a device (headless, or none present) the source keeps
// the same state so the game behaves identically.
#pragma once
#include <functional>
#include <map>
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
    virtual bool isPlaying(int /*channel*/) const { return false; }
    // A backend that makes sound wants the samples of every clip; the silent one does not, so
    // headless runs never synthesize.
    virtual bool wantsSamples() const { return false; }
    virtual void addClip(const std::string& /*name*/, SynthClip /*clip*/) {}
};

// The clips a game registers by name, and the backend that plays them.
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

private:
    std::unique_ptr<AudioBackend> backend_ = std::make_unique<AudioBackend>();
    std::map<std::string, ClipMaker> makers_;
};

class AudioSource : public Component {
public:
    std::string clip;
    bool loop = false;
    float volume = 1;

    void play();
    void stop();
    // A looping source plays until stopped; a one-shot one until its clip ends on the device
    // (at once when there is no device).
    bool isPlaying() const;
    int playCount() const { return plays_; }

    void onDestroy() override { stop(); }

private:
    bool playing_ = false;
    int channel_ = -1;
    int plays_ = 0;
};

}  // namespace xh
