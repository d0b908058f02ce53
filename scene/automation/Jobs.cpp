// Fork-based job pool: one child per job, results read through a pipe per child while the
// children run (so a long result never blocks a child on a full pipe).
#include "scene/automation/Jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace xh {

namespace {

// A child that caught an exception says so with this status and sends the message as its text.
constexpr int kJobThrew = 3;

// The termination signal that arrived while jobs ran, or 0.
volatile std::sig_atomic_t gStopSignal = 0;

void onStopSignal(int sig) {
    gStopSignal = sig;
}

// While jobs run, SIGTERM and SIGINT are blocked except inside the wait for the children (so
// one cannot slip in between the check and the wait) and only note their arrival; the parent
// then ends its workers itself. The earlier handlers and mask come back afterwards.
class StopSignals {
public:
    StopSignals() {
        gStopSignal = 0;
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        sigaddset(&stop, SIGINT);
        ::sigprocmask(SIG_BLOCK, &stop, &oldMask_);
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGTERM, &sa, &oldTerm_);
        ::sigaction(SIGINT, &sa, &oldInt_);
        waitMask_ = oldMask_;
        sigdelset(&waitMask_, SIGTERM);
        sigdelset(&waitMask_, SIGINT);
    }
    ~StopSignals() {
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    const sigset_t* waitMask() const { return &waitMask_; }
    // For a fresh child: default handling and the mask the parent had before.
    void resetInChild() const {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    }

private:
    sigset_t oldMask_{};
    sigset_t waitMask_{};
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
};

struct Running {
    int index = -1;
    pid_t pid = -1;
    int fd = -1;
};

void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // the parent is gone; nothing left to tell
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

[[noreturn]] void runChild(int fd, int index, const std::function<std::string(int)>& job) {
    int status = 0;
    std::string text;
    try {
        text = job(index);
    } catch (const std::exception& e) {
        text = e.what();
        status = kJobThrew;
    } catch (...) {
        text = "unknown exception";
        status = kJobThrew;
    }
    writeAll(fd, text);
    ::close(fd);
    // No exit handlers and no flushing of stdio buffers copied from the parent.
    std::fflush(nullptr);
    ::_exit(status);
}

std::string describeStatus(int status) {
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        const char* name = ::strsignal(sig);
        return "killed by signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : "");
    }
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended abnormally";
}

}  // namespace

int defaultJobCount() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

std::vector<JobResult> runJobs(int count, int parallel, const std::function<std::string(int)>& job) {
    std::vector<JobResult> results(count > 0 ? static_cast<size_t>(count) : 0);
    if (count <= 0) return results;
    if (parallel < 1) parallel = defaultJobCount();

    StopSignals signals;
    const pid_t parent = ::getpid();
    std::vector<Running> running;
    int next = 0;
    auto start = [&] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        // Whatever the parent buffered must not be written twice (once by each process).
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid < 0) {
            int err = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            throw std::runtime_error(std::string("fork: ") + std::strerror(err));
        }
        if (pid == 0) {
            // A worker never outlives the parent, even one killed outright; the check after
            // asking covers a parent that died before the request was made.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            signals.resetInChild();
            ::close(fds[0]);
            for (const Running& r : running) ::close(r.fd);
            runChild(fds[1], next, job);
        }
        ::close(fds[1]);
        running.push_back({next, pid, fds[0]});
        ++next;
    };

    auto stop = [&](int sig) {
        for (const Running& r : running) ::kill(r.pid, SIGTERM);
        for (const Running& r : running) {
            ::close(r.fd);
            while (::waitpid(r.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        const char* name = ::strsignal(sig);
        std::cerr << "stopped by " << (name ? name : "a signal") << " before the jobs were done; " << running.size()
                  << " running worker(s) ended" << std::endl;
        std::exit(128 + sig);
    };

    while (next < count || !running.empty()) {
        if (gStopSignal != 0) stop(gStopSignal);
        while (next < count && static_cast<int>(running.size()) < parallel) start();

        std::vector<pollfd> polls;
        for (const Running& r : running) polls.push_back({r.fd, POLLIN, 0});
        if (::ppoll(polls.data(), polls.size(), nullptr, signals.waitMask()) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        for (size_t i = polls.size(); i-- > 0;) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Running& r = running[i];
            char buf[8192];
            ssize_t n = ::read(r.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                results[static_cast<size_t>(r.index)].text.append(buf, static_cast<size_t>(n));
                continue;
            }
            // End of the pipe: the child is done (or died); collect its status.
            ::close(r.fd);
            int status = 0;
            while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
            }
            JobResult& res = results[static_cast<size_t>(r.index)];
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                res.ok = true;
            } else if (WIFEXITED(status) && WEXITSTATUS(status) == kJobThrew) {
                res.error = res.text;
                res.text.clear();
            } else {
                res.error = describeStatus(status);
            }
            running.erase(running.begin() + static_cast<long>(i));
        }
    }
    return results;
}

}  // namespace xh
