// SPDX-License-Identifier: MIT
#pragma once

#include "LineBreaks.h"
#include "OfferedText.h"
#include "TextDocument.h"
#include "TextSelection.h"
#include "UndoHistory.h"

#include <QString>
#include <functional>

// The text of a view, its caret and selection, and the edits made to it: how an edit is made
// (its range kept to where a caret may stand, its line breaks made CR LF, a text that would
// outgrow int positions refused), undone and redone, and what is offered to the clipboard, the
// X11 selection and a drag. It draws nothing and reads no input: the view that shows it hears
// of each change through the listener, and lays out, scrolls, repaints and tells screen readers.
class TextEdits
{
public:
    struct Listener
    {
        // length characters at position were replaced by inserted (change.removed holds what
        // they were). keepPlaces: what was inserted goes after a place kept at position, as
        // the text a caret at its start removed comes back on undo (see Edit).
        std::function<void(const TextDocument::Change &change, qsizetype position, qsizetype length,
                           const QString &inserted, bool keepPlaces)>
            replaced;
        // The caret and the anchor were placed, from where they were before; edited: by an
        // edit, an undo or a redo, not by a move.
        std::function<void(const TextSelection &before, bool reveal, bool edited)> placed;
    };

    explicit TextEdits(Listener listener) : m_listener(std::move(listener)) { }

    const TextDocument &Document() const { return m_doc; }
    const TextSelection &Selection() const { return m_selection; }
    const UndoHistory &History() const { return m_history; }

    // Replaces the whole text, kept shared: no caret, no selection, no history yet. Returns
    // the text it replaced, shared too. Neither listener is called.
    QString SetText(const QString &text);
    QString SetText(IndexedText text);

    QString SelectedText() const;
    // The nearest position at or before position where the caret may stand: inside the text,
    // not between the CR and the LF of a break, nor inside a surrogate pair.
    qsizetype ValidPosition(qsizetype position) const;

    // reveal: whether the caret is then scrolled into view. A drag leaves the view where it
    // is, as the plain-text edit does: only its own scrolling at the edges moves it.
    void Select(qsizetype anchor, qsizetype cursor, bool reveal = true);
    // An edit from outside (see TextView::ReplaceRange).
    void ReplaceRange(qsizetype position, qsizetype length, const QString &text);
    // removedFromStart: the caret that removes the text stands at its start (see Edit).
    void Apply(qsizetype position, qsizetype length, const QString &text, EditKind kind,
               bool joinPrevious = false, bool reveal = true, bool removedFromStart = false);
    void ReplaceSelection(const QString &text, EditKind kind);
    void PlaceCaretAfterEdit(qsizetype cursor, qsizetype anchor, bool reveal = true);
    // The next edit starts an undo step of its own.
    void EndRun() { m_history.EndRun(); }
    void Undo();
    void Redo();

    void Copy();
    void Cut();
    void Paste();
    void Delete();
    // Offers the selection to the X11 primary selection, from which a middle click pastes.
    void ShareSelection();
    OfferedText *OfferDrag();

private:
    // Changes the text; returns what was removed.
    QString ReplaceText(qsizetype position, qsizetype length, const QString &text,
                        bool keepPlaces = false);

    TextDocument m_doc;
    TextSelection m_selection;
    UndoHistory m_history;
    TextOffers m_offers;
    Listener m_listener;
};
