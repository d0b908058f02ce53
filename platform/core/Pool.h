// Memory for one World's objects and components, kept for reuse. A battle makes and removes
// thousands of them a step (shots spent and fired anew); taking their memory from a list of
// freed blocks of the same size makes a spawn and a removal no heap call.
//
// What must hold:
//   - a block is given back to the pool it came from, with the size it was taken with, and
//     before the pool goes (the World frees every object before its pool);
//   - blocks are 16-byte aligned; sizes above kLargest go to the heap as they are.
// A freed block is not written to: the lists hold its address beside it. Under ASan a freed
// block is poisoned until it is taken again, so a use after removal is still reported.
// Stale handles are not the pool's matter: a Ref reads its target's lifeline, which belongs to
// that one object and outlives its memory (Ref.h).
#pragma once
#include <array>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace xh {

class Pool {
public:
    static constexpr size_t kGrain = 16, kLargest = 1024;

    Pool() = default;
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void* take(size_t bytes);
    void give(void* p, size_t bytes) noexcept;
    // A T made in a block of its own size; the block goes back if the constructor throws.
    template <class T, class... Args>
    T* make(Args&&... args) {
        static_assert(alignof(T) <= kGrain, "pool blocks are 16-byte aligned");
        void* memory = take(sizeof(T));
        try {
            return new (memory) T(std::forward<Args>(args)...);
        } catch (...) {
            give(memory, sizeof(T));
            throw;
        }
    }
    // Blocks taken and not given back (large ones included).
    size_t outstanding() const { return outstanding_; }

private:
    static constexpr size_t kClasses = kLargest / kGrain, kSlabBytes = size_t{64} * 1024;
    static size_t sizeClass(size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

    std::array<std::vector<void*>, kClasses> free_;
    std::vector<void*> slabs_;
    char* next_ = nullptr;  // unused room at the end of the newest slab
    char* end_ = nullptr;
    size_t outstanding_ = 0;
};

// Lets standard containers take their room from a World's pool.
template <class T>
struct PoolAllocator {
    using value_type = T;
    Pool* pool;
    explicit PoolAllocator(Pool& p) : pool(&p) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& o) : pool(o.pool) {}
    T* allocate(size_t n) { return static_cast<T*>(pool->take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { pool->give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>& o) const {
        return pool == o.pool;
    }
};

}  // namespace xh
