// The phone's host: calls the host activity's methods by name through JNI and passes the
// activity's callbacks, sent through the app's bridge class, to the game's mailbox. The JNI
// environment and the activity come from a JniProvider: SDL's on Android, a test's on the
// desktop, so the same code builds and runs against any JVM.
#pragma once
#include <jni.h>

#include <memory>
#include <string>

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

// How the callbacks were bound to the bridge class; every failure leaves no exception pending.
enum class CallbackBinding {
    Bound,
    NoEnvironment,   // the calling thread has no JNI environment
    NoActivity,      // there is no activity to ask for its class loader
    NoClassLoader,   // the activity's class has no class loader (a system class), or asking threw
    NoSuchClass,     // the activity's class loader does not know the bridge class
    NoNativeMethod,  // the bridge class declares no `static native void nativeCallback(String)`
};

class AndroidHost : public NativeHost {
public:
    // bridgeClass is the binary name of the app's class ("org.example.game.Bridge") whose
    // `static native void nativeCallback(String)` brings the callbacks. It is looked up through
    // the activity's class loader, so the host must be made on a thread with an activity (SDL's):
    // there FindClass sees only the system's classes, never the app's.
    AndroidHost(std::unique_ptr<JniProvider> provider, const std::string& bridgeClass);
    ~AndroidHost() override;
    AndroidHost(const AndroidHost&) = delete;
    AndroidHost& operator=(const AndroidHost&) = delete;

    // Without a binding the calls still go out, but no callback comes back.
    CallbackBinding binding() const { return binding_; }

    // Where callbacks from Java land (any thread). Only the four callback names pass; with no
    // host alive the callback is dropped.
    static void deliverFromJava(const char* callback);

protected:
    void doInitGameSDK() override;
    void doShowInterstitialAD() override;
    void doShowRewardVideoAD(int videoIndex) override;

private:
    void callVoid(const char* method, const char* signature, const jint* arg);
    CallbackBinding bindCallbacks(const std::string& bridgeClass);
    std::unique_ptr<JniProvider> provider_;
    CallbackBinding binding_ = CallbackBinding::NoEnvironment;
};

}  // namespace xh
