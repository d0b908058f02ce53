/*
 * Reports a failed XH_ASSERT on stderr and ends the process through abort(), running no
 * destructors.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace xh {

void assertFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace xh
