// SPDX-License-Identifier: MIT
#include "LineRules.h"

#include "BreakScan.h"
#include "HugePages.h"

std::vector<QStringView> SplitLines(QStringView text)
{
    // Count the breaks first, so the index is written once into memory of its final size.
    qsizetype breaks = 0;
    ForEachBreak(text, [&breaks](qsizetype, char16_t unit) {
        breaks += unit != u'\0';
        return true;
    });
    std::vector<QStringView> lines;
    lines.reserve(size_t(breaks) + 1);
    AdviseHugePages(lines.data(), lines.capacity() * sizeof(QStringView));
    const QChar *const begin = text.data();
    qsizetype lineStart = 0;
    qsizetype lfOfCrLf = -1; // the LF that ends a line with the CR before it
    bool ended = false;
    ForEachBreak(text, [&](qsizetype at, char16_t unit) {
        if (unit == u'\n' && at == lfOfCrLf) {
            lineStart = at + 1;
            return true;
        }
        // A NUL where a line would begin ends the text, as does one inside a line.
        if (unit == u'\0') {
            if (at > lineStart)
                lines.emplace_back(begin + lineStart, at - lineStart);
            ended = true;
            return false;
        }
        lines.emplace_back(begin + lineStart, at - lineStart);
        lineStart = at + 1;
        if (unit == u'\r')
            lfOfCrLf = at + 1;
        return true;
    });
    if (!ended && lineStart < text.size())
        lines.emplace_back(begin + lineStart, text.size() - lineStart);
    return lines;
}
