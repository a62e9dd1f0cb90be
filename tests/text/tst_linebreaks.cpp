// SPDX-License-Identifier: MIT
// The one line-break rule of the editor's text, whatever door the text comes in by.
#include "LineBreaks.h"
#include "TextDocument.h"

#include <QTest>

class LineBreaksTest : public QObject
{
    Q_OBJECT

private slots:
    void uniformLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("uniform");
        QTest::newRow("lf") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
        QTest::newRow("cr") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb");
        QTest::newRow("crlf-unchanged") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb");
        QTest::newRow("lf-cr-is-two-breaks")
            << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb");
        QTest::newRow("cr-crlf") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\r\n\r\nb");
        QTest::newRow("break-at-ends") << QStringLiteral("\na\r") << QStringLiteral("\r\na\r\n");
        QTest::newRow("no-breaks") << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("empty") << QString() << QString();
    }

    void uniformLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, uniform);
        QCOMPARE(UniformLineBreaks(text), uniform);
        QCOMPARE(UniformLineBreaks(uniform), uniform);
    }

    // The one pass that makes a text ready to show against the steps it stands for: cut at
    // the NUL, made uniform, then indexed by the document.
    void indexedUniformText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("no-breaks") << QStringLiteral("abc");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("lone-lf-and-cr") << QStringLiteral("a\nb\rc");
        QTest::newRow("breaks-at-ends") << QStringLiteral("\na\r");
        QTest::newRow("cr-crlf-lf-cr") << QStringLiteral("\r\r\n\n\r");
        QTest::newRow("mixed-before-crlf") << QStringLiteral("x\n\r\ny\r\rz\r\n");
        QTest::newRow("nul-first") << QString(QChar(u'\0')) + QStringLiteral("a\nb");
        QTest::newRow("nul-after-cr")
            << QStringLiteral("a\r") + QChar(u'\0') + QStringLiteral("\nb");
        QTest::newRow("nul-after-lf")
            << QStringLiteral("a\n") + QChar(u'\0') + QStringLiteral("b\r\n");
        // Beyond the sixteen units the scan compares at once, and across their edges.
        QString long_;
        for (int i = 0; i < 40; ++i)
            long_ += QStringLiteral("ab\ncd\r\nefghijklmno\r").left(i % 23 + 1);
        QTest::newRow("long-mixed") << long_;
        QTest::newRow("long-mixed-nul") << long_ + QChar(u'\0') + long_;
    }

    void indexedUniformText()
    {
        QFETCH(QString, text);
        for (const bool cutAtNul : {false, true}) {
            const qsizetype nul = text.indexOf(QChar(u'\0'));
            const bool cut = cutAtNul && nul >= 0;
            TextDocument expected;
            expected.SetText(UniformLineBreaks(cut ? text.first(nul) : text));

            const IndexedText indexed = IndexedUniformText(text, cutAtNul);
            QCOMPARE(indexed.cutAtNul, cut);
            QCOMPARE(indexed.text, expected.Text());
            std::vector<qsizetype> starts;
            for (qsizetype line = 0; line < expected.LineCount(); ++line)
                starts.push_back(expected.LineStart(line));
            QCOMPARE(indexed.lineStarts, starts);
        }
    }

    // Made run by run, as a decoder writes a text, at every place a run may end (a break cut
    // in two among them), it is the same as made whole.
    void indexedUniformTextInRuns_data() { indexedUniformText_data(); }
    void indexedUniformTextInRuns()
    {
        QFETCH(QString, text);
        for (const bool cutAtNul : {false, true}) {
            const IndexedText whole = IndexedUniformText(text, cutAtNul);
            for (qsizetype runUnits = 1; runUnits <= std::max<qsizetype>(text.size(), 1);
                 runUnits += runUnits < 20 ? 1 : 7) {
                UniformTextBuilder builder(cutAtNul);
                // Room for each run to double, as a decoder gives it.
                std::vector<char16_t> buffer(size_t(text.size() * 2 + 2));
                qsizetype written = 0;
                for (qsizetype from = 0; from < text.size(); from += runUnits) {
                    const QStringView run = QStringView(text).mid(from, runUnits);
                    std::copy(run.utf16(), run.utf16() + run.size(), buffer.begin() + written);
                    written += builder.Run(buffer.data() + written, run.size());
                }
                const IndexedText made = builder.Finish(
                    QString(reinterpret_cast<const QChar *>(buffer.data()), written));
                QCOMPARE(made.text, whole.text);
                QCOMPARE(made.lineStarts, whole.lineStarts);
                QCOMPARE(made.cutAtNul, whole.cutAtNul);
            }
        }
    }
};

QTEST_GUILESS_MAIN(LineBreaksTest)
#include "tst_linebreaks.moc"
