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

class SdlAudio final : public AudioBackend {
public:
    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        chunks_.clear();
        clips_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(synth::kRate, AUDIO_S16SYS, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(16);
        for (const char* name : {"menu", "battle", "coin", "attack"}) {
            SynthClip& clip = clips_[name] = synth::byName(name);
            Mix_Chunk* c = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.samples.data()),
                                             static_cast<Uint32>(clip.samples.size() * sizeof(int16_t)));
            if (c) chunks_[name].reset(c);
        }
        return true;
    }

    int play(const std::string& clip, bool loop, float volume) override {
        auto it = chunks_.find(clip);
        if (it == chunks_.end()) return -1;
        int ch = Mix_PlayChannel(-1, it->second.get(), loop ? -1 : 0);
        if (ch >= 0) Mix_Volume(ch, static_cast<int>(volume * MIX_MAX_VOLUME));
        return ch;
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
