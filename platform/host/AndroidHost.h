// The phone's host: calls the host activity's methods by name through JNI and passes the
// activity's callbacks (sent through org.xuanheng.game.HostBridge) to the game's mailbox. The
// JNI environment and the activity come from a JniProvider: SDL's on Android, a test's on the
// desktop, so the same code builds and runs against any JVM.
#pragma once
#include <jni.h>

#include <memory>

#include "platform/host/NativeHost.h"

namespace xh {

// Where the bridge finds the calling thread's JNI environment and the host activity.
class JniProvider {
public:
    virtual ~JniProvider() = default;
    // The environment of the calling thread, or null when there is none.
    virtual JNIEnv* env() = 0;
    // A new local reference to the host activity (the bridge deletes it), or null.
    virtual jobject activity(JNIEnv* env) = 0;
};

#ifdef __ANDROID__
// SDL's: the environment of the SDL thread and SDLActivity's current activity.
std::unique_ptr<JniProvider> sdlJniProvider();
#endif

class AndroidHost : public NativeHost {
public:
    explicit AndroidHost(std::unique_ptr<JniProvider> provider);
    ~AndroidHost() override;
    AndroidHost(const AndroidHost&) = delete;
    AndroidHost& operator=(const AndroidHost&) = delete;

    // Where callbacks from Java land (any thread). Only the four callback names pass; with no
    // host alive the callback is dropped.
    static void deliverFromJava(const char* callback);

protected:
    void doInitGameSDK() override;
    void doShowInterstitialAD() override;
    void doShowRewardVideoAD(int videoIndex) override;

private:
    void callVoid(const char* method, const char* signature, const jint* arg);
    std::unique_ptr<JniProvider> provider_;
};

}  // namespace xh
