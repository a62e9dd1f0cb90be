// SPDX-License-Identifier: MIT
#include "OfferedText.h"

#include "LineBreaks.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

const QString PlainText = QStringLiteral("text/plain");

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
    const QString text = LfLineBreaks(QStringView(m_text).mid(m_start, m_length));
    if (type.id() == QMetaType::QByteArray)
        return text.toUtf8();
    return text;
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
    if (!inPlace)
        return;
    for (Offer *offer : {&m_selection, &m_clipboard, &m_drag}) {
        OfferedText *data = offer->data;
        if (!data || !data->Shares(text))
            continue;
        if (data->Holds(text, position, length)) {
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
