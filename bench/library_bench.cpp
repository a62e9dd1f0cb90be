// SPDX-License-Identifier: MIT
// Figures of searching: every article of a library from the window, and a search text that
// repeats itself over a text that does too. Prints figures; never fails on one.
// usage: wrennet_library_bench library DIR QUERY   first-result all-results longest-gap extra-MiB
//        wrennet_library_bench worst LENGTH        find count back | qt-indexOf | longest-gap
#include "FindBar.h"
#include "LibraryFind.h"
#include "LibraryResults.h"
#include "TApplication.h"
#include "TMemo.h"
#include "TSkinData.h"
#include "Unit1.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

double Ms(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

double ResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The longest the window's thread was away from its event loop while it runs: a timer asks
// every millisecond, and the longest wait between two of its calls is kept; the memory the
// process holds is sampled at each call too.
class Watch : public QObject
{
public:
    Watch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, Ms(m_since));
            m_since.start();
            // Reading the figure costs more than the timer: every 20th call.
            if (++m_calls % 20 == 0)
                m_mostMiB = std::max(m_mostMiB, ResidentMiB());
        });
    }
    void Start()
    {
        m_longest = 0;
        m_mostMiB = ResidentMiB();
        m_since.start();
        m_timer.start(1);
    }
    double Longest() const { return m_longest; }
    double MostMiB() const { return m_mostMiB; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
    double m_mostMiB = 0;
    int m_calls = 0;
};

void RunUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The search text given to the find bar in the whole library's scope at once, as a paste:
// until the first article found is listed and until all are.
int LibraryRow(const QByteArray &dir, const QString &query)
{
    TForm1::Options options;
    options.libraryDir = dir;
    Application->CreateForm(Form1, options);
    Form1->show();
    // As Ctrl+Shift+F opens it; a window that is not active takes no shortcut.
    auto *find = Form1->findChild<LibraryFind *>();
    find->Open();
    // On screen, as the window is before anything can be typed into it.
    if (!QTest::qWaitForWindowExposed(Form1))
        return 1;
    QCoreApplication::processEvents();
    LibraryResults *results = find->Results();
    double first = -1;
    QElapsedTimer clock;
    QObject::connect(&results->Model(), &QAbstractItemModel::rowsInserted, [&] {
        if (first < 0) {
            results->repaint();
            first = Ms(clock);
        }
    });
    Watch watch;
    const double before = ResidentMiB();
    watch.Start();
    clock.start();
    Form1->Memo1->FindBarIfMade()->Field()->setText(query);
    RunUntil([&] { return !find->Search().Running(); });
    const double all = Ms(clock);
    std::printf("%.1f %.1f %.1f %.1f %d %lld %d\n", first, all, watch.Longest(),
                watch.MostMiB() - before, int(find->Search().Results().size()),
                static_cast<long long>(find->Search().Matches()), find->Search().Unreadable());
    return 0;
}

// A line of two million "a"s searched for LENGTH - 1 "a"s and a "b": the search and the count
// as the find bar makes them, and Qt's own search for the same units, which need not fold.
int WorstRow(qsizetype length)
{
    const QString text(2'000'000, u'a');
    const QString searchText = QString(length - 1, u'a') + u'b';
    const FoldedPattern pattern(searchText);
    QElapsedTimer clock;
    clock.start();
    const TextMatch forward = pattern.FindForward(text, 0, text.size());
    const double find = Ms(clock);
    clock.start();
    qsizetype count = 0;
    qsizetype before = 0;
    pattern.CountForward(text, 0, text.size(), 0, count, before);
    const double counted = Ms(clock);
    clock.start();
    const TextMatch backward = pattern.FindBackward(text, 0, text.size());
    const double back = Ms(clock);
    clock.start();
    const qsizetype qt = QStringView(text).indexOf(searchText);
    const double reference = Ms(clock);
    // The same text in the article view, the search text pasted into its find bar.
    // The skin on, as in the window: the field paints through the style sheet's style there.
    TSkinData skin;
    skin.Active = true;
    skin.SkinResource = QStringLiteral(":/skin.qss");
    TMemo memo;
    skin.Apply(&memo);
    memo.resize(600, 400);
    memo.show();
    memo.SetText(text);
    memo.OpenFindBar();
    FindBar *bar = memo.FindBarIfMade();
    // On screen, as a window is before anything can be pasted into it.
    if (!QTest::qWaitForWindowExposed(&memo))
        return 1;
    QCoreApplication::processEvents();
    // The paste itself (the field lays out its text, the first stint searches), then the
    // longest the window is away while the search and the count go on, a slice at a time.
    Watch watch;
    clock.start();
    bar->Field()->setText(searchText);
    const double paste = Ms(clock);
    watch.Start();
    RunUntil([&] { return bar->Status() == QStringLiteral("找不到"); });
    const double barDone = Ms(clock);
    const double longest = watch.Longest(); // the bar's, not the reference field's below
    // Qt's own field given the same text, then painted once: what a field of this text costs
    // whatever is searched.
    QLineEdit field;
    skin.Apply(&field);
    field.show();
    field.setText(searchText);
    QCoreApplication::processEvents();
    clock.start();
    field.repaint();
    const double restyle = Ms(clock);
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %d\n", find, counted, back, reference,
                barDone, longest, paste, restyle,
                int(forward.Found() || backward.Found() || count || qt >= 0));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: wrennet_library_bench library DIR QUERY | worst LENGTH\n");
        return 2;
    }
    TApplication application(argv[0]);
    Application->Title = QStringLiteral("Wrennet");
    const QByteArray mode = argv[1];
    if (mode == "library" && argc >= 4)
        return LibraryRow(argv[2], QString::fromLocal8Bit(argv[3]));
    if (mode == "worst")
        return WorstRow(QByteArray(argv[2]).toLongLong());
    return 2;
}
