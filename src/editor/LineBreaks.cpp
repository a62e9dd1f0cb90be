// SPDX-License-Identifier: MIT
#include "LineBreaks.h"

#include "BreakScan.h"

#include <cstring>
#include <vector>

namespace {

// Makes each lone break of text, at the given ascending positions, a CR LF. The breaks are
// widened in place, from the end, so a large text is never held twice (its buffer grows
// where it lies when it can). The runs between lone breaks move whole; once the first lone
// break is done, what precedes it is already where it belongs.
QString WidenLoneBreaks(QString text, const std::vector<qsizetype> &lone)
{
    if (lone.empty())
        return text; // shared, not copied
    const qsizetype size = text.size();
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

// Whether the break at at is a lone one: an LF without a CR before it, a CR without an LF
// after it (a NUL the text is cut at ends it there).
bool IsLoneBreak(const char16_t *text, qsizetype size, qsizetype at, char16_t unit)
{
    return (unit == u'\n' && (at == 0 || text[at - 1] != u'\r'))
           || (unit == u'\r' && (at + 1 == size || text[at + 1] != u'\n'));
}

} // namespace

QString UniformLineBreaks(QString text)
{
    // One pass finds the lone breaks, and only they are visited again.
    const auto *const original = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    std::vector<qsizetype> lone;
    ForEachBreak(text, [&](qsizetype at, char16_t unit) {
        if (IsLoneBreak(original, size, at, unit))
            lone.push_back(at);
        return true;
    });
    return WidenLoneBreaks(std::move(text), lone);
}

IndexedText IndexedUniformText(QString text, bool cutAtNul)
{
    const auto *const original = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    IndexedText indexed;
    std::vector<qsizetype> lone;
    std::vector<qsizetype> &starts = indexed.lineStarts;
    starts.reserve(size_t(size / 64) + 1); // a guess that saves most regrowing
    starts.push_back(0);
    qsizetype nul = -1;
    ForEachBreak(text, [&](qsizetype at, char16_t unit) {
        if (unit == u'\0') {
            if (!cutAtNul)
                return true;
            nul = at;
            return false;
        }
        // Where a line starts once the lone breaks before it are two units long.
        const qsizetype widened = at + qsizetype(lone.size());
        if (IsLoneBreak(original, size, at, unit)) {
            lone.push_back(at);
            starts.push_back(widened + 2);
        } else if (unit == u'\n') {
            starts.push_back(widened + 1);
        }
        return true;
    });
    if (nul >= 0) {
        text.truncate(nul);
        indexed.cutAtNul = true;
    }
    indexed.text = WidenLoneBreaks(std::move(text), lone);
    return indexed;
}

QString LfLineBreaks(QString text)
{
    if (!text.contains(u'\r'))
        return text; // shared, not copied
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
