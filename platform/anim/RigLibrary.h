// Rigs by name, each read once and shared by every SkeletonAnimation that uses it.
//   RigLibrary rigs("assets/rigs");
//   anim->setRig(rigs.get("hero"));   // assets/rigs/hero.json, read on first use
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/anim/Rig.h"

namespace xh {

class RigLibrary {
public:
    RigLibrary() = default;
    explicit RigLibrary(std::string folder) : folder_(std::move(folder)) {}

    // Where get() looks for NAME.json.
    void setFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& folder() const { return folder_; }

    // Reads every *.json in the folder now (and makes it the folder for get()).
    void loadFolder(const std::string& folder);
    // Reads one file and keeps it under its file name without ".json"; reading a name again
    // replaces the kept rig (players holding the old one keep it).
    std::shared_ptr<const Rig> loadFile(const std::string& path);
    // The kept rig, or FOLDER/NAME.json read now. Throws AssetError when it cannot be read.
    std::shared_ptr<const Rig> get(const std::string& name);
    // The kept rig or null; reads nothing.
    std::shared_ptr<const Rig> find(const std::string& name) const;
    size_t size() const { return rigs_.size(); }
    void clear() { rigs_.clear(); }

private:
    std::string folder_;
    std::map<std::string, std::shared_ptr<const Rig>> rigs_;
};

}  // namespace xh
