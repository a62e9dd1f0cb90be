// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

// Faults in the pages of a large, fresh buffer from a second thread, a short way ahead of
// whoever writes it front to back. A first write to fresh memory waits for the kernel to
// find and clear a page, and on a virtual machine for the host to back it; that wait is
// most of the time it takes to decode a large file. Done beside the decoding, on the other
// core, it mostly drops out. The pages are faulted without being written, so the writer
// and the helper never race on what the buffer holds. No more than Window bytes past the
// writer are ever faulted, and what lies past the writer's last bytes is given back when
// the helper stops, so a text that turns out shorter than its room costs nothing. A buffer
// too small for a thread has its pages faulted in at once, by one call: a 1 MB article
// then opened in 5.7 ms instead of 8.1 (a trap a page costs more than the call). Where
// the kernel cannot fault pages in this way, nothing happens.
class FaultAhead
{
public:
    static constexpr std::size_t Window = std::size_t(32) << 20;
    // Buffers smaller than this are written before a thread would have started: they are
    // faulted in at once instead.
    static constexpr std::size_t Smallest = std::size_t(16) << 20;

    FaultAhead(char *buffer, std::size_t bytes);
    ~FaultAhead();
    FaultAhead(const FaultAhead &) = delete;
    FaultAhead &operator=(const FaultAhead &) = delete;

    // The writer has written the buffer's first bytes bytes. Past the last such report,
    // the writer writes nothing while the helper lives.
    void Written(std::size_t bytes);

private:
    void Run();

    char *const m_buffer;
    const std::size_t m_bytes;
    std::mutex m_mutex;
    std::condition_variable m_moved;
    std::size_t m_written = 0;
    bool m_stop = false;
    std::size_t m_faulted = 0; // up to where, from the buffer's start; the helper's own
    std::thread m_thread;
};

// Copies bytes into memory that may be fresh, with its pages faulted in beside the copy.
void CopyFaultingAhead(void *to, const void *from, std::size_t bytes);
