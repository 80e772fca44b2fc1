// The heap grown at start: blocks of every size stay whole and apart afterwards, and (with glibc's own
// allocator) blocks up to the raised limit are cut from the heap instead of a mapping of their own, on
// other threads too.
#include "platform/system/StartUpHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ortelan;

TEST(StartUpHeap, BlocksStayWholeAndLargeOnesComeFromTheHeap)
{
    PrepareStartUpHeap(std::size_t(8) << 20);
    const struct mallinfo2 before = mallinfo2();
    // Sizes around the small-block limit, the default mapping limit (128 KiB) and a screen's bitmap.
    const std::size_t sizes[] = {24, 4096, 200 * 1024, 3 * 1024 * 1024, 12 * 1024 * 1024};
    std::vector<unsigned char*> blocks;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        auto* p = static_cast<unsigned char*>(std::malloc(sizes[i]));
        ASSERT_NE(p, nullptr);
        std::memset(p, int(i + 1), sizes[i]);
        blocks.push_back(p);
    }
    const struct mallinfo2 during = mallinfo2();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i][0], i + 1);
        EXPECT_EQ(blocks[i][sizes[i] - 1], i + 1);
        std::free(blocks[i]);
    }
    // A sanitizer's allocator reports nothing here (all zero) and ignores the settings.
    if (before.arena != 0) {
        EXPECT_EQ(during.hblks, before.hblks) << "no block got a mapping of its own";
        // A thread started afterwards cuts its blocks from the same heap (below the program break),
        // not from an arena mapped for it.
        for (const std::size_t size : {std::size_t(64), std::size_t(200 * 1024)}) {
            void* block = nullptr;
            std::thread([&] { block = std::malloc(size); }).join();
            ASSERT_NE(block, nullptr);
            EXPECT_LT(reinterpret_cast<std::uintptr_t>(block), reinterpret_cast<std::uintptr_t>(sbrk(0))) << size;
            std::free(block);
        }
    }
}
