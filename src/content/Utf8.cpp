// SPDX-License-Identifier: MIT
#include "Utf8.h"

#include <cstdint>
#include <cstring>

qsizetype DecodeUtf8Into(QByteArrayView bytes, QChar *out)
{
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
    const uint8_t *const end = p + bytes.size();
    char16_t *o = reinterpret_cast<char16_t *>(out);
    char16_t *const start = o;

    while (p != end) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8) {
            uint64_t block;
            std::memcpy(&block, p, 8);
            if (block & 0x8080808080808080ull)
                break;
            for (int i = 0; i < 8; ++i)
                o[i] = p[i];
            o += 8;
            p += 8;
        }
        if (p == end)
            break;
        const uint8_t lead = *p;
        if (lead < 0x80) {
            *o++ = lead;
            ++p;
            continue;
        }
        // The well-formed sequences (Table 3-7): how many bytes follow, and the range the
        // first of them must fall in; the others are always 80..BF.
        int follow;
        uint8_t low = 0x80, high = 0xBF;
        char32_t code;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            code = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            code = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            *o++ = u'\xFFFD';
            ++p;
            continue;
        }
        ++p;
        int got = 0;
        while (got < follow && p != end && *p >= low && *p <= high) {
            code = (code << 6) | (*p & 0x3F);
            low = 0x80;
            high = 0xBF;
            ++p;
            ++got;
        }
        if (got < follow) {
            // The maximal subpart read so far is one replacement; the byte that broke it
            // starts afresh.
            *o++ = u'\xFFFD';
            continue;
        }
        if (code < 0x10000) {
            *o++ = char16_t(code);
        } else {
            *o++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *o++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return o - start;
}
