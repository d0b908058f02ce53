// The phone's host bridge in a real JVM: the game's three calls reach the activity's methods
// with their argument, failures on the Java side are cleared and dropped, the callbacks are bound
// through the activity's class loader and come back from Java threads to the game's main thread,
// in order, at the next frame, and no path leaves a local reference behind.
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
#include "scene/Game.h"

using namespace xh;

namespace {

JavaVM* gVm = nullptr;
// The app's classes (the host classes and the stand-in activities) live in a class loader of
// their own, as in an app: FindClass on a thread Java did not start never sees them.
jobject gAppLoader = nullptr;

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

// new URLClassLoader(new URL[] {jar}), as a global reference; its parent is the system's loader.
jobject newAppLoader(JNIEnv* e, const std::string& jar) {
    jclass urlClass = e->FindClass("java/net/URL");
    jclass loaderClass = e->FindClass("java/net/URLClassLoader");
    jstring address = e->NewStringUTF(("file:" + jar).c_str());
    jobject url = e->NewObject(urlClass, e->GetMethodID(urlClass, "<init>", "(Ljava/lang/String;)V"), address);
    jobjectArray urls = e->NewObjectArray(1, urlClass, url);
    jobject loader = e->NewObject(loaderClass, e->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"), urls);
    jobject global = e->ExceptionCheck() ? nullptr : e->NewGlobalRef(loader);
    for (jobject o : {static_cast<jobject>(urlClass), static_cast<jobject>(loaderClass), static_cast<jobject>(address),
                      url, static_cast<jobject>(urls), loader})
        e->DeleteLocalRef(o);
    return global;
}

// One JVM per process (JNI allows no second one), started on first use with nothing on its
// class path, so that the app's classes are found through their own loader or not at all.
JNIEnv* jvm() {
    static JNIEnv* env = [] {
        std::string classPath = "-Djava.class.path=", check = "-Xcheck:jni", reduceSignals = "-Xrs", hook = "vfprintf";
        JavaVMOption options[4] = {{classPath.data(), nullptr},
                                   {check.data(), nullptr},
                                   {reduceSignals.data(), nullptr},
                                   {hook.data(), reinterpret_cast<void*>(&captureOutput)}};
        JavaVMInitArgs args{JNI_VERSION_1_8, 4, options, JNI_FALSE};
        JNIEnv* e = nullptr;
        if (JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&e), &args) != JNI_OK) return static_cast<JNIEnv*>(nullptr);
        gAppLoader = newAppLoader(e, XH_HOST_JAR);
        return gAppLoader ? e : nullptr;
    }();
    return env;
}

void throwIllegalState(JNIEnv* e, const char* message) {
    jclass cls = e->FindClass("java/lang/IllegalStateException");
    e->ThrowNew(cls, message);
    e->DeleteLocalRef(cls);
}

// What can go wrong on the provider's side.
enum class Trouble {
    None,
    NoEnvironment,   // the thread is not attached
    PendingBefore,   // whatever ran before left an exception pending
    ActivityThrows,  // asking for the activity threw, and there is none
};

// Hands the bridge the environment of the calling thread and whichever activity the test sets.
class TestProvider : public JniProvider {
public:
    jobject target = nullptr;  // global reference, owned by the test
    Trouble trouble = Trouble::None;
    JNIEnv* env() override {
        JNIEnv* e = nullptr;
        if (trouble == Trouble::NoEnvironment || !gVm ||
            gVm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8) != JNI_OK)
            return nullptr;
        if (trouble == Trouble::PendingBefore) throwIllegalState(e, "left by someone else");
        return e;
    }
    jobject activity(JNIEnv* e) override {
        if (trouble == Trouble::ActivityThrows) {
            throwIllegalState(e, "no activity yet");
            return nullptr;
        }
        return target ? e->NewLocalRef(target) : nullptr;
    }
};

class AndroidHostJvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = jvm();
        ASSERT_NE(env, nullptr) << "could not start a JVM with " << XH_HOST_JAR;
        printedBefore = jvmOutput().size();
        // The game's host binds its callbacks through the activity's loader, on this thread
        // where FindClass cannot see the bridge class.
        auto p = std::make_unique<TestProvider>();
        provider = p.get();
        provider->target = make("org.xuanheng.game.test.RecordingActivity");
        host = std::make_unique<AndroidHost>(std::move(p), kHostBridgeClass);
        ASSERT_EQ(host->binding(), CallbackBinding::Bound);
    }
    void TearDown() override {
        host.reset();
        for (jobject o : made) env->DeleteGlobalRef(o);
        // -Xcheck:jni reports every call made over a pending exception or with a bad reference,
        // and a thread holding more local references than it asked room for.
        std::string printed = jvmOutput().substr(printedBefore);
        EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("FATAL"), std::string::npos) << printed;
    }

    // An app class by its binary name ("org.xuanheng.game.HostBridge"), through the app's loader.
    jclass appClass(const char* name) {
        jclass loaderClass = env->GetObjectClass(gAppLoader);
        jmethodID load = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        jstring javaName = env->NewStringUTF(name);
        auto cls = static_cast<jclass>(env->CallObjectMethod(gAppLoader, load, javaName));
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            ADD_FAILURE() << "no class " << name;
            cls = nullptr;
        }
        env->DeleteLocalRef(javaName);
        env->DeleteLocalRef(loaderClass);
        return cls;
    }
    jobject make(const char* className) {
        jclass cls = appClass(className);
        if (!cls) return nullptr;
        jobject local = env->NewObject(cls, env->GetMethodID(cls, "<init>", "()V"));
        jobject global = env->NewGlobalRef(local);
        env->DeleteLocalRef(local);
        env->DeleteLocalRef(cls);
        made.push_back(global);
        return global;
    }
    // A second host, made as the game makes its own, to see how binding goes.
    CallbackBinding bindWith(jobject activity, const char* bridgeClass, Trouble trouble = Trouble::None) {
        auto p = std::make_unique<TestProvider>();
        p->target = activity;
        p->trouble = trouble;
        return AndroidHost(std::move(p), bridgeClass).binding();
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
        jclass sender = appClass("org.xuanheng.game.test.CallbackThread");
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
    provider->target = make("org.xuanheng.game.test.RecordingActivity");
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
    // No activity at all, then one whose getter threw, then one without the methods (and
    // showRewardVideoAD taking a long).
    provider->target = nullptr;
    everyCall();
    provider->trouble = Trouble::ActivityThrows;
    everyCall();
    provider->trouble = Trouble::None;
    jobject bare = make("org.xuanheng.game.test.BareActivity");
    provider->target = bare;
    everyCall();
    EXPECT_EQ(intField(bare, "calls"), 0);
    // Every method throws: each was reached, and each exception cleared.
    jobject throwing = make("org.xuanheng.game.test.ThrowingActivity");
    provider->target = throwing;
    everyCall();
    EXPECT_EQ(intField(throwing, "attempts"), 3);
    // A failure leaves the bridge usable: the next activity gets its call.
    provider->target = make("org.xuanheng.game.test.RecordingActivity");
    host->showRewardVideoAD(102);
    EXPECT_EQ(recorded(provider->target), "showRewardVideoAD 102");
    // An exception someone else left pending is cleared before the call, which then goes out.
    provider->trouble = Trouble::PendingBefore;
    host->showRewardVideoAD(103);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(recorded(provider->target), "showRewardVideoAD 102\nshowRewardVideoAD 103");
    EXPECT_EQ(host->calls().size(), 14u);
}

TEST_F(AndroidHostJvmTest, CallbacksFromAJavaThreadArriveOnTheMainThreadInOrder) {
    listen();
    sendFromJavaThread({"showLoad", "videoFail", "hideLoad", "videoSuccess", "showLoad"});
    EXPECT_TRUE(got.empty()) << "delivered before the frame";
    jclass sender = appClass("org.xuanheng.game.test.CallbackThread");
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
    jclass sender = appClass("org.xuanheng.game.test.CallbackThread");
    jstring name = env->NewStringUTF("showLoad");
    jobject thread = env->CallStaticObjectMethod(
        sender, env->GetStaticMethodID(sender, "startSending", "(Ljava/lang/String;I)Ljava/lang/Thread;"), name, 20000);
    ASSERT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(sender);
    listen();
    for (int i = 0; i < 20; ++i) world.frame(1.0 / 60);
    host->setMailbox(nullptr);
    host.reset();
    jclass threadClass = env->GetObjectClass(thread);
    env->CallVoidMethod(thread, env->GetMethodID(threadClass, "join", "()V"));
    ASSERT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(threadClass);
    env->DeleteLocalRef(thread);
    world.frame(1.0 / 60);
    EXPECT_LE(got.size(), 20000u);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], "showLoad");
}

TEST_F(AndroidHostJvmTest, CallbacksAreBoundThroughTheActivitysClassLoaderOrTheFailureIsNamed) {
    // As on SDL's thread, FindClass here sees only the system's classes: the fixture's host was
    // bound through its activity's loader, and callbacks reach it (the tests above).
    jclass found = env->FindClass("org/xuanheng/game/HostBridge");
    EXPECT_EQ(found, nullptr) << "the app's classes must not be on the JVM's class path";
    env->ExceptionClear();
    jobject activity = provider->target;
    jobject systemObject = make("java.lang.Object");
    struct Case {
        const char* what;
        jobject activity;
        const char* bridge;
        Trouble trouble;
        CallbackBinding expected;
    };
    for (const Case& c : {
             Case{"the game's bridge", activity, kHostBridgeClass, Trouble::None, CallbackBinding::Bound},
             Case{"someone's exception pending", activity, kHostBridgeClass, Trouble::PendingBefore,
                  CallbackBinding::Bound},
             Case{"no environment", activity, kHostBridgeClass, Trouble::NoEnvironment, CallbackBinding::NoEnvironment},
             Case{"no activity", nullptr, kHostBridgeClass, Trouble::None, CallbackBinding::NoActivity},
             Case{"the activity's getter threw", activity, kHostBridgeClass, Trouble::ActivityThrows,
                  CallbackBinding::NoActivity},
             Case{"an activity of the system's", systemObject, kHostBridgeClass, Trouble::None,
                  CallbackBinding::NoClassLoader},
             Case{"an unknown class", activity, "org.xuanheng.game.NoBridge", Trouble::None,
                  CallbackBinding::NoSuchClass},
             Case{"FindClass's spelling", activity, "org/xuanheng/game/HostBridge", Trouble::None,
                  CallbackBinding::NoSuchClass},
             Case{"no native method", activity, "org.xuanheng.game.GameActivity", Trouble::None,
                  CallbackBinding::NoNativeMethod},
             Case{"another signature", activity, "org.xuanheng.game.test.OtherBridge", Trouble::None,
                  CallbackBinding::NoNativeMethod},
         }) {
        EXPECT_EQ(bindWith(c.activity, c.bridge, c.trouble), c.expected) << c.what;
        EXPECT_FALSE(env->ExceptionCheck()) << c.what;
    }
}

TEST_F(AndroidHostJvmTest, NoPathLeavesALocalReferenceBehind) {
    // SDL's thread never returns to Java, so a local reference the bridge does not delete stays
    // for good. -Xcheck:jni warns once a thread holds 32 more than it asked room for: with room
    // for 16, 64 rounds that each leak one on any path cross that line.
    jobject recording = provider->target;
    jobject bare = make("org.xuanheng.game.test.BareActivity");
    jobject throwing = make("org.xuanheng.game.test.ThrowingActivity");
    jobject systemObject = make("java.lang.Object");
    auto warnsOfLocalRefs = [&](size_t from) { return jvmOutput().find("JNI local refs", from) != std::string::npos; };
    // The check is live: 64 references kept in such a frame are reported.
    size_t printed = jvmOutput().size();
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    for (int i = 0; i < 64; ++i) env->NewLocalRef(recording);
    env->PopLocalFrame(nullptr);
    ASSERT_TRUE(warnsOfLocalRefs(printed))
        << "-Xcheck:jni no longer reports local references beyond the room asked for";
    printedBefore = printed = jvmOutput().size();

    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    for (int round = 0; round < 64; ++round) {
        for (jobject activity : {recording, bare, throwing, systemObject, static_cast<jobject>(nullptr)}) {
            provider->target = activity;
            host->initGameSDK();
            host->ShowInterstitialAD();
            host->showRewardVideoAD(round);
        }
        for (const char* bridge :
             {kHostBridgeClass, "org.xuanheng.game.NoBridge", "org.xuanheng.game.test.OtherBridge"})
            bindWith(recording, bridge);
        bindWith(systemObject, kHostBridgeClass);
        bindWith(nullptr, kHostBridgeClass);
    }
    env->PopLocalFrame(nullptr);
    EXPECT_FALSE(warnsOfLocalRefs(printed)) << jvmOutput().substr(printed);
    EXPECT_EQ(intField(throwing, "attempts"), 64 * 3);
}

}  // namespace
