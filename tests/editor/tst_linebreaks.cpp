// SPDX-License-Identifier: MIT
// The one line-break rule of the editor's text, whatever door the text comes in by.
#include "LineBreaks.h"

#include <QTest>

// Each row pairs a text with the form UniformLineBreaks must return for it, where a lone LF, a
// lone CR and a CRLF each come out as one CRLF.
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
        // A CR joins only an LF directly after it, so LF then CR counts as two breaks: two units
        // go in and four come out.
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
        // Text already in the uniform form must pass unchanged; if the halves of a CRLF were
        // counted apart, one break would become two.
        QCOMPARE(UniformLineBreaks(uniform), uniform);
    }
};

QTEST_GUILESS_MAIN(LineBreaksTest)
#include "tst_linebreaks.moc"
