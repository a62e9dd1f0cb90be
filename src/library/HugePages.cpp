// SPDX-License-Identifier: MIT
#include "library/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

// Asks the kernel to back the whole 2 MiB blocks inside a buffer with huge pages, leaving out its
// partial ends.
void AdviseHugePages(void *buffer, std::size_t bytes)
{
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
    // A 4 MiB buffer at 3 MiB gives first 4 MiB, last 6 MiB.
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(hugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}
