#pragma once
// The memory the program's start touches for the first time.
//
// The first paint of the main form writes some megabytes of fresh memory: every window's and widget's
// bitmap, the screen's back buffer and the window system's own buffer. Each 4 KiB page of it costs a
// page fault when it is first written, and where a fault is dear (a virtual machine: about 12 us each)
// these faults are a good part of the start. A heap grown once in large steps, backed by transparent
// huge pages where the system offers them, takes one fault per 2 MiB instead.
#include <cstddef>

namespace ortelan {

// Called first thing in main. Blocks up to 32 MiB come from the heap rather than from a mapping of
// their own (the limit glibc itself reaches for programs that free such blocks), the heap keeps up to
// 64 MiB of freed memory at its top for reuse, threads started afterwards share this heap (no arena of
// their own), and the heap is grown by Bytes at once with huge pages asked for over it. Nothing is
// written: only pages that are used are ever backed. Where the allocator or the system does not offer
// these settings (a sanitizer's allocator, huge pages switched off), it changes nothing.
void PrepareStartUpHeap(std::size_t Bytes);

} // namespace ortelan
