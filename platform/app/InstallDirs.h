// Where a program finds its read-only files (tables, art). Installed, they live in
// PREFIX/share/NAME beside the program in PREFIX/bin, so a prefix can be put or moved anywhere;
// only a program run from the build tree it was built in reads them from its source tree.
#pragma once
#include <string>

namespace xh {

// The folder holding the running executable, or "" when the system does not say.
std::string executableFolder();

// The folder with the program's files for an executable in `exeFolder`: `sourceFolder` when
// `exeFolder` is `buildFolder` (the same folder, by any path) or unknown (""), otherwise
// `exeFolder/../share/name`, written without the "..".
std::string shareFolder(const std::string& exeFolder, const std::string& name, const std::string& buildFolder,
                        const std::string& sourceFolder);

}  // namespace xh
