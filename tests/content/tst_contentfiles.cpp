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
        QTest::newRow("at-root") << QByteArray("/wrennet") << QByteArray("/");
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
        QCOMPARE(CatalogueFile("/"), QByteArray("//List.txt"));
        QCOMPARE(ArticleFile("/opt/w", 1), QByteArray("/opt/w/txt/1.txt"));
        QCOMPARE(ArticleFile("/opt/w", 10), QByteArray("/opt/w/txt/10.txt"));
        QCOMPARE(ArticleFile("/opt/w", 0), QByteArray("/opt/w/txt/0.txt"));
    }

    void loading_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("result");

        static TestLibrary library;
        const QByteArray dir = library.dir();
        library.write("plain.txt", "Hello\r\n");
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
        QVERIFY(clock.elapsed() < 5000);
    }

    void relativePathMadeAbsolute()
    {
        const QString message = LoadOrMessage("no-such-file.txt");
        QCOMPARE(message, OpenError(QFile::encodeName(QDir::currentPath()) + "/no-such-file.txt",
                                    "No such file or directory"));
    }

    void reasonTrimmed()
    {
        QCOMPARE(FileOpenError("/a", QStringLiteral("Gone. \r\n")).Message(),
                 QStringLiteral("Cannot open file \"/a\". Gone"));
        QCOMPARE(FileOpenError("/a", QStringLiteral("拒绝访问。")).Message(),
                 QStringLiteral("Cannot open file \"/a\". 拒绝访问。"));
    }
};

QTEST_GUILESS_MAIN(ContentFilesTest)
#include "tst_contentfiles.moc"
