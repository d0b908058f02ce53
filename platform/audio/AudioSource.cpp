/*
 * Lets objects play clips by name through their world's AudioSystem, which is created on first
 * use. The system keeps the maker of each clip, so a backend set later can still be given the
 * samples. An AudioSource holds its channel and state and asks the backend only when a one-shot's
 * end matters.
 */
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

void AudioSource::play() {
    auto& backend = AudioSystem::of(world()).backend();
    // Overwriting channel_ without this would leave an earlier looping sound with nothing to stop
    // it.
    if (channel_ >= 0) backend.stop(channel_);
    channel_ = backend.play(clip, loop, volume);
    playing_ = true;
    ++plays_;
}

void AudioSource::stop() {
    if (channel_ >= 0) AudioSystem::of(world()).backend().stop(channel_);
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
