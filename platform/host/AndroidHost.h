// The Android bridge: calls the host activity's methods by name through JNI. Built only for
// Android; the Java side sends its callbacks to Java_..._nativeCallback below.
#pragma once
#include "platform/host/NativeHost.h"

namespace xh {

class AndroidHost : public NativeHost {
public:
    AndroidHost();
    // Where callbacks from Java land (any thread).
    static void deliverFromJava(const char* callback);

protected:
    void doInitGameSDK() override;
    void doShowInterstitialAD() override;
    void doShowRewardVideoAD(int videoIndex) override;
};

}  // namespace xh
