// SPDX-License-Identifier: MIT
#pragma once

#include "Decoding.h"

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstring>

// Decodes bytes as a file read a few bytes at a time would be, its size unknown beforehand:
// a mark or a character cut by a read must decode as if the file were read whole.
inline QString DecodeInPieces(QByteArrayView bytes, int codePage, qsizetype piece)
{
    qsizetype at = 0;
    return DecodeWhileReading(codePage, 0, 8, [&](char *to, qsizetype most) {
        const qsizetype n = std::min({piece, most, bytes.size() - at});
        std::memcpy(to, bytes.data() + at, size_t(n));
        at += n;
        return n;
    });
}
