// Preloaded into the game (LD_PRELOAD) by the store's durability test: counts the process's
// fsync and fdatasync calls and keeps the counts, "FSYNCS FDATASYNCS", in the file named by
// XH_SYNC_COUNT_OUT, rewritten at every call so that they are there however the process ends.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long> fsyncs{0}, fdatasyncs{0};
int out = -1;

__attribute__((constructor)) void openOut() {
    if (const char* path = std::getenv("XH_SYNC_COUNT_OUT"))
        out = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void report() {
    if (out < 0) return;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%20ld %20ld\n", fsyncs.load(), fdatasyncs.load());
    if (n > 0 && ::pwrite(out, line, static_cast<size_t>(n), 0) < 0) return;
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    ++fsyncs;
    report();
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    ++fdatasyncs;
    report();
    return real(fd);
}
