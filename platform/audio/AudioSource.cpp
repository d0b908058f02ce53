#include "platform/audio/AudioSource.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/World.h"

namespace xh {

// One thread that makes the clips asked of it, in order, until it is told to stop. Nothing waits
// for it to stop: a clip takes up to a tenth of a second to make, and a game that ends (or
// changes backend) meanwhile should not wait for music it will not play. So the thread owns
// the queues with the Maker and ends by itself after the clip in hand.
struct AudioSystem::Maker {
    struct Queues {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::pair<std::string, ClipMaker>> todo;
        std::vector<std::pair<std::string, SynthClip>> done;
        size_t asked = 0, made = 0;  // clips, ever
        bool stopping = false;

        void run() {
            for (;;) {
                std::pair<std::string, ClipMaker> job;
                {
                    std::unique_lock<std::mutex> g(lock);
                    wake.wait(g, [this] { return stopping || !todo.empty(); });
                    if (stopping) return;
                    job = std::move(todo.front());
                    todo.pop_front();
                }
                SynthClip clip = job.second();
                {
                    std::lock_guard<std::mutex> g(lock);
                    done.emplace_back(std::move(job.first), std::move(clip));
                    ++made;
                }
                wake.notify_all();
            }
        }
    };
    std::shared_ptr<Queues> q = std::make_shared<Queues>();

    Maker() {
        std::thread([q = q] { q->run(); }).detach();
    }
    ~Maker() {
        {
            std::lock_guard<std::mutex> g(q->lock);
            q->stopping = true;
        }
        q->wake.notify_all();
    }
    Maker(const Maker&) = delete;
    Maker& operator=(const Maker&) = delete;

    void ask(const std::string& name, ClipMaker make) {
        {
            std::lock_guard<std::mutex> g(q->lock);
            q->todo.emplace_back(name, std::move(make));
            ++q->asked;
        }
        q->wake.notify_all();
    }
    std::vector<std::pair<std::string, SynthClip>> take() {
        std::lock_guard<std::mutex> g(q->lock);
        return std::exchange(q->done, {});
    }
    void waitIdle() {
        std::unique_lock<std::mutex> g(q->lock);
        q->wake.wait(g, [this] { return q->made == q->asked; });
    }
};

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::of(World& world) {
    if (auto* a = world.system<AudioSystem>()) return *a;
    return *world.addSystem(std::make_unique<AudioSystem>());
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> b) {
    for (AudioSource* s : playing_)
        if (s->channel_ >= 0) backend_->stop(s->channel_), s->channel_ = -1;
    maker_.reset();  // its clips were for the old backend
    requested_.clear();
    backend_ = b ? std::move(b) : std::make_unique<AudioBackend>();
    if (backend_->wantsSamples()) {
        maker_ = std::make_unique<Maker>();
        for (const std::string& name : order_)
            if (!makers_[name].onDemand) request(name);
        // What was asked for on demand before is asked for again.
        for (AudioSource* s : playing_)
            if (hasClip(s->clip)) request(s->clip);
    }
    restartWaiting();
}

void AudioSystem::registerClip(const std::string& name, ClipMaker make, bool onDemand) {
    if (!makers_.count(name)) order_.push_back(name);
    makers_[name] = {std::move(make), onDemand};
    requested_.erase(name);
    if (!onDemand) request(name);
}

void AudioSystem::request(const std::string& name) {
    if (!maker_ || requested_.count(name)) return;
    auto it = makers_.find(name);
    if (it == makers_.end()) return;
    requested_.insert(name);
    maker_->ask(name, it->second.make);
}

void AudioSystem::deliver() {
    if (!maker_) return;
    auto made = maker_->take();
    for (auto& [name, clip] : made) backend_->addClip(name, std::move(clip));
    if (!made.empty()) restartWaiting();
}

void AudioSystem::restartWaiting() {
    std::vector<AudioSource*> waiting;
    for (AudioSource* s : playing_)
        if (s->loop && s->channel_ < 0) waiting.push_back(s);
    for (AudioSource* s : waiting) s->startChannel();
}

void AudioSystem::update(World&) {
    deliver();
}

void AudioSystem::settle() {
    if (maker_) maker_->waitIdle();
    deliver();
}

void AudioSystem::setVolume(AudioBus bus, float v) {
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    volumes_[static_cast<size_t>(bus)] = v;
    for (AudioSource* s : playing_)
        if (s->bus == bus && s->channel_ >= 0) backend_->setVolume(s->channel_, s->volume * v);
}

void AudioSource::startChannel() {
    AudioSystem& audio = AudioSystem::of(world());
    if (channel_ >= 0) audio.backend().stop(channel_);
    channel_ = audio.backend().play(clip, loop, volume * audio.volume(bus));
}

void AudioSource::play() {
    AudioSystem& audio = AudioSystem::of(world());
    audio.request(clip);  // an on-demand clip is made now; until then this plays nothing
    playing_ = true;
    audio.playing_.insert(this);
    startChannel();
    ++plays_;
}

void AudioSource::stop() {
    AudioSystem& audio = AudioSystem::of(world());
    if (channel_ >= 0) audio.backend().stop(channel_);
    audio.playing_.erase(this);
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
