// SPDX-License-Identifier: MIT
#include "ByteOrderMark.h"

// Compares the leading bytes with each mark; input shorter than a mark cannot match it, empty
// input included.
ByteOrderMark DetectByteOrderMark(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {TextEncoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {TextEncoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {TextEncoding::Utf16BE, 2};
    return {};
}
