// SPDX-License-Identifier: MIT
#include "TypeToFind.h"

#include <QElapsedTimer>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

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
    m_clock = clock ? std::move(clock) : Clock(MonotonicMs);
}

void TypeToFind::KeyPressed()
{
    const qint64 now = m_clock();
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
    if (cut > 0 && m_text.at(cut).isLowSurrogate() && m_text.at(cut - 1).isHighSurrogate())
        --cut;
    m_text.truncate(cut);
}

QString CaseFolded(QStringView text)
{
    if (text.isEmpty())
        return QString();
    // Full folding grows a text by at most three units per unit (for example U+0390).
    QString folded(text.size() * 3, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), static_cast<int32_t>(folded.size()),
                      reinterpret_cast<const UChar *>(text.utf16()),
                      static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return text.toString().toCaseFolded();
    folded.truncate(length);
    return folded;
}

bool StartsWithCaseFolded(QStringView text, QStringView foldedPrefix)
{
    if (foldedPrefix.isEmpty())
        return true;
    if (text.isEmpty())
        return false;
    // An ASCII letter folds to one ASCII letter, so most entries are told apart by their
    // first unit alone, without folding them (a million titles are searched per key).
    const char16_t first = text.front().unicode();
    if (first < 0x80) {
        const char16_t folded =
            first >= u'A' && first <= u'Z' ? char16_t(first + (u'a' - u'A')) : first;
        if (folded != foldedPrefix.front().unicode())
            return false;
    }
    // Folding never shortens a text, so the first prefix-length units of the entry (one more,
    // so that a surrogate pair is not cut) fold to at least as many units as the prefix has.
    const QStringView head = text.first(std::min(text.size(), foldedPrefix.size() + 1));
    constexpr qsizetype OnStack = 64;
    if (head.size() * 3 > OnStack)
        return QStringView(CaseFolded(head)).startsWith(foldedPrefix);
    UChar buffer[OnStack];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(buffer, OnStack, reinterpret_cast<const UChar *>(head.utf16()),
                      static_cast<int32_t>(head.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return QStringView(CaseFolded(head)).startsWith(foldedPrefix);
    return QStringView(reinterpret_cast<const QChar *>(buffer), length).startsWith(foldedPrefix);
}
