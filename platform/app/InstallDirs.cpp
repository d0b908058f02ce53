/*
 * Finds the folder the program runs from and derives its data folder: the source tree when run
 * from the build folder or when the location is unknown, otherwise the installed share folder.
 */
#include "platform/app/InstallDirs.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace xh {

std::string executableFolder() {
    // SDL reads the executable's real path (/proc/self/exe on Linux); it needs no SDL_Init.
    char* base = SDL_GetBasePath();
    if (!base) return "";
    std::string folder = base;
    SDL_free(base);
    return folder;
}

std::string shareFolder(const std::string& exeFolder, const std::string& name, const std::string& buildFolder,
                        const std::string& sourceFolder) {
    namespace fs = std::filesystem;
    if (exeFolder.empty()) return sourceFolder;
    std::error_code ec;
    // Compares the real directories, so spelling and symlinks don't matter; with ec, a missing
    // build folder gives false instead of throwing.
    if (!buildFolder.empty() && fs::equivalent(exeFolder, buildFolder, ec)) return sourceFolder;
    // "/usr/bin/" and "demo" give "/usr/share/demo".
    fs::path share = (fs::path(exeFolder) / ".." / "share" / name).lexically_normal();
    std::string out = share.string();
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace xh
