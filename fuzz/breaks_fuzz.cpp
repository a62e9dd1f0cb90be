// SPDX-License-Identifier: MIT
// The article view's line breaks: every break becomes CR LF, the rest stays, and doing it
// twice changes nothing more. The one pass that also cuts at a NUL and indexes the lines
// gives what cutting, making uniform and indexing one after the other give.
#include "FuzzCheck.h"
#include "LineBreaks.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

QString WithoutBreaks(QString text)
{
    text.remove(QChar(u'\r'));
    text.remove(QChar(u'\n'));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    const QString uniform = UniformLineBreaks(text);

    FUZZ_CHECK(UniformLineBreaks(uniform) == uniform);
    FUZZ_CHECK(WithoutBreaks(uniform) == WithoutBreaks(text));
    for (qsizetype i = 0; i < uniform.size(); ++i) {
        if (uniform[i] == u'\r')
            FUZZ_CHECK(i + 1 < uniform.size() && uniform[i + 1] == u'\n');
        if (uniform[i] == u'\n')
            FUZZ_CHECK(i > 0 && uniform[i - 1] == u'\r');
    }

    // The one pass against the plainest model: cut, made uniform, a line after each LF.
    for (const bool cutAtNul : {false, true}) {
        const IndexedText indexed = IndexedUniformText(text, cutAtNul);
        const qsizetype nul = text.indexOf(QChar(u'\0'));
        FUZZ_CHECK(indexed.cutAtNul == (cutAtNul && nul >= 0));
        FUZZ_CHECK(indexed.text == UniformLineBreaks(indexed.cutAtNul ? text.first(nul) : text));
        std::vector<qsizetype> starts{0};
        for (qsizetype i = 0; i < indexed.text.size(); ++i)
            if (indexed.text[i] == u'\n')
                starts.push_back(i + 1);
        FUZZ_CHECK(indexed.lineStarts == starts);

        // Made run by run, as a decoder writes it, the same.
        UniformTextBuilder builder(cutAtNul);
        std::vector<char16_t> buffer(size_t(text.size() * 2 + 2));
        const qsizetype runUnits = text.isEmpty() ? 1 : text[0].unicode() % 11 + 1;
        qsizetype written = 0;
        for (qsizetype from = 0; from < text.size(); from += runUnits) {
            const QStringView run = QStringView(text).mid(from, runUnits);
            std::copy(run.utf16(), run.utf16() + run.size(), buffer.begin() + written);
            written += builder.Run(buffer.data() + written, run.size());
        }
        const IndexedText made =
            builder.Finish(QString(reinterpret_cast<const QChar *>(buffer.data()), written));
        FUZZ_CHECK(made.text == indexed.text && made.lineStarts == indexed.lineStarts
                   && made.cutAtNul == indexed.cutAtNul);
    }
    return 0;
}
