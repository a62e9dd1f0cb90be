// SPDX-License-Identifier: MIT
#include "CaseFolding.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

qsizetype FoldInto(QStringView units, char16_t *out, qsizetype capacity)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar *>(out), int32_t(capacity),
                                         reinterpret_cast<const UChar *>(units.utf16()),
                                         int32_t(units.size()), U_FOLD_CASE_DEFAULT, &status);
    return U_FAILURE(status) ? -1 : length;
}

QString CaseFolded(QStringView text)
{
    if (text.isEmpty())
        return QString();
    // Full folding grows a text by at most three units per unit (for example U+0390).
    QString folded(text.size() * 3, Qt::Uninitialized);
    const qsizetype length =
        FoldInto(text, reinterpret_cast<char16_t *>(folded.data()), folded.size());
    if (length < 0)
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
    char16_t buffer[OnStack];
    const qsizetype length = FoldInto(head, buffer, OnStack);
    if (length < 0)
        return QStringView(CaseFolded(head)).startsWith(foldedPrefix);
    return QStringView(buffer, length).startsWith(foldedPrefix);
}

const UnitFolding &UnitFolding::Instance()
{
    static const UnitFolding *const table = new UnitFolding;
    return *table;
}

UnitFolding::UnitFolding()
{
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
        const char16_t u = char16_t(unit);
        m_first[u] = u;
        m_single[u] = false;
        if (QChar::isSurrogate(unit))
            continue;
        char16_t folded[4];
        const qsizetype length = FoldInto(QStringView(&u, 1), folded, 4);
        if (length > 0) {
            m_first[u] = folded[0];
            m_single[u] = length == 1;
        }
    }
}
