// Lifeline blocks kept per thread. All are of one size (the shared block of one Lifeline);
// another size goes to the heap as it is. A freed block holds the next one's address. Under
// ASan every block goes back to the heap, so a use after it is freed is still reported.
#include "platform/core/Ref.h"

#include <new>

namespace xh {

namespace {

#if !defined(__SANITIZE_ADDRESS__)
struct FreeBlock {
    FreeBlock* next;
};

// Enough for every lifeline of a large battle; beyond it blocks go back to the heap.
constexpr size_t kKeptBlocks = 1 << 16;

struct BlockCache {
    FreeBlock* head = nullptr;
    size_t count = 0;
    size_t bytes = 0;  // the size of the blocks kept, fixed by the first one given
    ~BlockCache();
};

thread_local BlockCache cache;
// Set once the thread's cache is gone: a Ref dropped after that (by a static's destructor)
// frees its block directly.
thread_local bool cacheGone = false;

BlockCache::~BlockCache() {
    while (head) {
        FreeBlock* next = head->next;
        ::operator delete(head);
        head = next;
    }
    cacheGone = true;
}
#endif

}  // namespace

void* takeLifelineBlock(size_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
    if (!cacheGone && cache.head && bytes == cache.bytes) {
        FreeBlock* b = cache.head;
        cache.head = b->next;
        --cache.count;
        return b;
    }
#endif
    return ::operator new(bytes);
}

void giveLifelineBlock(void* p, size_t bytes) noexcept {
#if !defined(__SANITIZE_ADDRESS__)
    if (!cacheGone && bytes >= sizeof(FreeBlock) && cache.count < kKeptBlocks) {
        if (cache.bytes == 0) cache.bytes = bytes;
        if (bytes == cache.bytes) {
            auto* b = static_cast<FreeBlock*>(p);
            b->next = cache.head;
            cache.head = b;
            ++cache.count;
            return;
        }
    }
#else
    (void)bytes;
#endif
    ::operator delete(p);
}

}  // namespace xh
