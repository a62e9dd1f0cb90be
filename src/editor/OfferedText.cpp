// SPDX-License-Identifier: MIT
#include "OfferedText.h"

#include "FaultAhead.h"
#include "HugePages.h"
#include "LineBreaks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringEncoder>
#include <cstring>
#include <vector>

namespace {

const QString PlainText = QStringLiteral("text/plain");

// The text in UTF-8 with LF breaks, written once into a buffer whose pages are faulted in
// beside the writing: another program reading 100 MB would otherwise wait for a text made in
// UTF-16 first, then encoded into memory faulted in a page at a time. The text is encoded a
// block at a time into a small buffer, and copied on from there run by run, each CR that
// ends a line left out (in UTF-8, no byte of another character is a CR).
QByteArray Utf8WithLfBreaks(QStringView text)
{
    constexpr qsizetype Block = qsizetype(1) << 14;
    // Three bytes a unit is room for any text; only the part written is ever faulted in.
    QByteArray bytes(3 * text.size(), Qt::Uninitialized);
    char *const start = bytes.data();
    AdviseHugePages(start, size_t(bytes.size()));
    char *out = start;
    {
        FaultAhead faulting(start, size_t(bytes.size()));
        QStringEncoder encoder(QStringEncoder::Utf8);
        std::vector<char> encoded(size_t(3 * (Block + 1)));
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = std::min(from + Block, text.size());
            if (text[to - 1] == u'\r' && to < text.size())
                ++to; // the LF of a break goes with its CR
            const char *run = encoded.data();
            const char *const end =
                encoder.appendToBuffer(encoded.data(), text.mid(from, to - from));
            while (run < end) {
                const auto *cr =
                    static_cast<const char *>(std::memchr(run, '\r', size_t(end - run)));
                const char *const stop = cr && cr + 1 < end && cr[1] == '\n' ? cr : end;
                std::memcpy(out, run, size_t(stop - run));
                out += stop - run;
                run = stop == end ? end : stop + 1;
            }
            faulting.Written(size_t(out - start));
            from = to;
        }
    }
    bytes.truncate(out - start);
    return bytes;
}

} // namespace

OfferedText::OfferedText(const QString &text, qsizetype start, qsizetype length)
    : m_text(text), m_start(start), m_length(length)
{
}

QStringList OfferedText::formats() const
{
    return {PlainText};
}

bool OfferedText::hasFormat(const QString &mimeType) const
{
    return mimeType == PlainText;
}

// Qt asks for bytes when another program reads the text (UTF-8, the X11 selection's text)
// and for a string when this program pastes it.
QVariant OfferedText::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType != PlainText)
        return {};
    const QStringView range = QStringView(m_text).mid(m_start, m_length);
    if (type.id() == QMetaType::QByteArray)
        return Utf8WithLfBreaks(range);
    return LfLineBreaks(range);
}

bool OfferedText::Shares(const QString &text) const
{
    return m_text.constData() == text.constData() && !text.isEmpty();
}

bool OfferedText::Holds(const QString &text, qsizetype position, qsizetype length) const
{
    return Shares(text) && m_start == position && m_length == length;
}

void OfferedText::KeepCopy()
{
    m_text = m_text.mid(m_start, m_length);
    m_start = 0;
}

void OfferedText::Adopt(QString text)
{
    m_text = std::move(text);
    m_start = 0;
    m_length = m_text.size();
}

void TextOffers::OfferSelection(const QString &text, qsizetype start, qsizetype length)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || length == 0)
        return;
    m_selection = {new OfferedText(text, start, length)};
    clipboard->setMimeData(m_selection.data, QClipboard::Selection);
}

void TextOffers::OfferClipboard(const QString &text, qsizetype start, qsizetype length)
{
    m_clipboard = {new OfferedText(text, start, length)};
    QGuiApplication::clipboard()->setMimeData(m_clipboard.data);
}

OfferedText *TextOffers::OfferDrag(const QString &text, qsizetype start, qsizetype length)
{
    m_drag = {new OfferedText(text, start, length)};
    return m_drag.data;
}

void TextOffers::BeforeEdit(const QString &text, qsizetype position, qsizetype length, bool inPlace)
{
    for (Offer *offer : {&m_selection, &m_clipboard, &m_drag}) {
        OfferedText *data = offer->data;
        if (!data || !data->Shares(text))
            continue;
        if (!inPlace) {
            // The old text is handed over whole, and would live on for an offer of a part of
            // it: a word copied from one article would keep the whole article in memory
            // after the next one opens. A range that is most of it keeps it instead.
            if (data->Length() <= LargestSelectionCopy || 2 * data->Length() < text.size())
                data->KeepCopy();
        } else if (data->Holds(text, position, length)) {
            // Let go for now: the edit hands out what it removes, which is this range.
            offer->adopting = true;
            data->Adopt(QString());
        } else if (offer == &m_clipboard || data->Length() <= LargestSelectionCopy) {
            data->KeepCopy();
        } else {
            QClipboard *clipboard = QGuiApplication::clipboard();
            if (offer == &m_selection && clipboard->mimeData(QClipboard::Selection) == data)
                clipboard->clear(QClipboard::Selection);
            else
                data->Adopt(QString());
            *offer = {};
        }
    }
}

void TextOffers::AfterEdit(const QString &removed)
{
    for (Offer *offer : {&m_selection, &m_clipboard, &m_drag}) {
        if (!offer->adopting)
            continue;
        offer->adopting = false;
        if (offer->data)
            offer->data->Adopt(removed);
    }
}
