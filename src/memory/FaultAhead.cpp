// SPDX-License-Identifier: MIT
#include "FaultAhead.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
// Populates a buffer's pages through madvise, in one call for a small buffer or step by step on a
// thread for a large one. The writer reports its progress through Written, which wakes the thread
// in Run to move its window on. The destructor stops and joins that thread before it gives back
// the surplus pages.
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

FaultAhead::FaultAhead(char *buffer, std::size_t bytes) : m_buffer(buffer), m_bytes(bytes)
{
    if (bytes >= Smallest) {
        m_thread = std::thread(&FaultAhead::Run, this);
        return;
    }
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
    // Rounds inwards to whole pages: with 4096-byte pages, 0x3000 bytes at 0x1010 give 0x2000 to
    // 0x4000. A buffer inside one page gives end below first, hence the test before the unsigned
    // subtraction.
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t end = (begin + bytes) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
}

FaultAhead::~FaultAhead()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so the helper cannot test its condition, miss the change and then
        // sleep through the notification.
        m_stop = true;
    }
    m_moved.notify_one();
    m_thread.join();
    // Whole pages faulted past the end of what was written are not needed.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(m_buffer);
    // Rounded up, because MADV_DONTNEED discards contents and the page holding the last written
    // byte must stay. After the join both counters can be read without the lock.
    const std::uintptr_t unused = (begin + m_written + page - 1) & ~(page - 1);
    const std::uintptr_t faulted = begin + m_faulted;
    if (faulted > unused)
        madvise(reinterpret_cast<void *>(unused), faulted - unused, MADV_DONTNEED);
}

void FaultAhead::Written(std::size_t bytes)
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_written = bytes;
    }
    m_moved.notify_one();
}

void FaultAhead::Run()
{
    // A huge page at a time where the kernel gives them; the steps are aligned to them. The
    // buffer's first and last partial pages are left to the writer.
    constexpr std::uintptr_t Step = std::uintptr_t(2) << 20;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(m_buffer);
    const std::uintptr_t end = (begin + m_bytes) & ~(page - 1);
    std::uintptr_t at = (begin + Step - 1) & ~(Step - 1);
    while (at < end) {
        {
            std::unique_lock lock(m_mutex);
            // With an aligned buffer and nothing written, the steps starting at 0 to 30 MiB run
            // and the one at 32 MiB waits.
            m_moved.wait(lock, [&] { return m_stop || at < begin + m_written + Window; });
            if (m_stop)
                return;
            // Pages the writer has passed are faulted already.
            at = std::max(at, (begin + m_written) & ~(Step - 1));
        }
        const std::uintptr_t stepEnd = std::min(at + Step, end);
        // The step is empty when the writer's progress has brought at up to end. A refused madvise
        // also ends the thread, and the writer then faults the remaining pages itself.
        if (stepEnd <= at
            || madvise(reinterpret_cast<void *>(at), stepEnd - at, MADV_POPULATE_WRITE) != 0)
            return;
        at = stepEnd;
        m_faulted = at - begin;
    }
}

void CopyFaultingAhead(void *to, const void *from, std::size_t bytes)
{
    constexpr std::size_t Chunk = std::size_t(4) << 20;
    auto *const target = static_cast<char *>(to);
    const auto *const source = static_cast<const char *>(from);
    FaultAhead helper(target, bytes);
    for (std::size_t done = 0; done < bytes;) {
        // Reporting after each chunk lets the helper move on during the copy; 18 MiB goes as four
        // chunks of 4 MiB and one of 2.
        const std::size_t step = std::min(Chunk, bytes - done);
        std::memcpy(target + done, source + done, step);
        done += step;
        helper.Written(done);
    }
}
