// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QChar>

// Decodes UTF-8 into out, which has room for at least bytes.size() units, and returns the
// number of units written. Each maximal ill-formed subsequence becomes one U+FFFD, as the
// Unicode Standard recommends, so the text never grows beyond one unit per byte. Units of
// out past the returned count, within that room, may have been written over.
qsizetype DecodeUtf8Into(QByteArrayView bytes, QChar *out);

// The same, a character at a time: what DecodeUtf8Into must match unit for unit, and what it
// falls back on where the processor has no vector instructions it can use.
qsizetype DecodeUtf8IntoScalar(QByteArrayView bytes, QChar *out);
