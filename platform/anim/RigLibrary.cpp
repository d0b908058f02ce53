/*
 * Keeps parsed rigs in a map by name and hands out shared pointers to them, reading from disk when
 * a name is first asked for or a load is called for.
 */
#include "platform/anim/RigLibrary.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace xh {

void RigLibrary::loadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw AssetError(folder + ": not a folder of rigs");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path().string());
    // Covers a failed open as well, which leaves the loop above with nothing to visit.
    if (ec) throw AssetError(folder + ": cannot list the folder: " + ec.message());
    std::sort(files.begin(), files.end());  // the same first error on every machine
    for (const std::string& f : files) loadFile(f);
    // Reached once every file has loaded; after a failure the old folder stays, along with the
    // rigs already read.
    folder_ = folder;
}

std::shared_ptr<const Rig> RigLibrary::loadFile(const std::string& path) {
    auto rig = std::make_shared<const Rig>(Rig::loadFile(path));
    // A failed read throws before this, leaving the rig kept earlier in place.
    rigs_[rig->name] = rig;
    return rig;
}

std::shared_ptr<const Rig> RigLibrary::get(const std::string& name) {
    if (auto rig = find(name)) return rig;
    return loadFile((folder_.empty() ? std::string() : folder_ + "/") + name + ".json");
}

std::shared_ptr<const Rig> RigLibrary::find(const std::string& name) const {
    auto it = rigs_.find(name);
    return it == rigs_.end() ? nullptr : it->second;
}

}  // namespace xh
