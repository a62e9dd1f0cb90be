// SPDX-License-Identifier: MIT
// Splitting a catalogue into titles: the lines and the breaks between them put back
// together give the text up to its first NUL.
#include "FuzzCheck.h"
#include "LineRules.h"

#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Two bytes a unit, so every UTF-16 unit (NUL, CR, LF, surrogates) can occur.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    const std::vector<QStringView> lines = SplitLines(text);

    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const QStringView scanned = QStringView(text).first(nul < 0 ? text.size() : nul);
    qsizetype at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        FUZZ_CHECK(line.data() == scanned.data() + at);
        for (QChar c : line)
            FUZZ_CHECK(c != u'\r' && c != u'\n' && c != u'\0');
        at += line.size();
        // The break after a line: CR LF, CR, LF, or nothing at the end of the scan.
        const qsizetype next =
            i + 1 < lines.size() ? lines[i + 1].data() - scanned.data() : scanned.size();
        const QStringView separator = scanned.sliced(at, next - at);
        FUZZ_CHECK(separator == u"\r\n" || separator == u"\r" || separator == u"\n"
                   || (separator.isEmpty() && i + 1 == lines.size()));
        at = next;
    }
    FUZZ_CHECK(at == scanned.size());
    return 0;
}
