// JNI bridge to the host activity. SDL's Android port gives us the JNI environment and the
// current activity; every failure (no activity, no such method, a Java exception) is cleared
// and dropped, as the game expects.
#include "platform/host/AndroidHost.h"

#include <SDL.h>
#include <jni.h>

#include <atomic>

namespace xh {

namespace {
std::atomic<AndroidHost*> gHost{nullptr};

void callVoid(const char* method, const char* signature, jint* arg) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!env || !activity) return;
    jclass cls = env->GetObjectClass(activity);
    jmethodID id = cls ? env->GetMethodID(cls, method, signature) : nullptr;
    if (id) {
        if (arg)
            env->CallVoidMethod(activity, id, *arg);
        else
            env->CallVoidMethod(activity, id);
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(activity);
}
}  // namespace

AndroidHost::AndroidHost() {
    gHost = this;
}

void AndroidHost::deliverFromJava(const char* callback) {
    if (AndroidHost* h = gHost.load(); h && callback) h->send(callback);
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

extern "C" JNIEXPORT void JNICALL Java_org_xuanheng_game_HostBridge_nativeCallback(JNIEnv* env, jclass, jstring name) {
    if (!name) return;
    const char* utf = env->GetStringUTFChars(name, nullptr);
    if (!utf) return;
    xh::AndroidHost::deliverFromJava(utf);
    env->ReleaseStringUTFChars(name, utf);
}
