// SPDX-License-Identifier: MIT
#pragma once

#include "TextDocument.h"

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <unordered_map>

// One row on screen: a line of a piece's layout.
struct VisualLine
{
    qsizetype piece = 0;
    int line = 0;
    auto operator<=>(const VisualLine &) const = default;
};

// The layouts of the pieces of a document that have been shown or measured, made when first
// asked for and kept in a small cache: a screen needs a few dozen, so a text of any size
// costs only what is on screen. Every piece is laid out on its own, wrapped at the width
// given, the first piece with the view's margin above it.
class PieceLayouts
{
public:
    // Room between the text and the frame, as a plain-text edit leaves it.
    static constexpr qreal Margin = 4;

    explicit PieceLayouts(const TextDocument &doc) : m_doc(doc) { }

    // A new font or width lays out everything anew.
    void SetFont(const QFont &font);
    void SetWidth(qreal width);
    // Text an input method is composing, shown at position without being part of the text.
    void SetPreedit(qsizetype position, const QString &text);

    QTextLayout *Layout(qsizetype piece) const;
    void Forget() { m_layouts.clear(); }
    void Forget(qsizetype piece) { m_layouts.erase(piece); }
    // After an edit, pieces it did not touch keep their layouts, renumbered: a key typed
    // costs the layout of its own line, whatever the size of the text.
    void KeepUntouched(const TextDocument::Change &change);

    // How many pieces have been laid out so far: what showing or editing has cost.
    qint64 LayoutsMade() const { return m_made; }

    int LineCount(qsizetype piece) const;
    qreal LineTop(VisualLine line) const;
    qreal LineBottom(VisualLine line) const;
    qreal LineHeight(VisualLine line) const { return LineBottom(line) - LineTop(line); }
    qreal PieceHeight(qsizetype piece) const;
    // The row after or before line through the whole text; false at either end.
    bool Next(VisualLine &line) const;
    bool Previous(VisualLine &line) const;
    VisualLine LineOfPosition(qsizetype position) const;
    // The position nearest to x (from the view's left edge) in line.
    qsizetype PositionInLine(VisualLine line, qreal x) const;
    // Where the caret stands at position, from the view's left edge.
    qreal CaretX(qsizetype position) const;

private:
    const TextDocument &m_doc;
    QFont m_font;
    qreal m_width = 1;
    qsizetype m_preeditAt = 0;
    QString m_preedit;
    mutable std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> m_layouts;
    mutable qint64 m_made = 0;
};
