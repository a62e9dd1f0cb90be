// SPDX-License-Identifier: MIT
#include "TestSupport.h"
#include "ContentPaths.h"
#include "FileReader.h"
#include "FileOpenError.h"
#include "LoadText.h"
#include "ProgramDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <sys/stat.h>

namespace {

QStringList Titles(const TForm1 *form)
{
    QStringList titles;
    for (int i = 0; i < form->ListBox1->Items().Count(); ++i)
        titles.append(form->ListBox1->Items()[i].toString());
    return titles;
}

} // namespace

class ContentFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void directoryOf_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("dir");
        QTest::newRow("ordinary") << QByteArray("/opt/wrennet/wrennet") << QByteArray("/opt/wrennet");
        QTest::newRow("at-root") << QByteArray("/wrennet") << QByteArray("/");
        QTest::newRow("spaces-and-non-utf8") << QByteArray("/a b/\xff\xfe/w") << QByteArray("/a b/\xff\xfe");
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
        QTest::newRow("missing-file") << dir + "/none.txt" << OpenError(dir + "/none.txt", "No such file or directory");
        QTest::newRow("missing-directory") << dir + "/no/where.txt" << OpenError(dir + "/no/where.txt", "No such file or directory");
        const QByteArray oddDir = dir + "/with space \xff\xfe";
        mkdir(oddDir, 0700);
        WriteFileAt(oddDir + "/a.txt", "\xEF\xBB\xBF" "ok");
        QTest::newRow("directory-name-not-utf8") << oddDir + "/a.txt" << QStringLiteral("text:ok");
        QTest::newRow("missing-in-directory-not-utf8") << oddDir + "/b.txt" << OpenError(oddDir + "/b.txt", "No such file or directory");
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
        QCOMPARE(FileOpenMessage("/a", QStringLiteral("Gone. \r\n")),
                 QStringLiteral("Cannot open file \"/a\". Gone"));
        QCOMPARE(FileOpenMessage("/a", QStringLiteral("拒绝访问。")),
                 QStringLiteral("Cannot open file \"/a\". 拒绝访问。"));
    }

    void catalogue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("utf8-mark") << QByteArray("\xEF\xBB\xBF" "春天\r\nSpring\r\n") << QStringList{"春天", "Spring"};
        QTest::newRow("utf16le-mark") << QByteArray("\xFF\xFE\x25\x66\x29\x59\r\0\n\0B\0", 12) << QStringList{"春天", "B"};
        QTest::newRow("utf16be-mark") << QByteArray("\xFE\xFF\x66\x25\x59\x29\0\n\0B", 10) << QStringList{"春天", "B"};
        QTest::newRow("mark-only") << QByteArray("\xEF\xBB\xBF") << QStringList();
        QTest::newRow("ff-fe-only") << QByteArray("\xFF\xFE") << QStringList();
        QTest::newRow("malformed-utf8-keeps-the-rest") << QByteArray("\xEF\xBB\xBF" "One\r\nT\xFFwo\r\n") << QStringList{"One", "T\uFFFDwo"};
        QTest::newRow("blank-lines-count") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
        QTest::newRow("mixed-breaks") << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("lf-cr") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("nul-ends-list") << QByteArray("a\r\nb\0c\r\nd", 9) << QStringList{"a", "b"};
        QTest::newRow("no-mark-is-1252-under-C-locale") << QByteArray("caf\xE9") << QStringList{"café"};
    }

    // The catalogue fills the title list while the window is created; nothing is selected
    // and the article view is empty.
    void catalogue()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, titles);
        TestLibrary library;
        library.writeCatalogue(bytes);
        BoxAnswerer answerer;
        Window form = CreateWindow(library.dir());
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(Titles(form.get()), titles);
        QCOMPARE(form->ListBox1->ItemIndex(), -1);
        QVERIFY(form->Memo1->Text().isEmpty());
    }

    // The same catalogue in a directory whose name has a space and bytes that are not UTF-8.
    void catalogueInOddDirectory()
    {
        TestLibrary library;
        const QByteArray dir = library.dir() + "/my books \xff";
        QVERIFY(mkdir(dir, 0700) == 0);
        WriteFileAt(dir + "/List.txt", "One\r\nTwo\r\n");
        Window form = CreateWindow(dir);
        QCOMPARE(Titles(form.get()), (QStringList{"One", "Two"}));
    }

    // The path in the message is readable even where the directory's name is not UTF-8.
    void missingCatalogueInDirectoryNotUtf8()
    {
        TestLibrary library;
        const QByteArray dir = library.dir() + "/\xff";
        QVERIFY(mkdir(dir, 0700) == 0);
        BoxAnswerer answerer;
        Window form = CreateWindow(dir);
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().text,
                 QStringLiteral("Cannot open file \"%1/List.txt\". No such file or directory.")
                     .arg(QFile::decodeName(dir)));
        QCOMPARE(form->ListBox1->Items().Count(), 0);
    }
};

WRENNET_TEST_MAIN(ContentFilesTest)
#include "tst_contentfiles.moc"
