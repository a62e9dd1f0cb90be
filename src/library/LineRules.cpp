// SPDX-License-Identifier: MIT
#include "library/LineRules.h"

#include "library/HugePages.h"

#include <algorithm>

std::vector<QStringView> SplitLines(QStringView text)
{
    // Count the breaks first, so the index is written once into memory of its final size.
    const qsizetype breaks = std::count_if(text.begin(), text.end(), [](QChar c) {
        return c == u'\n' || c == u'\r';
    });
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

QString UniformLineBreaks(const QString &text)
{
    // Count the lone breaks first, so the result is written once into memory of its final
    // size. Qt's search for one character is vectorised, so the text is searched twice, for
    // each kind of break, rather than walked once character by character.
    const QStringView view(text);
    const qsizetype size = text.size();
    qsizetype lone = 0;
    for (qsizetype i = view.indexOf(u'\n'); i >= 0; i = view.indexOf(u'\n', i + 1))
        lone += i == 0 || view[i - 1] != u'\r';
    for (qsizetype i = view.indexOf(u'\r'); i >= 0; i = view.indexOf(u'\r', i + 1))
        lone += i + 1 == size || view[i + 1] != u'\n';
    if (lone == 0)
        return text; // shared, not copied

    QString result = UnwrittenText(size + lone);
    QChar *out = result.data();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            *out++ = u'\r';
            *out++ = u'\n';
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
        } else {
            *out++ = c;
        }
    }
    return result;
}
