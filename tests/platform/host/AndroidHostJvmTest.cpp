// The phone's host bridge in a real JVM: the game's three calls reach the activity's methods
// with their argument, failures on the Java side are cleared and dropped, and the activity's
// callbacks come back from Java threads to the game's main thread, in order, at the next frame.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/host/AndroidHost.h"

using namespace xh;

namespace {

JavaVM* gVm = nullptr;

// What the JVM printed (its -Xcheck:jni warnings about misused JNI among it), also echoed.
std::mutex gOutputMutex;
std::string gOutput;

jint JNICALL captureOutput(FILE* stream, const char* format, va_list args) {
    char buf[4096];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buf, sizeof buf, format, copy);
    va_end(copy);
    {
        std::lock_guard<std::mutex> lock(gOutputMutex);
        gOutput += buf;
    }
    std::fputs(buf, stream ? stream : stderr);
    return n;
}

std::string jvmOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    return gOutput;
}

// One JVM per process (JNI allows no second one), started on first use with the host classes
// and the stand-in activities on its class path; HostBridge's native method is bound to the
// function the game exports under its JNI name.
JNIEnv* jvm() {
    static JNIEnv* env = [] {
        std::string classPath = std::string("-Djava.class.path=") + XH_HOST_JAR;
        std::string check = "-Xcheck:jni", reduceSignals = "-Xrs", hook = "vfprintf";
        JavaVMOption options[4] = {{classPath.data(), nullptr},
                                   {check.data(), nullptr},
                                   {reduceSignals.data(), nullptr},
                                   {hook.data(), reinterpret_cast<void*>(&captureOutput)}};
        JavaVMInitArgs args{JNI_VERSION_1_8, 4, options, JNI_FALSE};
        JNIEnv* e = nullptr;
        if (JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&e), &args) != JNI_OK) return static_cast<JNIEnv*>(nullptr);
        void* native = dlsym(RTLD_DEFAULT, "Java_org_xuanheng_game_HostBridge_nativeCallback");
        jclass bridge = e->FindClass("org/xuanheng/game/HostBridge");
        if (!native || !bridge) return static_cast<JNIEnv*>(nullptr);
        std::string name = "nativeCallback", signature = "(Ljava/lang/String;)V";
        JNINativeMethod method{name.data(), signature.data(), native};
        if (e->RegisterNatives(bridge, &method, 1) != JNI_OK) return static_cast<JNIEnv*>(nullptr);
        e->DeleteLocalRef(bridge);
        return e;
    }();
    return env;
}

// Hands the bridge the environment of the calling thread and whichever activity the test sets.
class TestProvider : public JniProvider {
public:
    jobject target = nullptr;  // global reference, owned by the test
    JNIEnv* env() override {
        JNIEnv* e = nullptr;
        return gVm && gVm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8) == JNI_OK ? e : nullptr;
    }
    jobject activity(JNIEnv* e) override { return target ? e->NewLocalRef(target) : nullptr; }
};

class AndroidHostJvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = jvm();
        ASSERT_NE(env, nullptr) << "could not start a JVM with " << XH_HOST_JAR;
        auto p = std::make_unique<TestProvider>();
        provider = p.get();
        host = std::make_unique<AndroidHost>(std::move(p));
        printedBefore = jvmOutput().size();
    }
    void TearDown() override {
        host.reset();
        for (jobject o : made) env->DeleteGlobalRef(o);
        // -Xcheck:jni reports every call made over a pending exception or with a bad reference.
        std::string printed = jvmOutput().substr(printedBefore);
        EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("FATAL"), std::string::npos) << printed;
    }

    jobject make(const char* className) {
        jclass cls = env->FindClass(className);
        EXPECT_NE(cls, nullptr) << className;
        if (!cls) return nullptr;
        jobject local = env->NewObject(cls, env->GetMethodID(cls, "<init>", "()V"));
        jobject global = env->NewGlobalRef(local);
        env->DeleteLocalRef(local);
        env->DeleteLocalRef(cls);
        made.push_back(global);
        return global;
    }
    std::string recorded(jobject activity) {
        jclass cls = env->GetObjectClass(activity);
        auto text = static_cast<jstring>(
            env->CallObjectMethod(activity, env->GetMethodID(cls, "calls", "()Ljava/lang/String;")));
        if (env->ExceptionCheck() || !text) {
            env->ExceptionDescribe();
            ADD_FAILURE() << "calls() failed";
            return {};
        }
        const char* utf = env->GetStringUTFChars(text, nullptr);
        std::string out(utf);
        env->ReleaseStringUTFChars(text, utf);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(cls);
        return out;
    }
    int intField(jobject o, const char* field) {
        jclass cls = env->GetObjectClass(o);
        int v = env->GetIntField(o, env->GetFieldID(cls, field, "I"));
        env->DeleteLocalRef(cls);
        return v;
    }
    // Runs CallbackThread.sendAll(names): a Java thread sends each name, and is joined.
    void sendFromJavaThread(const std::vector<const char*>& names) {
        jclass str = env->FindClass("java/lang/String");
        jobjectArray arr = env->NewObjectArray(static_cast<jsize>(names.size()), str, nullptr);
        for (size_t i = 0; i < names.size(); ++i) {
            jstring s = env->NewStringUTF(names[i]);
            env->SetObjectArrayElement(arr, static_cast<jsize>(i), s);
            env->DeleteLocalRef(s);
        }
        jclass sender = env->FindClass("org/xuanheng/game/test/CallbackThread");
        env->CallStaticVoidMethod(sender, env->GetStaticMethodID(sender, "sendAll", "([Ljava/lang/String;)V"), arr);
        ASSERT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(sender);
        env->DeleteLocalRef(arr);
        env->DeleteLocalRef(str);
    }
    // Receives the game's callbacks with the thread they were delivered on.
    void listen() {
        host->setMailbox(&HostMailbox::of(world));
        HostMailbox::of(world).setReceiver([this](const std::string& name) {
            got.push_back(name);
            threads.push_back(std::this_thread::get_id());
        });
    }

    JNIEnv* env = nullptr;
    size_t printedBefore = 0;
    TestProvider* provider = nullptr;
    std::unique_ptr<AndroidHost> host;
    std::vector<jobject> made;
    World world;
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
};

TEST_F(AndroidHostJvmTest, EachCallReachesItsMethodWithItsArgument) {
    provider->target = make("org/xuanheng/game/test/RecordingActivity");
    host->initGameSDK();
    host->showRewardVideoAD(104);
    host->ShowInterstitialAD();
    host->showRewardVideoAD(0);
    host->showRewardVideoAD(INT_MIN);
    host->showRewardVideoAD(INT_MAX);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(recorded(provider->target),
              "initGameSDK\nshowRewardVideoAD 104\nShowInterstitialAD\nshowRewardVideoAD 0\n"
              "showRewardVideoAD -2147483648\nshowRewardVideoAD 2147483647");
}

TEST_F(AndroidHostJvmTest, MissingAndThrowingMethodsAreDroppedWithoutAPendingException) {
    auto everyCall = [&] {
        host->initGameSDK();
        EXPECT_FALSE(env->ExceptionCheck());
        host->ShowInterstitialAD();
        EXPECT_FALSE(env->ExceptionCheck());
        host->showRewardVideoAD(11);
        EXPECT_FALSE(env->ExceptionCheck());
    };
    // No activity at all, then one without the methods (and showRewardVideoAD taking a long).
    everyCall();
    jobject bare = make("org/xuanheng/game/test/BareActivity");
    provider->target = bare;
    everyCall();
    EXPECT_EQ(intField(bare, "calls"), 0);
    // Every method throws: each was reached, and each exception cleared.
    jobject throwing = make("org/xuanheng/game/test/ThrowingActivity");
    provider->target = throwing;
    everyCall();
    EXPECT_EQ(intField(throwing, "attempts"), 3);
    // A failure leaves the bridge usable: the next activity gets its call.
    provider->target = make("org/xuanheng/game/test/RecordingActivity");
    host->showRewardVideoAD(102);
    EXPECT_EQ(recorded(provider->target), "showRewardVideoAD 102");
    EXPECT_EQ(host->calls().size(), 10u);
}

TEST_F(AndroidHostJvmTest, CallbacksFromAJavaThreadArriveOnTheMainThreadInOrder) {
    listen();
    sendFromJavaThread({"showLoad", "videoFail", "hideLoad", "videoSuccess", "showLoad"});
    EXPECT_TRUE(got.empty()) << "delivered before the frame";
    jclass sender = env->FindClass("org/xuanheng/game/test/CallbackThread");
    env->CallStaticVoidMethod(sender, env->GetStaticMethodID(sender, "sendNamed", "()V"));
    ASSERT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(sender);
    world.frame(1.0 / 60);
    EXPECT_EQ(got, (std::vector<std::string>{"showLoad", "videoFail", "hideLoad", "videoSuccess", "showLoad",
                                             "videoSuccess", "videoFail", "showLoad", "hideLoad"}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(AndroidHostJvmTest, UnknownCallbackNamesAreIgnored) {
    listen();
    sendFromJavaThread({"videosuccess", "", "videoSuccess ", "initGameSDK", "中文", "hideLoad"});
    world.frame(1.0 / 60);
    EXPECT_EQ(got, (std::vector<std::string>{"hideLoad"}));
}

TEST_F(AndroidHostJvmTest, CallbacksBeforeTheGameIsUpOrAfterItIsGoneAreDropped) {
    // The host exists but the game has not given it a mailbox yet.
    sendFromJavaThread({"videoSuccess"});
    listen();
    world.frame(1.0 / 60);
    EXPECT_TRUE(got.empty());
    // The game is gone: first its mailbox, then the host itself.
    host->setMailbox(nullptr);
    sendFromJavaThread({"videoFail"});
    host.reset();
    sendFromJavaThread({"videoFail"});
    world.frame(1.0 / 60);
    EXPECT_TRUE(got.empty());
}

TEST_F(AndroidHostJvmTest, AHostGoingAwayWhileJavaSendsIsSafe) {
    // A Java thread keeps sending while the game drops its mailbox and its host.
    jclass sender = env->FindClass("org/xuanheng/game/test/CallbackThread");
    jobject thread = env->CallStaticObjectMethod(
        sender, env->GetStaticMethodID(sender, "startSending", "(Ljava/lang/String;I)Ljava/lang/Thread;"),
        env->NewStringUTF("showLoad"), 20000);
    ASSERT_FALSE(env->ExceptionCheck());
    listen();
    for (int i = 0; i < 20; ++i) world.frame(1.0 / 60);
    host->setMailbox(nullptr);
    host.reset();
    jclass threadClass = env->GetObjectClass(thread);
    env->CallVoidMethod(thread, env->GetMethodID(threadClass, "join", "()V"));
    ASSERT_FALSE(env->ExceptionCheck());
    world.frame(1.0 / 60);
    EXPECT_LE(got.size(), 20000u);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], "showLoad");
}

}  // namespace
