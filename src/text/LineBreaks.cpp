// SPDX-License-Identifier: MIT
#include "LineBreaks.h"

#include "BreakScan.h"
#include "FaultAhead.h"
#include "HugePages.h"

#include <algorithm>
#include <cstring>
#include <vector>

void UniformTextBuilder::ReserveIndex(qsizetype units)
{
    // A guess that saves most regrowing: a line every 64 units or fewer.
    m_lineStarts.reserve(std::max(m_lineStarts.capacity(), size_t(units / 64) + 1));
}

qsizetype UniformTextBuilder::Scan(const char16_t *run, qsizetype units)
{
    m_insertions.clear();
    m_kept = 0;
    if (m_cut)
        return 0;
    m_kept = units;
    // A line starts after each break, where it will be once the lone breaks before it in
    // the run are two units long.
    const auto lineAfter = [this](qsizetype lastUnitOfBreak) {
        if (m_indexLines)
            m_lineStarts.push_back(m_size + lastUnitOfBreak + qsizetype(m_insertions.size()) + 1);
    };
    // A CR that ended the last run is lone unless this one begins with its LF.
    const bool crBefore = m_crPending;
    if (m_crPending && units > 0) {
        m_crPending = false;
        if (run[0] != u'\n') {
            m_insertions.push_back({0, u'\n'});
            lineAfter(-1);
        }
    }
    ForEachBreak(QStringView(run, units), [&](qsizetype at, char16_t unit) {
        if (unit == u'\0') {
            if (!m_cutAtNul)
                return true;
            m_cut = true;
            m_kept = at;
            return false;
        }
        if (unit == u'\n') {
            const bool lone = at == 0 ? !crBefore : run[at - 1] != u'\r';
            if (lone)
                m_insertions.push_back({at, u'\r'});
            lineAfter(at);
        } else if (at + 1 == units) {
            m_crPending = true; // the next run, or the end, tells
        } else if (run[at + 1] != u'\n') {
            m_insertions.push_back({at + 1, u'\n'});
            lineAfter(at);
        }
        return true;
    });
    return m_kept + qsizetype(m_insertions.size());
}

// The insertions are made in place, from the end, so a large text is never held twice. The
// stretches between them move whole; once the first is made, what precedes it is already
// where it belongs.
void UniformTextBuilder::Widen(char16_t *run) const
{
    qsizetype read = m_kept;
    qsizetype write = m_kept + qsizetype(m_insertions.size());
    for (auto at = m_insertions.rbegin(); at != m_insertions.rend(); ++at) {
        const qsizetype stretch = read - at->before;
        std::memmove(run + write - stretch, run + at->before, size_t(stretch) * sizeof(char16_t));
        write -= stretch;
        run[--write] = at->unit;
        read = at->before;
    }
}

qsizetype UniformTextBuilder::Run(char16_t *run, qsizetype units, qsizetype expectedUnits)
{
    if (m_size == 0 && m_indexLines)
        ReserveIndex(expectedUnits);
    const qsizetype widened = Scan(run, units);
    Widen(run);
    m_size += widened;
    return widened;
}

IndexedText UniformTextBuilder::Finish(QString text)
{
    if (m_crPending && !m_cut) {
        m_crPending = false;
        text.append(u'\n');
        if (m_indexLines)
            m_lineStarts.push_back(text.size());
    }
    return {std::move(text), std::move(m_lineStarts), m_cut};
}

IndexedText UniformTextBuilder::Whole(QString text, UniformTextBuilder builder)
{
    const qsizetype size = text.size();
    if (builder.m_indexLines)
        builder.ReserveIndex(size);
    const qsizetype widened =
        builder.Scan(reinterpret_cast<const char16_t *>(text.constData()), size);
    // A text that needs no change stays shared, not copied.
    if (widened != size || builder.m_kept != size) {
        // The buffer grows where it lies when it can, and the breaks widen in it (what is
        // kept before a NUL is never longer than what it widens to).
        text.resize(widened);
        builder.Widen(reinterpret_cast<char16_t *>(text.data()));
    }
    return builder.Finish(std::move(text));
}

IndexedText IndexedUniformText(QString text, bool cutAtNul)
{
    return UniformTextBuilder::Whole(std::move(text), UniformTextBuilder(cutAtNul));
}

QString UniformLineBreaks(QString text)
{
    return UniformTextBuilder::Whole(std::move(text), UniformTextBuilder(false, false)).text;
}

namespace {

// How many units are copied between two reports to the helper that faults pages in ahead.
constexpr qsizetype FaultAheadStep = qsizetype(1) << 16;

} // namespace

QString LfLineBreaks(QStringView text)
{
    QString lf = UnwrittenText(text.size());
    QChar *const start = lf.data();
    QChar *out = start;
    {
        // The pages of a large text are faulted in beside the copying, a stretch ahead.
        FaultAhead faulting(reinterpret_cast<char *>(start), size_t(text.size()) * sizeof(QChar));
        qsizetype copied = 0;
        qsizetype reported = 0;
        const auto copyUpTo = [&](qsizetype end) {
            if (end == copied)
                return; // an empty text may have no data, and memcpy takes no null pointer
            std::memcpy(out, text.data() + copied, size_t(end - copied) * sizeof(QChar));
            out += end - copied;
            if (out - start - reported >= FaultAheadStep) {
                reported = out - start;
                faulting.Written(size_t(reported) * sizeof(QChar));
            }
        };
        ForEachBreak(text, [&](qsizetype at, char16_t unit) {
            if (unit == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
                copyUpTo(at);
                copied = at + 1;
            }
            return true;
        });
        copyUpTo(text.size());
        // All of it: the helper gives back the pages past the last report when it stops.
        faulting.Written(size_t(out - start) * sizeof(QChar));
    }
    lf.truncate(out - start);
    return lf;
}
