// The job pool: results in job order whatever the parallelism, each job from the parent's own
// state, failures reported per job, never more children at once than asked for.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <stdexcept>

#include "scene/automation/Jobs.h"

namespace xh {
namespace {

int touched = 0;  // changed by jobs; the parent's copy must stay as it was

std::string slowSquare(int i) {
    // Later jobs finish first, so completion order is the reverse of job order.
    ::usleep(static_cast<useconds_t>((8 - i) * 3000));
    touched += i + 1;
    return std::to_string(i * i) + ":" + std::to_string(touched);
}

TEST(Jobs, ResultsInJobOrderAndIndependentOfParallelism) {
    std::vector<JobResult> one = runJobs(8, 1, slowSquare);
    std::vector<JobResult> many = runJobs(8, 8, slowSquare);
    ASSERT_EQ(one.size(), 8u);
    ASSERT_EQ(many.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(one[i].ok);
        // Each job starts from the parent's state: no job sees what an earlier one changed.
        EXPECT_EQ(one[i].text, std::to_string(i * i) + ":" + std::to_string(i + 1));
        EXPECT_EQ(many[i].text, one[i].text);
    }
    EXPECT_EQ(touched, 0);
}

TEST(Jobs, FailuresAreReportedPerJob) {
    std::vector<JobResult> r = runJobs(4, 2, [](int i) -> std::string {
        if (i == 1) throw std::runtime_error("no such battle");
        if (i == 2) ::kill(::getpid(), SIGKILL);
        if (i == 3) ::_exit(7);
        return "fine";
    });
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(r[0].ok);
    EXPECT_EQ(r[0].text, "fine");
    EXPECT_FALSE(r[1].ok);
    EXPECT_EQ(r[1].error, "no such battle");
    EXPECT_FALSE(r[2].ok);
    EXPECT_NE(r[2].error.find("signal " + std::to_string(SIGKILL)), std::string::npos) << r[2].error;
    EXPECT_FALSE(r[3].ok);
    EXPECT_EQ(r[3].error, "exited with status 7");
}

TEST(Jobs, LongResultsArriveWholeAndParallelismIsCapped) {
    // Shared between the children: how many run now, and the most seen at once.
    auto* counts = static_cast<std::atomic<int>*>(
        ::mmap(nullptr, 2 * sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(counts, MAP_FAILED);
    new (&counts[0]) std::atomic<int>(0);
    new (&counts[1]) std::atomic<int>(0);
    std::vector<JobResult> r = runJobs(9, 3, [counts](int i) {
        int now = ++counts[0];
        for (int seen = counts[1]; now > seen && !counts[1].compare_exchange_weak(seen, now);) {
        }
        ::usleep(10000);
        --counts[0];
        // Far more than a pipe holds, so the parent must read while the child writes.
        return std::string(300000 + i, static_cast<char>('a' + i));
    });
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(r[i].ok);
        EXPECT_EQ(r[i].text, std::string(300000 + i, static_cast<char>('a' + i)));
    }
    EXPECT_LE(counts[1].load(), 3);
    EXPECT_GE(counts[1].load(), 1);
    ::munmap(counts, 2 * sizeof(std::atomic<int>));
}

TEST(Jobs, NoJobsNoChildren) {
    EXPECT_TRUE(runJobs(0, 4, [](int) { return std::string("x"); }).empty());
    EXPECT_GE(defaultJobCount(), 1);
}

}  // namespace
}  // namespace xh
