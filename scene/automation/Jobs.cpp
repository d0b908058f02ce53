// Fork-based job pool: one child per job, results read through a pipe per child while the
// children run (so a long result never blocks a child on a full pipe).
#include "scene/automation/Jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace xh {

namespace {

// A child that caught an exception says so with this status and sends the message as its text.
constexpr int kJobThrew = 3;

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
            ::close(fds[0]);
            for (const Running& r : running) ::close(r.fd);
            runChild(fds[1], next, job);
        }
        ::close(fds[1]);
        running.push_back({next, pid, fds[0]});
        ++next;
    };

    while (next < count || !running.empty()) {
        while (next < count && static_cast<int>(running.size()) < parallel) start();

        std::vector<pollfd> polls;
        for (const Running& r : running) polls.push_back({r.fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0) {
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
