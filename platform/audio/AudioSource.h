// A sound player on an object: plays one named clip, looping or once. The clips and the
// device live in AudioSystem; without a device (headless, or none present) the source keeps
// the same state so the game behaves identically.
#pragma once
#include <string>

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
};

class AudioSystem : public System {
public:
    static AudioSystem& of(World& world);
    void setBackend(std::unique_ptr<AudioBackend> b) { backend_ = std::move(b); }
    AudioBackend& backend() { return *backend_; }

private:
    std::unique_ptr<AudioBackend> backend_ = std::make_unique<AudioBackend>();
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
