// Fuzz entry for the rig loader: any text either gives a rig or is refused with AssetError
// (never another exception), and every clip of a rig samples at any moment.
#include "platform/anim/Rig.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    xh::Rig rig;
    try {
        rig = xh::Rig::parse(text, "fuzz.json");
    } catch (const xh::AssetError&) {
        return 0;
    }
    std::vector<xh::BonePose> pose;
    rig.setupPose(pose);
    for (const auto& [name, clip] : rig.clips) {
        for (float t : {-1.0f, 0.0f, clip.duration * 0.37f, clip.duration, clip.duration + 1.0f})
            clip.sample(rig, t, pose);
        (void)rig.clip(name);
    }
    return 0;
}
