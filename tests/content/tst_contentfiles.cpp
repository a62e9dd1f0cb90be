// SPDX-License-Identifier: MIT
#include "ContentErrors.h"
#include "ContentFixtures.h"
#include "ContentPaths.h"
#include "FileReader.h"
#include "LoadText.h"
#include "ProgramDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

// Checks how content files are found and loaded, from the program's directory through the paths
// built on it to the text or the error message. Most loading cases go through LoadOrMessage, which
// folds both outcomes into one string, so a single comparison covers success and failure. The
// billion-byte case calls LoadText directly and catches the exception itself. That case also
// changes LANG for the whole process, and has to put it back on each way out.
class ContentFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void directoryOf_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("dir");
        QTest::newRow("ordinary") << QByteArray("/opt/wrennet/wrennet")
                                  << QByteArray("/opt/wrennet");
        // The slash is the directory itself here, so it stays: the result is "/", not an empty
        // path.
        QTest::newRow("at-root") << QByteArray("/wrennet") << QByteArray("/");
        // Paths are handled as bytes. FF FE is not valid UTF-8, and a trip through text could lose
        // it.
        QTest::newRow("spaces-and-non-utf8")
            << QByteArray("/a b/\xff\xfe/w") << QByteArray("/a b/\xff\xfe");
    }

    void directoryOf()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, dir);
        QCOMPARE(DirectoryOf(path), dir);
    }

    void programDirIsTheExecutablesDirectory()
    {
        QCOMPARE(ProgramDir(), QFile::encodeName(QCoreApplication::applicationDirPath()));
    }

    void contentPaths()
    {
        QCOMPARE(CatalogueFile("/opt/w"), QByteArray("/opt/w/List.txt"));
        // The name is appended after a slash whether or not the directory ends in one. Linux
        // resolves the doubled slash to the same file.
        QCOMPARE(CatalogueFile("/"), QByteArray("//List.txt"));
        QCOMPARE(ArticleFile("/opt/w", 1), QByteArray("/opt/w/txt/1.txt"));
        QCOMPARE(ArticleFile("/opt/w", 10), QByteArray("/opt/w/txt/10.txt"));
        // The number goes in as it is, with no padding and no lower limit.
        QCOMPARE(ArticleFile("/opt/w", 0), QByteArray("/opt/w/txt/0.txt"));
    }

    void loading_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("result");

        // Static, because loading() opens these files after this function has returned; a local
        // library would be gone by then.
        static TestLibrary library;
        const QByteArray dir = library.dir();
        library.write("plain.txt", "Hello\r\n");
        // The "text:" prefix tells loaded text from an error message. The line break comes through
        // unconverted.
        QTest::newRow("regular-file") << dir + "/plain.txt" << QStringLiteral("text:Hello\r\n");
        QTest::newRow("missing-file")
            << dir + "/none.txt" << OpenError(dir + "/none.txt", "No such file or directory");
        QTest::newRow("missing-directory")
            << dir + "/no/where.txt"
            << OpenError(dir + "/no/where.txt", "No such file or directory");
        const QByteArray oddDir = dir + "/with space \xff\xfe";
        mkdir(oddDir, 0700);
        WriteFileAt(oddDir + "/a.txt", "\xEF\xBB\xBF"
                                       "ok");
        // The UTF-8 mark written before "ok" is consumed, not returned as a character.
        QTest::newRow("directory-name-not-utf8") << oddDir + "/a.txt" << QStringLiteral("text:ok");
        QTest::newRow("missing-in-directory-not-utf8")
            << oddDir + "/b.txt" << OpenError(oddDir + "/b.txt", "No such file or directory");
    }

    // Each path either gives its text or the exact message the user sees; none blocks.
    void loading()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, result);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(LoadOrMessage(path), result);
        // Checked only after the load returns, so this catches a slow load, such as one that waits
        // and then gives up.
        QVERIFY(clock.elapsed() < 5000);
    }

    void relativePathMadeAbsolute()
    {
        // The name is given relative to the current directory, yet the message must show the full
        // path.
        const QString message = LoadOrMessage("no-such-file.txt");
        QCOMPARE(message, OpenError(QFile::encodeName(QDir::currentPath()) + "/no-such-file.txt",
                                    "No such file or directory"));
    }

    void largeLegacyFile_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<qsizetype>("units");
        // A byte of each end outside ASCII, and the zeros between them NULs.
        QTest::newRow("1252") << QByteArray("en_US.UTF-8") << QByteArray("\xE9")
                              << QByteArray("\x80") << QStringLiteral("é") << QStringLiteral("€")
                              << qsizetype(1'000'000'000);
        // Head and tail are one character of two bytes each, so four bytes become two units:
        // 1,000,000,000 - 4 + 2 = 999,999,998. In the 1252 row every byte is one unit.
        QTest::newRow("936") << QByteArray("zh_CN.UTF-8") << QByteArray("\xC4\xE3")
                             << QByteArray("\xBA\xC3") << QStringLiteral("你")
                             << QStringLiteral("好") << qsizetype(999'999'998);
    }

    // LARGE: a file of a billion bytes in the locale's code page, more than ICU converts in one
    // call, loads whole. The file is sparse (its middle is a hole of zeros, so it costs no disk),
    // but its text takes 2 GB of memory while the test runs.
    void largeLegacyFile()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(qsizetype, units);
        constexpr qint64 Bytes = 1'000'000'000;
        // Asks for three bytes of memory per byte of file: two for the UTF-16 text and one to
        // spare.
        if (AvailableMemory() / 3 < Bytes)
            QSKIP("The machine has too little memory free for a file of a billion bytes");

        TestLibrary library;
        const QString path = library.path(QStringLiteral("large.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(head) == head.size());
        // Growing the file does not move the write position, which still stands after the head;
        // the seek below is what puts the tail at the very end, for a total of exactly Bytes.
        QVERIFY(file.resize(Bytes - tail.size()));
        QVERIFY(file.seek(Bytes - tail.size()));
        QVERIFY(file.write(tail) == tail.size());
        // Flushes what QFile still buffers, since LoadText opens the path on its own.
        file.close();

        // Not through LoadOrMessage, whose copy of the text would need 2 GB more.
        qputenv("LANG", locale);
        QString loaded;
        try {
            loaded = LoadText(QFile::encodeName(path));
        } catch (const std::exception &error) {
            // QFAIL returns from the function, so LANG must be reset before it, or later tests
            // would run under this row's locale.
            qputenv("LANG", "C.UTF-8");
            QFAIL(error.what());
        }
        qputenv("LANG", "C.UTF-8");
        QCOMPARE(loaded.size(), units);
        QCOMPARE(loaded.first(1), first);
        QCOMPARE(loaded.at(1), QChar(0));
        // Samples both ends and the middle; together with the exact length they show a piece lost,
        // doubled or shifted.
        QCOMPARE(loaded.at(units / 2), QChar(0));
        QCOMPARE(loaded.last(2), QString(QChar(0)) + last);
    }

    void reasonTrimmed()
    {
        // Trailing spaces, line breaks and the ASCII full stop go, so "Gone. \r\n" ends the
        // message as "Gone".
        QCOMPARE(FileOpenError("/a", QStringLiteral("Gone. \r\n")).Message(),
                 QStringLiteral("Cannot open file \"/a\". Gone"));
        // The ideographic full stop is not trimmed.
        QCOMPARE(FileOpenError("/a", QStringLiteral("拒绝访问。")).Message(),
                 QStringLiteral("Cannot open file \"/a\". 拒绝访问。"));
    }
};

QTEST_GUILESS_MAIN(ContentFilesTest)
#include "tst_contentfiles.moc"
