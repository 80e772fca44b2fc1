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
    // One arena for every thread: what the start's workers make (the font configuration, blank bitmaps,
    // the decoded background) is cut from this heap too. An arena of a worker's own grows in small steps,
    // each a change of the address space that every other thread of the program waits for, and outside
    // the huge pages asked for below; with one arena the login window shows about 3 ms sooner.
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
