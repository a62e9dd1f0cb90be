// SPDX-License-Identifier: MIT
#include "TypeToFind.h"

#include <QElapsedTimer>

namespace {

qint64 MonotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

} // namespace

TypeToFind::TypeToFind(Clock clock)
{
    SetClock(std::move(clock));
}

void TypeToFind::SetClock(Clock clock)
{
    // An empty std::function throws when called, so KeyPressed relies on this fallback.
    m_clock = clock ? std::move(clock) : Clock(MonotonicMs);
}

void TypeToFind::KeyPressed()
{
    const qint64 now = m_clock();
    // After a key at 1000, one at 1499 keeps the text and one at 1500 empties it; m_anyKey exempts
    // the first press.
    if (m_anyKey && now - m_lastKey >= PauseMs)
        m_text.clear();
    m_anyKey = true;
    m_lastKey = now;
}

void TypeToFind::Append(QStringView typed)
{
    m_text += typed;
}

void TypeToFind::RemoveLast()
{
    if (m_text.isEmpty())
        return;
    qsizetype cut = m_text.size() - 1;
    // With a pair at 3 and 4, cut drops from 4 to 3; an unpaired surrogate goes alone.
    if (cut > 0 && m_text.at(cut).isLowSurrogate() && m_text.at(cut - 1).isHighSurrogate())
        --cut;
    m_text.truncate(cut);
}
