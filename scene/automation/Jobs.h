// A small pool of child processes for independent jobs: each job runs in a fork of its own (the
// game keeps process-wide battle state, so threads could not share one process), at most a given
// number at a time, and hands back a text that the parent collects in job order.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace xh {

struct JobResult {
    std::string text;   // what the job returned (or, after a failure, what it managed to say)
    bool ok = false;    // the job returned normally
    std::string error;  // why not: the exception's message, the exit status or the signal
};

// The number of jobs to run at once when the caller does not say: every core of the machine.
int defaultJobCount();

// Runs job(0) .. job(count - 1), each in a child process, at most `parallel` at a time (values
// below 1 mean defaultJobCount()). Results are in job order and do not depend on `parallel`:
// every job starts from the same parent state, whichever other jobs ran before it.
std::vector<JobResult> runJobs(int count, int parallel, const std::function<std::string(int index)>& job);

}  // namespace xh
