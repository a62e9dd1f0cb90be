// SPDX-License-Identifier: MIT
#pragma once

#include "library/ByteOrderMark.h"

#include <QByteArrayView>
#include <QString>

// Turns a content file's bytes into text: the byte-order mark picks the encoding and is
// not part of the text; without a mark the bytes are in the given ANSI code page.
QString DecodeText(QByteArrayView bytes, int ansiCodePage);

// UTF-8 with one U+FFFD for each maximal ill-formed subsequence, as the Unicode Standard
// recommends: a bad byte never costs more than its own place in the text.
QString DecodeUtf8(QByteArrayView bytes);

// Each pair of bytes is one UTF-16 code unit, unchanged (an unpaired surrogate stays as it
// is); an odd last byte is ignored.
QString DecodeUtf16(QByteArrayView bytes, TextEncoding byteOrder);

// A Windows code page through ICU; a byte or sequence the code page cannot map is U+FFFD.
QString DecodeCodePage(QByteArrayView bytes, int codePage);
