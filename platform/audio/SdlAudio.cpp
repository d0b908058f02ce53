#include "platform/audio/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <string>

#include "platform/audio/Synth.h"

namespace xh {

namespace {

struct ChunkFree {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};

// SDL's audio subsystem, once started, stays up until the process ends: quitting it waits for
// its device-watching thread (ALSA's wakes every tenth of a second), which would make a machine
// without sound, and every game's exit, wait for nothing. Idle, it costs nothing.
class SdlAudio final : public AudioBackend {
public:
    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        chunks_.clear();
        clips_.clear();
        Mix_CloseAudio();
    }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(synth::kRate, AUDIO_S16SYS, 2, 1024) != 0) return false;
        Mix_AllocateChannels(16);
        return true;
    }

    bool wantsSamples() const override { return true; }
    void addClip(const std::string& name, SynthClip clip) override {
        if (auto it = chunks_.find(name); it != chunks_.end()) {
            Mix_HaltChannel(-1);  // a channel may still be reading the samples being replaced
            chunks_.erase(it);
        }
        SynthClip& kept = clips_[name] = std::move(clip);
        // The chunk refers to the samples without copying or converting them, so they must already
        // be in the 16-bit stereo format asked for in open() and must stay in clips_ as long as
        // the chunk exists.
        Mix_Chunk* c = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(kept.samples.data()),
                                         static_cast<Uint32>(kept.samples.size() * sizeof(int16_t)));
        if (c) chunks_[name].reset(c);
    }

    int play(const std::string& clip, bool loop, float volume) override {
        auto it = chunks_.find(clip);
        if (it == chunks_.end()) return -1;
        int ch = Mix_PlayChannel(-1, it->second.get(), loop ? -1 : 0);
        if (ch >= 0) Mix_Volume(ch, static_cast<int>(volume * MIX_MAX_VOLUME));
        return ch;
    }
    void setVolume(int channel, float volume) override {
        if (channel >= 0) Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME));
    }
    void stop(int channel) override {
        if (channel >= 0) Mix_HaltChannel(channel);
    }
    bool isPlaying(int channel) const override { return channel >= 0 && Mix_Playing(channel) != 0; }

private:
    std::map<std::string, SynthClip> clips_;  // the sample memory the chunks point into
    std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkFree>> chunks_;
};

}  // namespace

std::unique_ptr<AudioBackend> openSdlAudio() {
    auto audio = std::make_unique<SdlAudio>();
    if (!audio->open()) return nullptr;
    return audio;
}

}  // namespace xh
