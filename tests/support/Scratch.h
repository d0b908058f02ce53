// Scratch folders for tests: made empty, unique to the process (tests run in parallel, also from
// other checkouts), and removed when the test program that made them ends.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace xh::test {

inline std::filesystem::path scratchDir(const std::string& name) {
    namespace fs = std::filesystem;
    struct Sweeper {
        pid_t owner = ::getpid();
        std::vector<fs::path> dirs;
        ~Sweeper() {
            if (::getpid() != owner) return;  // a forked run ending: the folders are its parent's
            std::error_code ignored;
            for (const fs::path& d : dirs) fs::remove_all(d, ignored);
        }
    };
    static Sweeper sweeper;
    const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    sweeper.dirs.push_back(dir);
    return dir;
}

}  // namespace xh::test
