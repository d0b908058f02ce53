// Where the program looks for its files: beside itself once installed (wherever the prefix is),
// in the source tree only when it runs from its own build tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/app/InstallDirs.h"

using namespace xh;
namespace fs = std::filesystem;

TEST(InstallDirs, InstalledProgramsLookBesideThemselvesAndTheBuildTreeAtTheSources) {
    const fs::path tmp = fs::temp_directory_path() / ("xh-installdirs-" + std::to_string(::getpid()));
    fs::create_directories(tmp / "build");
    fs::create_directories(tmp / "prefix/bin");
    fs::create_symlink(tmp / "build", tmp / "build-link");
    const std::string build = (tmp / "build").string(), source = "/src/xuanheng";

    struct Case {
        std::string exeFolder, expected;
    } cases[] = {
        {(tmp / "prefix/bin/").string(), (tmp / "prefix/share/xuanheng").string()},
        {(tmp / "prefix/bin").string(), (tmp / "prefix/share/xuanheng").string()},
        {"/usr/games/", "/usr/share/xuanheng"},  // need not exist to be named
        {build + "/", source},
        {(tmp / "build-link").string(), source},  // the build tree by another path
        {"", source},                             // the system would not say
    };
    for (const Case& c : cases)
        EXPECT_EQ(shareFolder(c.exeFolder, "xuanheng", build, source), c.expected) << c.exeFolder;

    // A build tree that has been removed is no build tree.
    fs::remove_all(tmp);
    EXPECT_EQ(shareFolder(build + "/", "xuanheng", build, source), tmp.string() + "/share/xuanheng");
}
