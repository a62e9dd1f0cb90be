// SPDX-License-Identifier: MIT
#include "LoadText.h"

#include "AnsiCodePage.h"
#include "FileReader.h"

QString LoadText(const QByteArray &path, const DecodedRuns &runs)
{
    // The file is decoded as it is read, a sixteenth of it at a time but 64 to 256 KB, so
    // its bytes are never all in memory beside its text, the buffer is written again while
    // it is warm, and what the runs see of the text is still in the cache. A small buffer
    // costs few first writes to fresh pages, which is most of what reading a small file
    // costs; a larger one, fewer reads. Measured (click to paint, median of 6): a 1 MB
    // article 5.7 ms with 64 KB against 9.3 with 1 MB, a 10 MB one 12.9 ms with 256 KB
    // against 14.6 and 15.4 with 64 KB and 1 MB, a 100 MB one alike with 256 KB and 1 MB
    // (81 ms), its worst run 82 against 207.
    FileReader file(path);
    return DecodeWhileReading(
        SystemAnsiCodePage(), file.SizeHint(),
        qsizetype(std::clamp<qint64>(file.SizeHint() / 16, 64 * 1024, 256 * 1024)),
        [&file](char *to, qsizetype most) { return file.Read(to, most); }, runs);
}
