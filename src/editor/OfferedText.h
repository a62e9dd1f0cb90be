// SPDX-License-Identifier: MIT
#pragma once

#include <QMimeData>
#include <QPointer>
#include <QString>

// Selected text offered to other programs (the clipboard, the X11 selection, a drag), made
// only when one of them asks for it. The editor's text is held shared, not copied, with the
// range that was selected: selecting or copying a hundred megabytes costs nothing until it is
// pasted, and then the text is made in one pass, with LF breaks as Linux programs expect.
class OfferedText : public QMimeData
{
    Q_OBJECT

public:
    OfferedText(const QString &text, qsizetype start, qsizetype length);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    qsizetype Length() const { return m_length; }
    // Whether it still shares text's buffer, which an edit in place would then copy whole.
    bool Shares(const QString &text) const;
    // Whether it shares text's buffer for exactly length characters at position.
    bool Holds(const QString &text, qsizetype position, qsizetype length) const;
    // Takes a copy of its own range, so that the text it shared can change.
    void KeepCopy();
    // Takes text for its own (shared): the same characters as its range held.
    void Adopt(QString text);

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QString m_text;
    qsizetype m_start;
    qsizetype m_length;
};

// What one editor has offered, kept up to date as it edits. An edit that writes into the
// text in place would make its buffer copy itself whole while an offer shares it; before one,
// an offer of the range the edit removes takes the removed text afterwards, for nothing, and
// any other takes a copy of its own range. An X11 selection too large to copy on a key press
// is withdrawn instead, as it would be by the next selection anyway; the clipboard, which
// the user filled on purpose, is always kept.
class TextOffers
{
public:
    // Offers the range to the X11 selection, from which a middle click pastes; nothing where
    // the platform has no such selection.
    void OfferSelection(const QString &text, qsizetype start, qsizetype length);
    void OfferClipboard(const QString &text, qsizetype start, qsizetype length);
    // An offer for a drag, kept up to date for as long as the drag keeps it: a drop into
    // the same view edits the text during the drag, and another program may read the text
    // after the drop, when the moved text has been taken away here.
    OfferedText *OfferDrag(const QString &text, qsizetype start, qsizetype length);

    // Around an edit that replaces length characters at position of text, or a new text
    // (0, its whole length); inPlace: whether the edit writes into text's buffer, else the
    // buffer is handed over whole and the offers that share it may keep it.
    void BeforeEdit(const QString &text, qsizetype position, qsizetype length, bool inPlace);
    void AfterEdit(const QString &removed);

    // An X11 selection larger than this is withdrawn rather than copied on an edit.
    static constexpr qsizetype LargestSelectionCopy = qsizetype(1) << 20;

private:
    struct Offer
    {
        QPointer<OfferedText> data;
        bool adopting = false;
    };
    Offer m_selection;
    Offer m_clipboard;
    Offer m_drag;
};
