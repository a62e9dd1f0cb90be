// SPDX-License-Identifier: MIT
// One measurement per process, so that each figure has its own peak memory:
//   wrennet_bench bare                     a bare window, shown until its first paint
//   wrennet_bench bare-text                the same with one line of Chinese on it: the
//                                          floor of any window that shows text
//   wrennet_bench startup <library dir>    the reader on a library, until its first paint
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
//   wrennet_bench large-edits <library dir>
//                                          the first article open (its click to paint first);
//                                          then, each until painted: Ctrl+A and Delete, Ctrl+Z,
//                                          Ctrl+Y; the article pasted into an empty view, and
//                                          the first fifth of it pasted into a short text
//   wrennet_bench scroll <library dir>     the first article open; then frames of scrolling,
//                                          each event until painted: 300 wheel notches, 300
//                                          Page Down presses, and the scroll bar's handle
//                                          dragged from top to bottom in 300 moves; prints the
//                                          median, 99th percentile and worst frame of each
//   wrennet_bench decode ascii|chinese|mixed
//                                          16 MB of that kind of text decoded from UTF-8 in
//                                          rounds, each decoder in turn into a buffer already
//                                          touched: ours, the scalar one, Qt's (a
//                                          QStringDecoder into a buffer) and a memcpy of the
//                                          bytes; prints each one's median and worst MB/s
// Each prints one line: <milliseconds> <peak resident MiB>, but again, ctrl-end, large-edits,
// scroll and decode, which print their own figures.
#include "TApplication.h"
#include "Unit1.h"
#include "Utf8.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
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
#include <sys/resource.h>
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
    const std::function<void()> decoders[] = {
        [&] { DecodeUtf8Into(bytes, units.data()); },
        [&] { DecodeUtf8IntoScalar(bytes, units.data()); },
        [&] { QStringDecoder(QStringDecoder::Utf8).appendToBuffer(units.data(), bytes); },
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
    for (auto &speed : speeds) {
        std::sort(speed.begin(), speed.end());
        std::printf("%.0f %.0f ", speed[speed.size() / 2], speed.front());
    }
    std::printf("\n");
    return 0;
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
        TListBox *list = Form1->ListBox1;
        TMemo *memo = Form1->Memo1;
        const QPoint firstRow = list->visualRect(list->model()->index(0, 0)).center();
        const auto answer = [memo](auto step) {
            Clock.restart();
            step();
            QCoreApplication::processEvents();
            memo->viewport()->repaint();
            return Clock.nsecsElapsed() / 1e6;
        };
        const auto keys = [memo](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            return [memo, key, modifiers] { QTest::keyClick(memo, key, modifiers); };
        };
        const double open =
            answer([&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow); });
        const QString article = memo->Text();
        memo->setFocus();
        const double selectAllDelete = answer([&] {
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(memo, Qt::Key_Delete);
        });
        const double undo = answer(keys(Qt::Key_Z, Qt::ControlModifier));
        const double redo = answer(keys(Qt::Key_Y, Qt::ControlModifier));
        QGuiApplication::clipboard()->setText(article);
        const double paste = answer(keys(Qt::Key_V, Qt::ControlModifier));
        memo->SetText(QStringLiteral("A short article.\r\n"));
        QGuiApplication::clipboard()->setText(article.first(article.size() / 5));
        const double pasteFifth = answer(keys(Qt::Key_V, Qt::ControlModifier));
        std::printf("%.1f %.1f %.1f %.1f %.1f %.1f\n", open, selectAllDelete, undo, redo, paste,
                    pasteFifth);
        return 0;
    }
    if (mode == "scroll") {
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            return 1;
        TListBox *list = Form1->ListBox1;
        TMemo *memo = Form1->Memo1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QCoreApplication::processEvents();
        memo->setFocus();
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
        QScrollBar *bar = memo->verticalScrollBar();
        frames(Frames, [bar](int i) {
            bar->setSliderPosition(int(qint64(bar->maximum()) * (i + 1) / Frames));
        });
        std::printf("\n");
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
