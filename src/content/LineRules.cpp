// SPDX-License-Identifier: MIT
#include "LineRules.h"

#include "HugePages.h"

#include <algorithm>

std::vector<QStringView> SplitLines(QStringView text)
{
    // Count the breaks first, so the index is written once into memory of its final size.
    const qsizetype breaks =
        std::count_if(text.begin(), text.end(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    std::vector<QStringView> lines;
    lines.reserve(size_t(breaks) + 1);
    AdviseHugePages(lines.data(), lines.capacity() * sizeof(QStringView));
    const QChar *const begin = text.data();
    const QChar *const end = begin + text.size();
    const QChar *p = begin;
    // A NUL where a line would begin ends the text, as does one inside a line.
    while (p != end && *p != u'\0') {
        const QChar *lineStart = p;
        while (p != end && *p != u'\r' && *p != u'\n' && *p != u'\0')
            ++p;
        lines.emplace_back(lineStart, p - lineStart);
        if (p != end && *p == u'\r')
            ++p;
        if (p != end && *p == u'\n')
            ++p;
    }
    return lines;
}
