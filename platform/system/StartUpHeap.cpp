#include "StartUpHeap.h"

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>

namespace ortelan {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
constexpr int kMappedFrom = 32 << 20;
constexpr int kKeptAtTop = 64 << 20;

} // namespace

void PrepareStartUpHeap(std::size_t Bytes)
{
    if (mallopt(M_MMAP_THRESHOLD, kMappedFrom) != 1 || mallopt(M_TRIM_THRESHOLD, kKeptAtTop) != 1)
        return;
    // One arena for every thread: the start's workers cut their blocks from this heap too. With arenas
    // of their own, each step by which such an arena grows changes the address space (an mprotect), and
    // the user-interface thread, loading Qt's plugins meanwhile, waits for those changes.
    (void)mallopt(M_ARENA_MAX, 1);
    if (Bytes == 0 || Bytes >= std::size_t(kMappedFrom))
        return;
    // The block grows the heap; freed, it stays at the heap's top, where the next blocks are cut from.
    void* block = std::malloc(Bytes);
    if (block == nullptr)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + Bytes) & ~(kHugePage - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    std::free(block);
}

} // namespace ortelan
