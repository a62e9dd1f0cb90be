// SPDX-License-Identifier: MIT
#include "LineBreaks.h"

#include <cstring>

QString UniformLineBreaks(QString text)
{
    // Count the lone breaks first. Qt's search for one character is vectorised, so the text
    // is searched twice, for each kind of break, rather than walked once character by
    // character.
    const QStringView view(text);
    const qsizetype size = text.size();
    qsizetype lone = 0;
    for (qsizetype i = view.indexOf(u'\n'); i >= 0; i = view.indexOf(u'\n', i + 1))
        lone += i == 0 || view[i - 1] != u'\r';
    for (qsizetype i = view.indexOf(u'\r'); i >= 0; i = view.indexOf(u'\r', i + 1))
        lone += i + 1 == size || view[i + 1] != u'\n';
    if (lone == 0)
        return text; // shared, not copied

    // The breaks are widened in place, from the end, so a large text is never held twice
    // (its buffer grows where it lies when it can). The runs between breaks move whole; once
    // the first lone break is done, what precedes it is already where it belongs.
    text.resize(size + lone);
    char16_t *data = reinterpret_cast<char16_t *>(text.data());
    qsizetype read = size;
    qsizetype write = size + lone;
    while (write > read) {
        // While write is ahead of read a lone break lies before read, so this stops.
        qsizetype at = read - 1;
        while (data[at] != u'\n' && data[at] != u'\r')
            --at;
        const qsizetype run = read - at - 1;
        std::memmove(data + write - run, data + at + 1, size_t(run) * sizeof(char16_t));
        write -= run;
        read = at;
        if (data[at] == u'\n' && at > 0 && data[at - 1] == u'\r')
            --read; // CR LF stays as it is
        data[--write] = u'\n';
        data[--write] = u'\r';
    }
    return text;
}

QString LfLineBreaks(QString text)
{
    if (!text.contains(u'\r'))
        return text; // shared, not copied
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
