// SPDX-License-Identifier: MIT
#include "HugePages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void AdviseHugePages(void *buffer, std::size_t bytes)
{
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    if (bytes < hugePage)
        return;
    // The advice covers every page the buffer touches, so a buffer that has a mapping of
    // its own stays one mapping: advice on a part would split it, and a split mapping
    // cannot be grown in place later (the kernel's remap refuses a range across mappings).
    // The kernel backs with huge pages the 2 MiB-aligned stretches inside.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer) & ~(page - 1);
    const std::uintptr_t end =
        (reinterpret_cast<std::uintptr_t>(buffer) + bytes + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

QString UnwrittenText(qsizetype units)
{
    QString text(units, Qt::Uninitialized);
    AdviseHugePages(text.data(), size_t(units) * sizeof(QChar));
    return text;
}
