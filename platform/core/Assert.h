// XH_ASSERT(cond): a rule the engine rests on, checked in Debug and sanitizer builds (those
// without NDEBUG) and compiled out elsewhere, where the condition is not evaluated. A broken
// rule prints the condition and where it was written, then aborts: it is a fault in the code,
// never a way to report bad input (that gets a message and loses nothing).
#pragma once

namespace xh {

[[noreturn]] void assertFailed(const char* condition, const char* file, int line);

}  // namespace xh

#ifndef NDEBUG
#define XH_ASSERTS 1
#define XH_ASSERT(cond) ((cond) ? static_cast<void>(0) : ::xh::assertFailed(#cond, __FILE__, __LINE__))
#else
#define XH_ASSERTS 0
#define XH_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#endif
