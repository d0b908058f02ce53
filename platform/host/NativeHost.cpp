/*
 * Callback names wait in one mailbox per World, made on first request, until a frame begins and
 * deliver() empties it.
 */
#include "platform/host/NativeHost.h"

#include "platform/core/World.h"

namespace xh {

HostMailbox& HostMailbox::of(World& world) {
    if (auto* m = world.system<HostMailbox>()) return *m;
    return *world.addSystem(std::make_unique<HostMailbox>());
}

void HostMailbox::post(const std::string& callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(callback);
}

void HostMailbox::deliver() {
    std::deque<std::string> batch;
    {
        // The receiver runs after the lock is released, so it may post() without deadlock; that
        // name waits for the next deliver().
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    // With no receiver set, the batch is lost, not kept.
    for (const auto& name : batch)
        if (receiver_) receiver_(name);
}

bool ScriptedHost::answerVideo(bool success) {
    if (!pending_) return false;
    pending_ = false;
    send(success ? "videoSuccess" : "videoFail");
    return true;
}

}  // namespace xh
