// JNI bridge to the host activity. Every failure of a call (no environment, no activity, no such
// method, a Java exception) is cleared and dropped, as the game expects; a failure to bind the
// callbacks (no class loader, no bridge class, no native method) is cleared and named. Callbacks
// from Java are checked by name and queued for the main thread. Each function deletes the local
// references it makes: SDL's thread never returns to Java, so nothing else would.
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

void clearPending(JNIEnv* env) {
    if (env->ExceptionCheck()) env->ExceptionClear();
}

// The bridge class's nativeCallback(String): the activity's callbacks, from any Java thread.
void JNICALL nativeCallback(JNIEnv* env, jclass, jstring name) {
    if (!env || !name) return;
    const char* utf = env->GetStringUTFChars(name, nullptr);
    if (!utf) {
        clearPending(env);  // out of memory: drop the callback
        return;
    }
    AndroidHost::deliverFromJava(utf);
    env->ReleaseStringUTFChars(name, utf);
}

// target.method(arg...) for a method returning an object: the result, or null with whatever
// it threw cleared (JNI returns null from a call that threw).
template <typename... Arg>
jobject callForObject(JNIEnv* env, jobject target, jmethodID method, Arg... arg) {
    jobject result = method ? env->CallObjectMethod(target, method, arg...) : nullptr;
    clearPending(env);  // also NoSuchMethodError when there is no such method
    return result;
}

// The class loader that loaded the activity's class, or null: a class of the system's has none.
jobject classLoaderOf(JNIEnv* env, jobject activity) {
    jclass activityClass = env->GetObjectClass(activity);
    jclass classClass = env->GetObjectClass(activityClass);  // java.lang.Class
    jobject loader =
        callForObject(env, activityClass, env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;"));
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(activityClass);
    return loader;
}

// loader.loadClass(name), or null when the loader does not know the name.
jclass loadClass(JNIEnv* env, jobject loader, const std::string& name) {
    jstring javaName = env->NewStringUTF(name.c_str());
    if (!javaName) {
        clearPending(env);  // out of memory
        return nullptr;
    }
    jclass loaderClass = env->GetObjectClass(loader);
    auto cls = static_cast<jclass>(callForObject(
        env, loader, env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;"), javaName));
    env->DeleteLocalRef(loaderClass);
    env->DeleteLocalRef(javaName);
    return cls;
}

}  // namespace

#ifdef __ANDROID__
std::unique_ptr<JniProvider> sdlJniProvider() {
    return std::make_unique<SdlJniProvider>();
}
#endif

AndroidHost::AndroidHost(std::unique_ptr<JniProvider> provider, const std::string& bridgeClass)
    : provider_(std::move(provider)) {
    {
        std::lock_guard<std::mutex> lock(gHostMutex);
        gHost = this;
    }
    binding_ = bindCallbacks(bridgeClass);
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

CallbackBinding AndroidHost::bindCallbacks(const std::string& bridgeClass) {
    JNIEnv* env = provider_ ? provider_->env() : nullptr;
    if (!env) return CallbackBinding::NoEnvironment;
    clearPending(env);
    jobject activity = provider_->activity(env);
    if (!activity) {
        clearPending(env);
        return CallbackBinding::NoActivity;
    }
    // The app's classes are known to the loader of its activity's class, not to FindClass on a
    // thread that Java did not start.
    jobject loader = classLoaderOf(env, activity);
    env->DeleteLocalRef(activity);
    if (!loader) return CallbackBinding::NoClassLoader;
    jclass bridge = loadClass(env, loader, bridgeClass);
    env->DeleteLocalRef(loader);
    if (!bridge) return CallbackBinding::NoSuchClass;
    JNINativeMethod method{const_cast<char*>("nativeCallback"), const_cast<char*>("(Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&nativeCallback)};
    bool bound = env->RegisterNatives(bridge, &method, 1) == JNI_OK;
    env->DeleteLocalRef(bridge);
    if (!bound) {
        clearPending(env);  // NoSuchMethodError: no such native method in the class
        return CallbackBinding::NoNativeMethod;
    }
    return CallbackBinding::Bound;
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
