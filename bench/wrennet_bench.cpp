// SPDX-License-Identifier: MIT
// One measurement per process, so that each figure has its own peak memory:
//   wrennet_bench bare                     a bare window, shown until its first paint
//   wrennet_bench bare-text                the same with one line of Chinese on it: the
//                                          floor of any window that shows text
//   wrennet_bench startup <library dir>    the reader on a library, until its first paint
//   wrennet_bench same-kind <library dir>  a window of the same kind made of Qt's own
//                                          widgets: two tabs, the library's titles in a
//                                          QListWidget beside a QPlainTextEdit, two buttons,
//                                          a coloured label, a status bar, the same style
//                                          sheet, icon and font, until the list's first paint
//   wrennet_bench article <library dir>    the reader; then a click on the first title,
//                                          until the article's first paint
//   wrennet_bench reference-list <library dir>
//                                          the usual Qt way: QStringList, QStringListModel
//                                          and a QListView with uniform rows, to first paint;
//                                          a file without a mark is read as GBK
//   wrennet_bench again <library dir>      the first article open; then the same title
//                                          clicked again: prints that time and, for
//                                          comparison, a memcmp of the article's text
//   wrennet_bench ctrl-end <library dir>   the first article open; then Ctrl+End, and a
//                                          letter typed there, each until painted; then a
//                                          letter typed at the start
//   wrennet_bench find <library dir>       the reader; then a letter typed into the title
//                                          list that no title begins with
//   wrennet_bench quit <library dir>       the reader with the first article open; prints the
//                                          monotonic clock in ns just before it closes, so
//                                          the caller can time close to process gone
//   wrennet_bench reference-article <library dir>
//                                          a QPlainTextEdit of the view's size given the
//                                          article by setPlainText, to first paint
//   wrennet_bench large-edits <library dir> [<watch dir>]
//                                          the first article open (its click to paint first);
//                                          then, each until painted: Ctrl+A and Delete, Ctrl+Z,
//                                          redo (the platform's first key for it: Ctrl+Y, or
//                                          Ctrl+Shift+Z on X11); the article pasted into the view
//                                          so emptied, and the first fifth of it pasted into a
//                                          short text.
//                                          Given a watch dir, the steps are paced for watchers
//                                          outside (see Pacing): before the first, one line with
//                                          1 if accessibility is on, else 0; after each, the caret
//                                          moved and a line: <step start, monotonic ns> <ms to
//                                          paint> <ms from the start until a screen reader heard
//                                          the caret move, -1 if not> <end of the wait, ns>
//   wrennet_bench selection <library dir>  the first article open, its click to paint first; then,
//                                          each until painted: Ctrl+A; Ctrl+Shift+End after
//                                          Ctrl+Home; Shift+Up pressed ten times from the whole
//                                          text selected; Ctrl+C of what that leaves selected.
//                                          Each figure is printed once measured; last, whether
//                                          the program then owns the X11 selection and the
//                                          clipboard (1 or 0)
//   wrennet_bench reference-selection <library dir>
//                                          the same keys in a QPlainTextEdit of the view's size
//                                          given the article by setPlainText, which is timed
//                                          first in place of the click
//   wrennet_bench clipboard-read <library dir>
//                                          the first article open; Ctrl+A, Ctrl+C; then, while the
//                                          view is asked to paint every 10 ms, another program
//                                          (xclip -o) reads the clipboard, then the X11 selection:
//                                          for each, the ms until it exits, the bytes it wrote and
//                                          the longest ms between two paints meanwhile; last,
//                                          the bytes of the article in UTF-8 with LF breaks, and
//                                          the ms and bytes of the clipboard's data made here
//                                          once more, as Qt asks for it for a reader
//   wrennet_bench scroll <library dir>     the first article open; then frames of scrolling,
//                                          each event until painted: 300 wheel notches, 300
//                                          Page Down presses, and the scroll bar's handle
//                                          dragged from top to bottom in 300 moves; prints the
//                                          median, 99th percentile and worst frame of each, and
//                                          the pieces laid out a frame of the drag
//   wrennet_bench find-text <library dir> <rare> <last> <common>
//                                          the first article open and its find bar; then, from
//                                          the start: <rare> typed letter by letter, each key
//                                          until the field is painted; <last>, a word only on
//                                          the last line, pasted into the field, until the
//                                          match is painted; <common> pasted, until all its
//                                          matches are counted
//   wrennet_bench floor <library dir>      no window: the first article read a few MB at a
//                                          time, each byte written once as UTF-16 into fresh
//                                          memory: the least there is to opening ASCII text
//   wrennet_bench decode ascii|chinese|mixed
//                                          16 MB of that kind of text decoded from UTF-8 in
//                                          rounds, each decoder in turn into a buffer already
//                                          touched: ours, the scalar one, Qt's (a
//                                          QStringDecoder into a buffer), ICU's (its UTF-8
//                                          converter, opened once) and a memcpy of the
//                                          bytes; prints each one's median and worst MB/s
// Each prints one line: <milliseconds> <peak resident MiB>, but again, ctrl-end, large-edits,
// scroll, decode, selection, reference-selection and clipboard-read, which print their own
// figures. selection, reference-selection and clipboard-read are for the X11 platform, where
// selecting and copying reach the X server.
#include "FaultAhead.h"
#include "HugePages.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Utf8.h"

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unicode/ucnv.h>
#include <vector>

namespace {

QElapsedTimer Clock;

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Reports once the watched widget has finished its first paint, then ends the program.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *watched) { watched->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: runs once this paint has been drawn.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("%.1f %.1f\n", Clock.nsecsElapsed() / 1e6, PeakMiB());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

// Shows the window and clicks its first title, the focus in the article: where a reader
// starts. False if the window never showed.
bool OpenFirstArticle()
{
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return false;
    TListBox *list = Form1->ListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QCoreApplication::processEvents();
    Form1->Memo1->setFocus();
    return true;
}

// Nanoseconds on the monotonic clock, the one the scripts and a screen reader's listener read.
long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// From a step to the end of the next paint of painted: the step, the events it left pending
// and the paint, as one answer the user sees.
double UntilPainted(QWidget *painted, const std::function<void()> &step)
{
    Clock.restart();
    step();
    QCoreApplication::processEvents();
    painted->repaint();
    return Clock.nsecsElapsed() / 1e6;
}

// Printed at once, so that a run stopped from outside still tells how far it came.
void PrintFigure(double milliseconds)
{
    std::printf("%.1f ", milliseconds);
    std::fflush(stdout);
}

// Runs the event loop, the window answering whoever asks, until done() holds or capMs have
// passed; tells whether done() held.
bool RunEventsUntil(const std::function<bool()> &done, int capMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() >= capMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Presses a key on widget as a user does, and returns once the widget has it: with a screen
// reader's bridge on, Qt first offers each key, a modifier too, to the screen reader over the
// accessibility bus and hands it on when that answers. At most 10 s.
void Press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    struct Arrival : QObject
    {
        Qt::Key key;
        bool arrived = false;
        QEventLoop loop;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == key
                && !arrived) {
                arrived = true;
                loop.quit();
            }
            return false;
        }
    } arrival;
    arrival.key = key;
    widget->installEventFilter(&arrival);
    QTest::keyClick(widget, key, modifiers);
    if (!arrival.arrived) {
        QTimer::singleShot(10000, &arrival.loop, &QEventLoop::quit);
        arrival.loop.exec();
    }
    widget->removeEventFilter(&arrival);
}

constexpr int ShiftUpPresses = 10;

// The selection rows' keys, each until painted's next paint: Ctrl+A; Ctrl+Home, then
// Ctrl+Shift+End; Shift+Up ShiftUpPresses times from the whole text selected; Ctrl+C of what
// is left selected. Then whether the program owns the X11 selection and the clipboard: the
// proof that these keys reached the X server.
void SelectionKeys(QWidget *view, QWidget *painted)
{
    const auto key = [view, painted](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return UntilPainted(painted, [&] { Press(view, key, modifiers); });
    };
    PrintFigure(key(Qt::Key_A, Qt::ControlModifier));
    key(Qt::Key_Home, Qt::ControlModifier);
    PrintFigure(key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier));
    for (int i = 0; i < ShiftUpPresses; ++i)
        PrintFigure(key(Qt::Key_Up, Qt::ShiftModifier));
    PrintFigure(key(Qt::Key_C, Qt::ControlModifier));
    const QClipboard *clipboard = QGuiApplication::clipboard();
    std::printf("%d %d\n", clipboard->ownsSelection(), clipboard->ownsClipboard());
}

// The longest time between two paints of the watched widget since Restart(), counting the
// time since the last paint as one too.
class PaintGaps : public QObject
{
public:
    explicit PaintGaps(QWidget *watched) { watched->installEventFilter(this); }

    void Restart()
    {
        m_last = Clock.nsecsElapsed();
        m_longest = 0;
    }
    double LongestMs() const { return std::max(m_longest, Clock.nsecsElapsed() - m_last) / 1e6; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const qint64 now = Clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        }
        return false;
    }

private:
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Paces the steps of a run watched from outside, through a folder shared with the watchers: a
// prober, which asks the window whether it answers as a window manager and a screen reader do,
// creates "probing" there once it gets answers; a screen reader's listener, if there is one,
// appends "caret <monotonic ns> <offset>" to "heard" for each caret move it hears. The first
// step waits for the prober; after each, the caret moves and the window goes on answering
// until the listener has heard the move (at most HeardCapMs), and for QuietMs at least.
class Pacing
{
public:
    static constexpr int HeardCapMs = 15000;
    static constexpr int QuietMs = 300;

    explicit Pacing(const QString &folder)
        : m_folder(folder), m_heard(folder + QStringLiteral("/heard"))
    {
        if (m_heard.exists())
            m_heard.open(QIODevice::ReadOnly);
    }

    bool WaitForProber() const
    {
        const QString probing = m_folder + QStringLiteral("/probing");
        return RunEventsUntil([&] { return QFile::exists(probing); }, 20000);
    }

    // After a step that began at startNs and was painted paintedMs later: the caret goes to
    // the start, or to the end when it is there. An empty text has no caret to move, so the
    // view's caret event is sent as a move sends it, with the offset it has.
    void AfterStep(TextView *view, long long startNs, double paintedMs)
    {
        qsizetype offset = 0;
        const long long movedNs = MonotonicNs();
        if (view->PlainText().isEmpty()) {
            QAccessibleTextCursorEvent event(view, 0);
            QAccessible::updateAccessibility(&event);
        } else if (view->CursorPosition() != 0) {
            Press(view, Qt::Key_Home, Qt::ControlModifier);
        } else {
            Press(view, Qt::Key_End, Qt::ControlModifier);
            offset = view->CursorPosition();
        }
        QElapsedTimer waited;
        waited.start();
        long long heardNs = -1;
        if (m_heard.isOpen())
            RunEventsUntil([&] { return (heardNs = HeardSince(movedNs, offset)) >= 0; },
                           HeardCapMs);
        // Long enough for the prober to ask a few times.
        if (waited.elapsed() < QuietMs)
            QTest::qWait(int(QuietMs - waited.elapsed()));
        std::printf("%lld %.1f %.1f %lld\n", startNs, paintedMs,
                    heardNs < 0 ? -1.0 : (heardNs - startNs) / 1e6, MonotonicNs());
        std::fflush(stdout);
    }

private:
    // When the listener heard the caret at offset, at or after sinceNs; -1 if it has not yet.
    long long HeardSince(long long sinceNs, qsizetype offset)
    {
        m_unread += m_heard.readAll();
        long long heard = -1;
        qsizetype lineStart = 0;
        for (qsizetype end; (end = m_unread.indexOf('\n', lineStart)) >= 0; lineStart = end + 1) {
            const QList<QByteArray> fields = m_unread.mid(lineStart, end - lineStart).split(' ');
            if (fields.size() == 3 && fields[0] == "caret" && fields[1].toLongLong() >= sinceNs
                && fields[2].toLongLong() == offset && heard < 0)
                heard = fields[1].toLongLong();
        }
        m_unread.remove(0, lineStart);
        return heard;
    }

    QString m_folder;
    QFile m_heard;
    QByteArray m_unread;
};

// Text of one kind, about size bytes of UTF-8 in lines of about 80 bytes.
QByteArray SampleText(const QByteArray &kind, qsizetype size)
{
    const QStringList lines =
        kind == "ascii"
            ? QStringList{QStringLiteral("the quiet page keeps its margin while the lamp burns "
                                         "and the boats come home")}
        : kind == "chinese"
            ? QStringList{QStringLiteral("春天的小河在石头缝里说话，读书的时候时间会变慢。"),
                          QStringLiteral("城市里的鸟在电线上排队，第十二篇写到这里为止。")}
            : QStringList{QStringLiteral("Grüße aus Köln: 春天的小河, 2024 年 ñandú 😀 résumé"),
                          QStringLiteral("Ελληνικά και русский текст, 读书的时候 — “quoted” text")};
    QByteArray text;
    for (qsizetype i = 0; text.size() < size; ++i)
        text += lines[i % lines.size()].toUtf8() + "\r\n";
    return text;
}

// Median and worst of each decoder's MB/s over rounds that take the decoders in turn, so
// that whatever else the machine does falls on them alike.
int DecodeBench(const QByteArray &kind)
{
    const QByteArray bytes = SampleText(kind, qsizetype(16) << 20);
    std::vector<QChar> units(size_t(bytes.size()));
    std::vector<char> copy(size_t(bytes.size()));
    // ICU's converter is opened once, as a program that decodes many files would keep it.
    UErrorCode status = U_ZERO_ERROR;
    UConverter *icu = ucnv_open("UTF-8", &status);
    const std::function<void()> decoders[] = {
        [&] { DecodeUtf8Into(bytes, units.data()); },
        [&] { DecodeUtf8IntoScalar(bytes, units.data()); },
        [&] { QStringDecoder(QStringDecoder::Utf8).appendToBuffer(units.data(), bytes); },
        [&] {
            ucnv_toUChars(icu, reinterpret_cast<UChar *>(units.data()), int32_t(units.size()),
                          bytes.constData(), int32_t(bytes.size()), &status);
        },
        [&] { std::memcpy(copy.data(), bytes.constData(), copy.size()); },
    };
    constexpr int Rounds = 15;
    std::vector<double> speeds[std::size(decoders)];
    for (auto &decode : decoders)
        decode(); // every page touched before the clock runs
    for (int round = 0; round < Rounds; ++round) {
        for (size_t d = 0; d < std::size(decoders); ++d) {
            Clock.restart();
            decoders[d]();
            speeds[d].push_back(double(bytes.size()) / (Clock.nsecsElapsed() / 1e3));
        }
    }
    ucnv_close(icu);
    // A decoder that failed has no figure worth printing.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return 1;
    for (auto &speed : speeds) {
        std::sort(speed.begin(), speed.end());
        std::printf("%.0f %.0f ", speed[speed.size() / 2], speed.front());
    }
    std::printf("\n");
    return 0;
}

// The least any reader must do to show an ASCII article whole: read the file, a few
// megabytes at a time, and write each byte once as UTF-16 into fresh memory, with the same
// help from the memory module the reader has (2 MiB pages, faulted in beside the writing).
int FloorBench(const char *libraryDir)
{
    Clock.restart();
    QFile file(QFile::decodeName(libraryDir) + QStringLiteral("/txt/1.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QString text = UnwrittenText(file.size());
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    {
        FaultAhead faultAhead(reinterpret_cast<char *>(out), std::size_t(text.size()) * 2);
        std::vector<unsigned char> chunk(std::size_t(4) << 20);
        qsizetype written = 0;
        for (qint64 got; (got = file.read(reinterpret_cast<char *>(chunk.data()), qint64(chunk.size()))) > 0;) {
            for (qint64 i = 0; i < got && written < text.size(); ++i)
                out[written++] = chunk[std::size_t(i)];
            faultAhead.Written(std::size_t(written) * 2);
        }
    }
    std::printf("%.1f %.1f\n", Clock.nsecsElapsed() / 1e6, PeakMiB());
    // Read back, so that the copy cannot be left out.
    return text.isEmpty() || text.back() == u'\0' ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    Clock.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: wrennet_bench bare | startup DIR | article DIR\n");
        return 2;
    }
    const QByteArray mode = argv[1];
    if (mode == "decode" && argc >= 3)
        return DecodeBench(argv[2]);
    if (mode == "floor" && argc >= 3)
        return FloorBench(argv[2]);
    TApplication application(argv[0]);
    Application->Title = QStringLiteral("Wrennet");

    if (mode == "bare" || mode == "bare-text") {
        QWidget window;
        window.resize(597, 391);
        if (mode == "bare-text")
            new QLabel(QStringLiteral("欢迎使用 Wrennet"), &window);
        FirstPaint paint(&window);
        window.show();
        return QApplication::exec();
    }
    if (argc < 3)
        return 2;
    if (mode == "same-kind") {
        QWidget window;
        window.setObjectName(QStringLiteral("Form1"));
        window.setWindowTitle(QStringLiteral("Wrennet1.0.20131109"));
        window.setWindowIcon(QIcon(QStringLiteral(":/icons/wrennet-24.png")));
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(13);
        window.setFont(font);
        QFile sheet(QStringLiteral(":/skin.qss"));
        if (sheet.open(QIODevice::ReadOnly))
            window.setStyleSheet(QString::fromUtf8(sheet.readAll()));
        window.setFixedSize(597, 391);
        auto *tabs = new QTabWidget(&window);
        tabs->setGeometry(0, 0, 597, 335);
        auto *content = new QWidget;
        auto *list = new QListWidget(content);
        list->setGeometry(0, 0, 193, 298);
        QFile titles(QFile::decodeName(argv[2]) + QStringLiteral("/List.txt"));
        if (titles.open(QIODevice::ReadOnly))
            list->addItems(QString::fromUtf8(titles.readAll()).split(QStringLiteral("\r\n")));
        auto *article = new QPlainTextEdit(content);
        article->setGeometry(193, 0, 396, 298);
        tabs->addTab(content, QStringLiteral("内容"));
        tabs->addTab(new QLabel(QStringLiteral("Corvanet")), QStringLiteral("关于"));
        auto *link = new QLabel(QStringLiteral("rozazavo"), &window);
        link->setGeometry(16, 341, 104, 19);
        link->setStyleSheet(QStringLiteral("color: #FF00FF;"));
        (new QPushButton(QStringLiteral("软件更新"), &window))->setGeometry(424, 341, 75, 25);
        (new QPushButton(QStringLiteral("退出"), &window))->setGeometry(514, 341, 75, 25);
        auto *status = new QStatusBar(&window);
        status->setGeometry(0, 372, 597, 19);
        FirstPaint paint(list->viewport());
        window.show();
        return QApplication::exec();
    }
    if (mode == "reference-list") {
        QFile file(QFile::decodeName(argv[2]) + QStringLiteral("/List.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = file.readAll();
        QStringList titles =
            (bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes)
                                              : QString(QStringDecoder("GBK").decode(bytes)))
                .split(QStringLiteral("\r\n"));
        QStringListModel model(std::move(titles));
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(193, 298);
        FirstPaint paint(view.viewport());
        view.show();
        return QApplication::exec();
    }
    if (mode == "reference-article") {
        QPlainTextEdit view;
        view.resize(396, 298);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return 1;
        FirstPaint paint(view.viewport());
        Clock.restart();
        QFile file(QFile::decodeName(argv[2]) + QStringLiteral("/txt/1.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        view.setPlainText(QString::fromUtf8(file.readAll()));
        return QApplication::exec();
    }
    if (mode == "reference-selection") {
        QPlainTextEdit view;
        view.resize(396, 298);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return 1;
        QFile file(QFile::decodeName(argv[2]) + QStringLiteral("/txt/1.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        PrintFigure(UntilPainted(view.viewport(),
                                 [&] { view.setPlainText(QString::fromUtf8(file.readAll())); }));
        SelectionKeys(&view, view.viewport());
        return 0;
    }
    TForm1::Options options;
    options.libraryDir = argv[2];
    Application->CreateForm(Form1, options);

    if (mode == "startup") {
        FirstPaint paint(Form1->ListBox1->viewport());
        Application->Run();
        return 0;
    }
    if (mode == "again" || mode == "ctrl-end") {
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            return 1;
        TListBox *list = Form1->ListBox1;
        const QPoint firstRow = list->visualRect(list->model()->index(0, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
        QCoreApplication::processEvents();
        if (mode == "again") {
            const QString text = Form1->Memo1->Text();
            const QString copy(text.constData(), text.size());
            Clock.restart();
            const bool same =
                std::memcmp(text.constData(), copy.constData(), size_t(text.size()) * 2) == 0;
            const double memcmpMs = Clock.nsecsElapsed() / 1e6;
            Clock.restart();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
            const double againMs = Clock.nsecsElapsed() / 1e6;
            std::printf("%.2f %.2f %d\n", againMs, memcmpMs, same);
            return 0;
        }
        // Each step, then its pending events and a paint of the view, as one answer.
        const auto answer = [](auto step) {
            Clock.restart();
            step();
            QCoreApplication::processEvents();
            Form1->Memo1->viewport()->repaint();
            return Clock.nsecsElapsed() / 1e6;
        };
        const double end =
            answer([] { QTest::keyClick(Form1->Memo1, Qt::Key_End, Qt::ControlModifier); });
        const double typed = answer([] { QTest::keyClick(Form1->Memo1, Qt::Key_X); });
        const QScrollBar *scroll = Form1->Memo1->verticalScrollBar();
        const bool atEnd = scroll->value() == scroll->maximum() && scroll->maximum() > 0
                           && Form1->Memo1->CursorPosition() == Form1->Memo1->Text().size();
        // At the start every character after the caret moves.
        answer([] { QTest::keyClick(Form1->Memo1, Qt::Key_Home, Qt::ControlModifier); });
        const double typedAtStart = answer([] { QTest::keyClick(Form1->Memo1, Qt::Key_X); });
        std::printf("%.1f %.1f %d %.1f\n", end, typed, atEnd, typedAtStart);
        return 0;
    }
    if (mode == "large-edits") {
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            return 1;
        std::optional<Pacing> pacing;
        if (argc >= 4) {
            pacing.emplace(QFile::decodeName(argv[3]));
            if (!pacing->WaitForProber())
                return 1;
            std::printf("%d\n", QAccessible::isActive());
            std::fflush(stdout);
        }
        TListBox *list = Form1->ListBox1;
        TMemo *memo = Form1->Memo1;
        const QPoint firstRow = list->visualRect(list->model()->index(0, 0)).center();
        const auto answer = [memo, &pacing](auto step) {
            const long long startNs = MonotonicNs();
            Clock.restart();
            step();
            QCoreApplication::processEvents();
            memo->viewport()->repaint();
            const double painted = Clock.nsecsElapsed() / 1e6;
            if (pacing)
                pacing->AfterStep(memo, startNs, painted);
            return painted;
        };
        const auto keys = [memo](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            return [memo, key, modifiers] { Press(memo, key, modifiers); };
        };
        const double open =
            answer([&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow); });
        const QString article = memo->Text();
        memo->setFocus();
        const double selectAllDelete = answer([&] {
            Press(memo, Qt::Key_A, Qt::ControlModifier);
            Press(memo, Qt::Key_Delete);
        });
        const double undo = answer(keys(Qt::Key_Z, Qt::ControlModifier));
        // Redo is Ctrl+Y on some platforms and only Ctrl+Shift+Z on others, X11 among them.
        const QKeyCombination redoKey = QKeySequence::keyBindings(QKeySequence::Redo).value(0)[0];
        const double redo = answer(keys(redoKey.key(), redoKey.keyboardModifiers()));
        QGuiApplication::clipboard()->setText(article);
        const double paste = answer(keys(Qt::Key_V, Qt::ControlModifier));
        memo->SetText(QStringLiteral("A short article.\r\n"));
        QGuiApplication::clipboard()->setText(article.first(article.size() / 5));
        const double pasteFifth = answer(keys(Qt::Key_V, Qt::ControlModifier));
        std::printf("%.1f %.1f %.1f %.1f %.1f %.1f\n", open, selectAllDelete, undo, redo, paste,
                    pasteFifth);
        return 0;
    }
    if (mode == "selection") {
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            return 1;
        TListBox *list = Form1->ListBox1;
        TMemo *memo = Form1->Memo1;
        const QPoint firstRow = list->visualRect(list->model()->index(0, 0)).center();
        PrintFigure(UntilPainted(memo->viewport(), [&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
        }));
        memo->setFocus();
        SelectionKeys(memo, memo->viewport());
        return 0;
    }
    if (mode == "clipboard-read") {
        if (!OpenFirstArticle())
            return 1;
        TMemo *memo = Form1->Memo1;
        // What a reader must get: the text in UTF-8, its CR LF breaks made LF.
        const QString &text = memo->Text();
        const qsizetype expected = text.toUtf8().size() - text.count(QStringLiteral("\r\n"));
        Press(memo, Qt::Key_A, Qt::ControlModifier);
        Press(memo, Qt::Key_C, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // The view asked for a frame every 10 ms, as an animation would, to see whether its
        // frames go on while the other program reads.
        PaintGaps gaps(memo->viewport());
        QTimer frames;
        QObject::connect(&frames, &QTimer::timeout, memo->viewport(),
                         qOverload<>(&QWidget::update));
        frames.start(10);
        for (const char *selection : {"clipboard", "primary"}) {
            QProcess reader;
            qint64 bytes = 0;
            QObject::connect(&reader, &QProcess::readyReadStandardOutput,
                             [&] { bytes += reader.readAllStandardOutput().size(); });
            QEventLoop loop;
            QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
            QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
            QTimer cap;
            cap.setSingleShot(true);
            QObject::connect(&cap, &QTimer::timeout, &loop, &QEventLoop::quit);
            cap.start(120000);
            Clock.restart();
            gaps.Restart();
            reader.start(QStringLiteral("xclip"),
                         {QStringLiteral("-o"), QStringLiteral("-selection"),
                          QString::fromLatin1(selection)});
            loop.exec();
            const double read = Clock.nsecsElapsed() / 1e6;
            const double longestGap = gaps.LongestMs();
            if (reader.state() != QProcess::NotRunning) {
                reader.kill();
                reader.waitForFinished();
            }
            bytes += reader.readAllStandardOutput().size();
            std::printf("%.1f %lld %.1f ", read, static_cast<long long>(bytes), longestGap);
            std::fflush(stdout);
        }
        // What the window does itself for each reader before the X server carries the bytes,
        // alone: the bytes Qt asks the clipboard's data for.
        frames.stop();
        Clock.restart();
        const qsizetype made =
            QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")).size();
        const double makeMs = Clock.nsecsElapsed() / 1e6;
        std::printf("%lld %.1f %lld\n", static_cast<long long>(expected), makeMs,
                    static_cast<long long>(made));
        return 0;
    }
    if (mode == "scroll") {
        if (!OpenFirstArticle())
            return 1;
        TMemo *memo = Form1->Memo1;
        const auto frames = [memo](int count, auto step) {
            std::vector<double> times;
            for (int i = 0; i < count; ++i) {
                Clock.restart();
                step(i);
                QCoreApplication::processEvents();
                memo->viewport()->repaint();
                times.push_back(Clock.nsecsElapsed() / 1e6);
            }
            std::sort(times.begin(), times.end());
            std::printf("%.2f %.2f %.2f ", times[times.size() / 2], times[times.size() * 99 / 100],
                        times.back());
        };
        constexpr int Frames = 300;
        frames(Frames, [memo](int) {
            const QPointF at(50, 50);
            QWheelEvent wheel(at, memo->viewport()->mapToGlobal(at), {}, QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(memo->viewport(), &wheel);
        });
        frames(Frames, [memo](int) { QTest::keyClick(memo, Qt::Key_PageDown); });
        // The handle held down, as by the pointer, while it moves.
        QScrollBar *bar = memo->verticalScrollBar();
        bar->setSliderDown(true);
        const qint64 layoutsBefore = memo->Layouts().LayoutsMade();
        frames(Frames, [bar](int i) {
            bar->setSliderPosition(int(qint64(bar->maximum()) * (i + 1) / Frames));
        });
        const double layoutsPerFrame =
            double(memo->Layouts().LayoutsMade() - layoutsBefore) / Frames;
        bar->setSliderDown(false);
        std::printf("%.1f\n", layoutsPerFrame);
        return 0;
    }
    if (mode == "find") {
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            return 1;
        Form1->ListBox1->setFocus();
        // A letter no title begins with: every title is looked at.
        Clock.restart();
        QTest::keyClick(Form1->ListBox1, Qt::Key_X);
        std::printf("%.1f %.1f\n", Clock.nsecsElapsed() / 1e6, PeakMiB());
        return 0;
    }
    if (mode == "find-text" && argc >= 6) {
        if (!OpenFirstArticle())
            return 1;
        TMemo *memo = Form1->Memo1;
        QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
        FindBar *bar = memo->FindBarIfMade();
        QLineEdit *field = bar->Field();
        // Runs the event loop until done() holds; then until no search or count is left.
        const auto until = [](auto done) {
            while (!done())
                QCoreApplication::processEvents();
        };
        const auto drain = [&] {
            for (int i = 0; i < 1000; ++i)
                QCoreApplication::processEvents();
        };
        // The time from a key press to the end of the field's next paint.
        struct PaintClock : QObject
        {
            double painted = -1;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && painted < 0)
                    QMetaObject::invokeMethod(
                        this, [this] { painted = Clock.nsecsElapsed() / 1e6; },
                        Qt::QueuedConnection);
                return false;
            }
        } paintClock;
        field->installEventFilter(&paintClock);
        // The bar is on screen before the user types into it.
        drain();
        std::vector<double> keys;
        for (const QChar letter : QString::fromLocal8Bit(argv[3])) {
            paintClock.painted = -1;
            Clock.restart();
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter),
                                Qt::NoModifier);
            until([&] { return paintClock.painted >= 0; });
            keys.push_back(paintClock.painted);
            drain();
        }
        std::sort(keys.begin(), keys.end());
        const auto paste = [&](const char *word) {
            memo->SetCursorPosition(0);
            field->selectAll();
            QGuiApplication::clipboard()->setText(QString::fromLocal8Bit(word));
            Clock.restart();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        };
        const QString &text = memo->Text();
        const QString last = QString::fromLocal8Bit(argv[4]);
        paste(argv[4]);
        until([&] {
            return memo->SelectionStart() > text.size() - 100
                   && memo->SelectedText().compare(last, Qt::CaseInsensitive) == 0;
        });
        memo->viewport()->repaint();
        const double lastFound = Clock.nsecsElapsed() / 1e6;
        drain();
        paste(argv[5]);
        until([&] { return bar->Status().startsWith(u'第') || bar->Status() == u"找不到"; });
        const double counted = Clock.nsecsElapsed() / 1e6;
        // Qt's own case-insensitive search over the same text, as a reference: simple case
        // folding only, and no window to answer.
        Clock.restart();
        const qsizetype plainLast = text.indexOf(last, 0, Qt::CaseInsensitive);
        const double plainFound = Clock.nsecsElapsed() / 1e6;
        const QString common = QString::fromLocal8Bit(argv[5]);
        Clock.restart();
        qsizetype plainCount = 0;
        for (qsizetype at = 0; (at = text.indexOf(common, at, Qt::CaseInsensitive)) >= 0;
             at += common.size())
            ++plainCount;
        const double plainCounted = Clock.nsecsElapsed() / 1e6;
        std::printf("%.2f %.2f %.1f %.1f %.1f %.1f %lld %lld %s\n", keys[keys.size() / 2],
                    keys.back(), lastFound, counted, plainFound, plainCounted,
                    static_cast<long long>(plainLast), static_cast<long long>(plainCount),
                    qPrintable(bar->Status()));
        return 0;
    }
    if (mode == "quit") {
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            return 1;
        Form1->ListBox1->SetItemIndex(0);
        Form1->ListBox1Click();
        QCoreApplication::processEvents();
        QTimer::singleShot(0, Form1, [] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            Form1->Close();
        });
        return QApplication::exec();
    }
    if (mode == "article") {
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            return 1;
        TListBox *list = Form1->ListBox1;
        const QPoint firstRow = list->visualRect(list->model()->index(0, 0)).center();
        FirstPaint paint(Form1->Memo1->viewport());
        QCoreApplication::processEvents();
        Clock.restart();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
        return QApplication::exec();
    }
    return 2;
}
