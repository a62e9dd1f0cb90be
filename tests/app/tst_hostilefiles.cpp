// SPDX-License-Identifier: MIT
// Files that strangers or accidents put where the reader looks: each gives its text or the
// program's clear error, quickly, through the loading path and through the window.
#include "FileReader.h"
#include "LoadText.h"
#include "WindowFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Puts the hostile thing at path (whose directory exists).
using Setup = std::function<void(const QByteArray &path)>;

// As with symlink(2), the target comes first and need not exist. A failed QVERIFY here or in a
// setup marks the test as failed but returns only from that helper, so the calling test goes on.
void Symlink(const QByteArray &target, const QByteArray &path)
{
    QVERIFY(symlink(target.constData(), path.constData()) == 0);
}

void BindSocket(const QByteArray &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison keeps the copy within sun_path and leaves at least one byte of the
    // zeroed address as the terminator.
    QVERIFY(path.size() < qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, path.constData(), path.size());
    // Binding is what creates the socket's entry in the file system at path.
    QVERIFY(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
}

// Multiplied by 1000 where it is compared with QElapsedTimer's milliseconds, so 5 means a limit of
// 5000.
constexpr int SecondsAllowed = 5;

// What the user is told about a file that does not load, without the box's final ".".
QString Refusal(const QByteArray &path, const QString &reason)
{
    // OpenError's text starts with the same "error:" as LoadOrMessage's result, and mid(6) cuts
    // those six characters. The out-of-memory message names no path and is returned as it is.
    return reason == u"Out of memory" ? reason
                                      : OpenError(path, reason.toLatin1().constData()).mid(6);
}

} // namespace

// Lets a setup function be a column value. The macro has to stand in the global namespace, hence
// after the unnamed one is closed.
Q_DECLARE_METATYPE(Setup)

class HostileFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // These rows serve all three hostile tests. A setup gets its path as an argument, so the same
    // row can make a loose file, the catalogue or an article.
    void hostile_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("reason"); // empty: the file loads
        QTest::addColumn<QString>("text");

        const auto fails = [](const char *name, Setup setup, const char *reason) {
            QTest::newRow(name) << setup << QString::fromLatin1(reason) << QString();
        };
        const auto loads = [](const char *name, Setup setup, const QString &text) {
            QTest::newRow(name) << setup << QString() << text;
        };
        fails(
            "directory", [](const QByteArray &p) { QVERIFY(mkdir(p, 0700) == 0); },
            "Is a directory");
        // A plain blocking open of a FIFO for reading waits until a writer comes, and none does
        // here, so the refusal must not depend on such an open returning.
        fails(
            "fifo-without-writer", [](const QByteArray &p) { QVERIFY(mkfifo(p, 0600) == 0); },
            "Not a regular file");
        fails("socket", BindSocket, "Not a regular file");
        // The link's target decides, not the link. /dev/zero has no end, so reading until the end
        // of the file would never finish.
        fails(
            "symlink-to-dev-zero", [](const QByteArray &p) { Symlink("/dev/zero", p); },
            "Not a regular file");
        fails(
            "symlink-to-dev-urandom", [](const QByteArray &p) { Symlink("/dev/urandom", p); },
            "Not a regular file");
        fails(
            "dangling-symlink", [](const QByteArray &p) { Symlink(p + ".nowhere", p); },
            "No such file or directory");
        fails(
            "symlink-loop",
            [](const QByteArray &p) {
                // Two links that point at each other: p leads to p.b, which leads back to p, so
                // resolving the path never reaches a file.
                Symlink(p + ".b", p);
                Symlink(p, p + ".b");
            },
            "Too many levels of symbolic links");
        // Root may read a file whatever its mode, so under root this row would load "secret"
        // instead of failing.
        if (geteuid() != 0)
            fails(
                "no-read-permission",
                [](const QByteArray &p) {
                    WriteFileAt(p, "secret");
                    chmod(p, 0);
                },
                "Permission denied");
        // truncate sets the length without storing data. With 8 GiB available the file claims 9
        // GiB; the extra GiB leaves room for some memory being freed between this measurement and
        // the load.
        fails(
            "sparse-file-larger-than-memory",
            [](const QByteArray &p) {
                WriteFileAt(p, "");
                QVERIFY(truncate(p.constData(), AvailableMemory() + (qint64(1) << 30)) == 0);
            },
            "Out of memory");
        // No content is not an error: the result is an empty text and no box.
        loads(
            "empty-file", [](const QByteArray &p) { WriteFileAt(p, ""); }, QString());
        loads(
            "mark-only", [](const QByteArray &p) { WriteFileAt(p, "\xEF\xBB\xBF"); }, QString());
        // Files under /proc report size 0 but have content.
        loads(
            "proc-file", [](const QByteArray &p) { Symlink("/proc/self/comm", p); },
            QCoreApplication::applicationName().left(15) + u'\n');
    }

    // Through the loading path: the text, or the exact message, within seconds.
    void hostile()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, reason);
        QFETCH(QString, text);
        TestLibrary library;
        const QByteArray path = library.dir() + "/hostile.txt";
        setup(path);
        QElapsedTimer clock;
        clock.start();
        const QString result = LoadOrMessage(path);
        // Checked only after the load has returned, so it catches a slow load; one that never
        // returns is left to the test framework's own time limit.
        QVERIFY(clock.elapsed() < SecondsAllowed * 1000);
        if (reason == u"Out of memory")
            QCOMPARE(result, QStringLiteral("error:Out of memory"));
        else if (!reason.isEmpty())
            QCOMPARE(result, OpenError(path, reason.toLatin1().constData()));
        else
            QCOMPARE(result, QStringLiteral("text:") + text);
    }

    // QTest finds rows by the test's name with _data added, so each test that shares the rows
    // needs its own forwarding function.
    void hostileCatalogue_data() { hostile_data(); }

    // As the catalogue: the box before the window, then an empty list; or the titles.
    void hostileCatalogue()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, reason);
        QFETCH(QString, text);
        TestLibrary library;
        const QByteArray path = library.dir() + "/List.txt";
        // The catalogue is read while the window is created, so both the hostile file and the
        // answerer must be there before CreateWindow.
        setup(path);
        BoxAnswerer answerer;
        QElapsedTimer clock;
        clock.start();
        Window form = CreateWindow(library.dir());
        QVERIFY(clock.elapsed() < SecondsAllowed * 1000);
        if (reason.isEmpty()) {
            QVERIFY(answerer.boxes.isEmpty());
            // The one loading row with text is proc-file, a name and a line feed, which makes one
            // title; the empty texts make none.
            QCOMPARE(form->ListBox1->Items().Count(), text.isEmpty() ? 0 : 1);
        } else {
            QCOMPARE(answerer.boxes.size(), 1);
            QCOMPARE(answerer.boxes.first().text, Refusal(path, reason) + u'.');
            QCOMPARE(form->ListBox1->Items().Count(), 0);
        }
        // Checked for both outcomes: a catalogue that cannot be read still leaves a complete
        // window.
        QCOMPARE(form->windowTitle(), QStringLiteral("Wrennet1.0.20131109"));
    }

    void hostileArticle_data() { hostile_data(); }

    // As an article: the box and the previous text kept; or the article's text.
    void hostileArticle()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, reason);
        QFETCH(QString, text);
        TestLibrary library;
        library.writeCatalogue("Previous\r\nHostile\r\n");
        library.writeArticle(1, "previous article");
        // The second title opens txt/2.txt, so the hostile file goes there and article 1 stays
        // readable.
        const QByteArray path = library.dir() + "/txt/2.txt";
        setup(path);
        Window form = CreateWindow(library.dir());
        ShowAndActivate(form.get());
        form->ListBox1->setFocus();
        // Selecting the first title puts a known text in the view; without it the later check that
        // a refusal keeps the old text would prove nothing.
        QTest::keyClick(form->ListBox1, Qt::Key_Home);
        QCOMPARE(form->Memo1->Text(), QStringLiteral("previous article"));

        BoxAnswerer answerer;
        QElapsedTimer clock;
        clock.start();
        // keyClick returns after the key has been handled, so the clock covers the whole load of
        // article 2.
        QTest::keyClick(form->ListBox1, Qt::Key_Down);
        QVERIFY(clock.elapsed() < SecondsAllowed * 1000);
        if (reason.isEmpty()) {
            QVERIFY(answerer.boxes.isEmpty());
            // The view's text has CR LF breaks, so the row's "name\n" is expected as "name\r\n".
            QCOMPARE(form->Memo1->Text(), QString(text).replace(u'\n', QStringLiteral("\r\n")));
        } else {
            QCOMPARE(answerer.boxes.size(), 1);
            QCOMPARE(answerer.boxes.first().text, Refusal(path, reason) + u'.');
            QCOMPARE(form->Memo1->Text(), QStringLiteral("previous article"));
        }
        // The window goes on working.
        QTest::keyClick(form->ListBox1, Qt::Key_Up);
        QCOMPARE(form->Memo1->Text(), QStringLiteral("previous article"));
    }

    // A file that grows while it is read gives one consistent snapshot, and no hang.
    void fileGrowingWhileRead()
    {
        TestLibrary library;
        const QByteArray path = library.dir() + "/growing.txt";
        // 4 << 20 is 4,194,304 bytes of 'a', written before the thread starts. The thread only
        // appends 'b', so any snapshot must begin with this block unchanged.
        const QByteArray start(4 << 20, 'a');
        WriteFileAt(path, start);
        std::atomic<bool> stop{false};
        // Appends at most 200 blocks of 64 KiB, 12.5 MiB in all, so the thread ends even if stop
        // is never seen.
        std::thread writer([&] {
            const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const QByteArray more(64 << 10, 'b');
            for (int i = 0; i < 200 && !stop; ++i)
                if (::write(fd, more.constData(), more.size()) < 0)
                    break;
            ::close(fd);
        });
        QElapsedTimer clock;
        clock.start();
        const QString result = LoadOrMessage(path);
        // The thread is stopped and joined before any QVERIFY: a failing check returns from the
        // function, and destroying a thread that is still joinable ends the program. It also uses
        // this function's locals by reference.
        stop = true;
        writer.join();
        QVERIFY(clock.elapsed() < SecondsAllowed * 1000);
        QVERIFY(result.startsWith(QStringLiteral("text:") + QString(start)));
        // Whatever was read after the first 4 MiB is whole appended blocks' bytes.
        QVERIFY(QStringView(result).sliced(5 + start.size()).count(u'a') == 0);
    }

    void randomBytes_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("utf8-mark") << QByteArray("\xEF\xBB\xBF") << QByteArray("C.UTF-8");
        QTest::newRow("utf16le-mark") << QByteArray("\xFF\xFE") << QByteArray("C.UTF-8");
        QTest::newRow("utf16be-mark") << QByteArray("\xFE\xFF") << QByteArray("C.UTF-8");
        // Without a mark the bytes do not name their encoding, so these two rows differ only in
        // the locale.
        QTest::newRow("no-mark-gbk") << QByteArray() << QByteArray("zh_CN.UTF-8");
        QTest::newRow("no-mark-1252") << QByteArray() << QByteArray("en_US.UTF-8");
    }

    // 200 MB of random bytes in each encoding load within seconds, never growing beyond one
    // UTF-16 unit per byte.
    void randomBytes()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QByteArray, locale);
        TestLibrary library;
        const QByteArray path = library.dir() + "/random.txt";
        QByteArray bytes(200'000'000, Qt::Uninitialized);
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(20131109);
        // Fills 50,000,000 words of four bytes. Keep the size a multiple of 4, or the last bytes
        // stay uninitialized.
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        // Overwrites the first bytes instead of inserting, so the file stays at 200,000,000 bytes
        // with or without a mark.
        bytes.replace(0, mark.size(), mark);
        WriteFileAt(path, bytes);
        // Frees the 200 MB before the load, so the test's copy does not take memory alongside the
        // loader's.
        bytes = QByteArray();

        qputenv("LANG", locale);
        QElapsedTimer clock;
        clock.start();
        const QString text = LoadText(path);
        const qint64 elapsed = clock.elapsed();
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // this row's locale to the tests that follow.
        qputenv("LANG", "C.UTF-8");
        // The limit here is 20 times the usual one, 100,000 ms.
        QVERIFY2(elapsed < 20 * SecondsAllowed * 1000, qPrintable(QString::number(elapsed)));
        QVERIFY(text.size() > 0);
        // The UTF-16 rows stay near half of this, at two bytes a unit; in UTF-8 even a four-byte
        // character becomes only two units.
        QVERIFY(text.size() <= 200'000'000);
        qInfo("%s: %lld ms", QTest::currentDataTag(), elapsed);
    }

    // A catalogue of a million empty lines is a million empty titles.
    void millionEmptyLines()
    {
        TestLibrary library;
        // Each of the 2,000,000 zero bytes becomes CR LF, giving 4,000,000 bytes; left() keeps
        // half of them, exactly 1,000,000 pairs.
        library.writeCatalogue(QByteArray(2'000'000, '\0').replace('\0', "\r\n").left(2'000'000));
        QElapsedTimer clock;
        clock.start();
        Window form = CreateWindow(library.dir());
        ShowAndActivate(form.get());
        // The time covers showing the list as well as reading it, so laying out a million rows
        // must be quick too.
        QVERIFY(clock.elapsed() < SecondsAllowed * 1000);
        // The last break ends a line and does not open another, so the count is not 1,000,001.
        QCOMPARE(form->ListBox1->Items().Count(), 1'000'000);
        QCOMPARE(form->ListBox1->Items()[999'999].toString(), QString());
    }
};

WRENNET_TEST_MAIN(HostileFilesTest)
#include "tst_hostilefiles.moc"
