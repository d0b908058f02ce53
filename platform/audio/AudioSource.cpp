#include "platform/audio/AudioSource.h"

#include <memory>

#include "platform/core/World.h"

namespace xh {

AudioSystem& AudioSystem::of(World& world) {
    if (auto* a = world.system<AudioSystem>()) return *a;
    return *world.addSystem(std::make_unique<AudioSystem>());
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> b) {
    backend_ = b ? std::move(b) : std::make_unique<AudioBackend>();
    if (!backend_->wantsSamples()) return;
    for (const auto& [name, make] : makers_) backend_->addClip(name, make());
}

void AudioSystem::registerClip(const std::string& name, ClipMaker make) {
    if (backend_->wantsSamples()) backend_->addClip(name, make());
    makers_[name] = std::move(make);
}

void AudioSystem::setVolume(AudioBus bus, float v) {
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    volumes_[static_cast<size_t>(bus)] = v;
    for (AudioSource* s : sounding_)
        if (s->bus == bus && s->channel_ >= 0) backend_->setVolume(s->channel_, s->volume * v);
}

void AudioSource::play() {
    AudioSystem& audio = AudioSystem::of(world());
    if (channel_ >= 0) audio.backend().stop(channel_);
    channel_ = audio.backend().play(clip, loop, volume * audio.volume(bus));
    if (channel_ >= 0)
        audio.sounding_.insert(this);
    else
        audio.sounding_.erase(this);
    playing_ = true;
    ++plays_;
}

void AudioSource::stop() {
    AudioSystem& audio = AudioSystem::of(world());
    if (channel_ >= 0) audio.backend().stop(channel_);
    audio.sounding_.erase(this);
    channel_ = -1;
    playing_ = false;
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    if (channel_ < 0) return false;
    return AudioSystem::of(world()).backend().isPlaying(channel_);
}

}  // namespace xh
