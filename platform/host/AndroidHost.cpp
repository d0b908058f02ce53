// JNI bridge to the host activity. Every failure (no environment, no activity, no such method,
// a Java exception) is cleared and dropped, as the game expects; callbacks from Java are
// checked by name and queued for the main thread.
#include "platform/host/AndroidHost.h"

#include <cstring>
#include <mutex>

#ifdef __ANDROID__
#include <SDL.h>
#endif

namespace xh {

namespace {

// The live host, if any. Java may call back at any time on any thread, also while the game
// is starting or tearing down, so the pointer is only read and changed under the lock.
std::mutex gHostMutex;
AndroidHost* gHost = nullptr;

bool isCallbackName(const char* name) {
    for (const char* known : {"videoSuccess", "videoFail", "showLoad", "hideLoad"})
        if (std::strcmp(name, known) == 0) return true;
    return false;
}

#ifdef __ANDROID__
class SdlJniProvider : public JniProvider {
public:
    JNIEnv* env() override { return static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv()); }
    jobject activity(JNIEnv*) override { return static_cast<jobject>(SDL_AndroidGetActivity()); }
};
#endif

}  // namespace

#ifdef __ANDROID__
std::unique_ptr<JniProvider> sdlJniProvider() {
    return std::make_unique<SdlJniProvider>();
}
#endif

AndroidHost::AndroidHost(std::unique_ptr<JniProvider> provider) : provider_(std::move(provider)) {
    std::lock_guard<std::mutex> lock(gHostMutex);
    gHost = this;
}

AndroidHost::~AndroidHost() {
    std::lock_guard<std::mutex> lock(gHostMutex);
    if (gHost == this) gHost = nullptr;
}

void AndroidHost::deliverFromJava(const char* callback) {
    if (!callback || !isCallbackName(callback)) return;
    std::lock_guard<std::mutex> lock(gHostMutex);
    if (gHost) gHost->send(callback);
}

void AndroidHost::callVoid(const char* method, const char* signature, const jint* arg) {
    JNIEnv* env = provider_ ? provider_->env() : nullptr;
    if (!env) return;
    // Whatever Java left pending is not ours to report, and JNI calls are not allowed over it.
    if (env->ExceptionCheck()) env->ExceptionClear();
    jobject activity = provider_->activity(env);
    if (!activity) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        return;
    }
    jclass cls = env->GetObjectClass(activity);
    jmethodID id = cls ? env->GetMethodID(cls, method, signature) : nullptr;
    if (id) {
        if (arg)
            env->CallVoidMethod(activity, id, *arg);
        else
            env->CallVoidMethod(activity, id);
    }
    // A missing method leaves NoSuchMethodError pending, a throwing one its exception.
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(activity);
}

void AndroidHost::doInitGameSDK() {
    callVoid("initGameSDK", "()V", nullptr);
}
void AndroidHost::doShowInterstitialAD() {
    callVoid("ShowInterstitialAD", "()V", nullptr);
}
void AndroidHost::doShowRewardVideoAD(int videoIndex) {
    jint arg = videoIndex;
    callVoid("showRewardVideoAD", "(I)V", &arg);
}

}  // namespace xh

// HostBridge.nativeCallback(String): the activity's callbacks, from any Java thread.
extern "C" JNIEXPORT void JNICALL Java_org_xuanheng_game_HostBridge_nativeCallback(JNIEnv* env, jclass, jstring name) {
    if (!env || !name) return;
    const char* utf = env->GetStringUTFChars(name, nullptr);
    if (!utf) {
        if (env->ExceptionCheck()) env->ExceptionClear();  // out of memory: drop the callback
        return;
    }
    xh::AndroidHost::deliverFromJava(utf);
    env->ReleaseStringUTFChars(name, utf);
}
