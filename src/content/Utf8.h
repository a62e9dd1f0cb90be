// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QChar>

// Decodes UTF-8 into out, which has room for at least bytes.size() units, and returns the
// number of units written. Each maximal ill-formed subsequence becomes one U+FFFD, as the
// Unicode Standard recommends, so the text never grows beyond one unit per byte.
qsizetype DecodeUtf8Into(QByteArrayView bytes, QChar *out);
