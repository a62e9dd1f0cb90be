// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>

// Asks the kernel to back a large, not yet touched buffer with 2 MiB pages. The first write
// to fresh memory costs far more in 4 KiB pages than copying into it, so a 100 MB text is
// faulted in a fraction of the time. Only the 2 MiB-aligned interior qualifies; small
// buffers are left alone. A hint only: nothing changes where the kernel declines.
void AdviseHugePages(void *buffer, std::size_t bytes);

// Room for a text of units UTF-16 units, not yet written, so that its pages can still be
// huge ones.
QString UnwrittenText(qsizetype units);
