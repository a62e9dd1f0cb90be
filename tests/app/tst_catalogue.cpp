// SPDX-License-Identifier: MIT
// The catalogue as the window shows it: its encodings and breaks, and where it may lie.
#include "WindowFixtures.h"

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

class CatalogueTest : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("utf8-mark") << QByteArray("\xEF\xBB\xBF"
                                                 "春天\r\nSpring\r\n")
                                   << QStringList{"春天", "Spring"};
        QTest::newRow("utf16le-mark")
            << QByteArray("\xFF\xFE\x25\x66\x29\x59\r\0\n\0B\0", 12) << QStringList{"春天", "B"};
        QTest::newRow("utf16be-mark")
            << QByteArray("\xFE\xFF\x66\x25\x59\x29\0\n\0B", 10) << QStringList{"春天", "B"};
        QTest::newRow("mark-only") << QByteArray("\xEF\xBB\xBF") << QStringList();
        QTest::newRow("ff-fe-only") << QByteArray("\xFF\xFE") << QStringList();
        QTest::newRow("malformed-utf8-keeps-the-rest") << QByteArray("\xEF\xBB\xBF"
                                                                     "One\r\nT\xFFwo\r\n")
                                                       << QStringList{"One", "T\uFFFDwo"};
        QTest::newRow("blank-lines-count")
            << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
        QTest::newRow("mixed-breaks")
            << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("lf-cr") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("nul-ends-list") << QByteArray("a\r\nb\0c\r\nd", 9) << QStringList{"a", "b"};
        QTest::newRow("no-mark-is-1252-under-C-locale")
            << QByteArray("caf\xE9") << QStringList{"café"};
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

WRENNET_TEST_MAIN(CatalogueTest)
#include "tst_catalogue.moc"
