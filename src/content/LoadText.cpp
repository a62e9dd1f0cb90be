// SPDX-License-Identifier: MIT
#include "LoadText.h"

#include "AnsiCodePage.h"
#include "Decoding.h"
#include "FileReader.h"

QString LoadText(const QByteArray &path)
{
    // The file is decoded as it is read, a few megabytes at a time, so its bytes are never
    // all in memory beside its text, and the buffer is written again while it is warm.
    constexpr qint64 ChunkBytes = qint64(4) << 20;
    FileReader file(path);
    return DecodeWhileReading(
        SystemAnsiCodePage(), file.SizeHint(),
        qsizetype(std::clamp<qint64>(file.SizeHint() + 4, 64 * 1024, ChunkBytes)),
        [&file](char *to, qsizetype most) { return file.Read(to, most); });
}
