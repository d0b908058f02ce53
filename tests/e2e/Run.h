// Running the real binary from a test: command line, exit code, captured output.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/Scratch.h"

#ifndef XH_BINARY
#define XH_BINARY "xuanheng"
#endif

namespace xh::e2e {

struct Result {
    int code = -1;
    std::string out;
};

// Runs a shell command line; standard error goes into the output after "2>&1" if asked.
inline Result run(const std::string& command) {
    Result r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The game under test; XH_E2E_BINARY runs the tests against another build of it.
inline std::string binary() {
    const char* other = std::getenv("XH_E2E_BINARY");
    return other && *other ? other : XH_BINARY;
}

// A fresh scratch folder per test, unique to this process so that parallel runs from other checkouts
// never share one.
inline std::filesystem::path scratch(const std::string& name) {
    return test::scratchDir("xh_e2e_" + name);
}

inline bool haveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

}  // namespace xh::e2e
