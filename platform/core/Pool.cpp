// Size classes of 16 bytes, each a stack of freed blocks; new blocks cut from 64 KiB slabs.
#include "platform/core/Pool.h"

#include <new>

#include "platform/core/Assert.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define XH_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define XH_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define XH_POISON(p, n) ((void)(p), (void)(n))
#define XH_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace xh {

static_assert(alignof(std::max_align_t) <= Pool::kGrain, "slabs must serve any ordinary alignment");

Pool::~Pool() {
    XH_ASSERT(outstanding_ == 0);
    for (void* s : slabs_) {
        XH_UNPOISON(s, kSlabBytes);
        ::operator delete(s);
    }
}

void* Pool::take(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest) {
        void* p = ::operator new(bytes);
        ++outstanding_;
        return p;
    }
    const size_t k = sizeClass(bytes);
    const size_t size = (k + 1) * kGrain;
    void* p;
    if (std::vector<void*>& list = free_[k]; !list.empty()) {
        p = list.back();
        list.pop_back();
    } else {
        if (static_cast<size_t>(end_ - next_) < size) {
            // The rest of the old slab is left: at most one block of the largest class.
            slabs_.reserve(slabs_.size() + 1);
            next_ = static_cast<char*>(::operator new(kSlabBytes));
            end_ = next_ + kSlabBytes;
            slabs_.push_back(next_);
            XH_POISON(next_, kSlabBytes);
        }
        p = next_;
        next_ += size;
    }
    XH_UNPOISON(p, size);
    ++outstanding_;
    return p;
}

void Pool::give(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes == 0) bytes = 1;
    XH_ASSERT(outstanding_ > 0);
    --outstanding_;
    if (bytes > kLargest) {
        ::operator delete(p);
        return;
    }
    const size_t k = sizeClass(bytes);
    XH_POISON(p, (k + 1) * kGrain);
    // The list keeps its room; should it have to grow and fail, the block is simply not reused.
    try {
        free_[k].push_back(p);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace xh
