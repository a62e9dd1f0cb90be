// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, AnsiCodePage };

struct ByteOrderMark
{
    TextEncoding encoding = TextEncoding::AnsiCodePage;
    qsizetype length = 0;
};

// The encoding a file's byte-order mark names, tested in the order EF BB BF, FF FE, FE FF;
// without a mark the text is in the ANSI code page and nothing is skipped.
ByteOrderMark DetectByteOrderMark(QByteArrayView bytes);
