// SPDX-License-Identifier: MIT
#include "LineBreaks.h"

#include "BreakScan.h"

#include <cstring>
#include <vector>

QString UniformLineBreaks(QString text)
{
    // One pass finds the lone breaks, and only they are visited again.
    const auto *const original = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    std::vector<qsizetype> lone;
    ForEachBreak(text, [&](qsizetype at, char16_t unit) {
        if ((unit == u'\n' && (at == 0 || original[at - 1] != u'\r'))
            || (unit == u'\r' && (at + 1 == size || original[at + 1] != u'\n')))
            lone.push_back(at);
        return true;
    });
    if (lone.empty())
        return text; // shared, not copied

    // The breaks are widened in place, from the end, so a large text is never held twice
    // (its buffer grows where it lies when it can). The runs between lone breaks move whole;
    // once the first lone break is done, what precedes it is already where it belongs.
    text.resize(size + qsizetype(lone.size()));
    char16_t *const data = reinterpret_cast<char16_t *>(text.data());
    qsizetype read = size;
    qsizetype write = size + qsizetype(lone.size());
    for (auto at = lone.rbegin(); at != lone.rend(); ++at) {
        const qsizetype run = read - *at - 1;
        std::memmove(data + write - run, data + *at + 1, size_t(run) * sizeof(char16_t));
        write -= run;
        data[--write] = u'\n';
        data[--write] = u'\r';
        read = *at;
    }
    return text;
}

QString LfLineBreaks(QString text)
{
    if (!text.contains(u'\r'))
        return text; // shared, not copied
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
