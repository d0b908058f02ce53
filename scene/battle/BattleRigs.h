// The battle's rigs, read once per World from the game's asset folder and shared by every
// template copy that plays them.
#pragma once
#include <memory>
#include <string>

#include "platform/anim/RigLibrary.h"
#include "platform/core/System.h"

namespace xh {

class World;

class BattleRigs : public System {
public:
    // The world's rigs, added on first use; they are read from the built-in asset folder
    // unless setFolder names another before the first read.
    static BattleRigs& of(World& world);

    void setFolder(const std::string& assetDir) {
        folder_ = assetDir + "/rigs";
        lib_.setFolder(folder_);
    }
    // Reads every rig now, so a missing or broken one stops start-up rather than a battle.
    void preload() { lib_.loadFolder(folder_); }
    // assets/rigs/NAME.json; a missing or broken rig, or one without a clip the game plays on
    // it, throws AssetError naming the file (and the clip).
    std::shared_ptr<const Rig> get(const std::string& name, std::initializer_list<std::string_view> clips = {}) {
        std::shared_ptr<const Rig> rig = lib_.get(name);
        rig->requireClips(clips);
        return rig;
    }

private:
    std::string folder_ = std::string(XH_DEFAULT_ASSET_DIR) + "/rigs";
    RigLibrary lib_{folder_};
};

}  // namespace xh
