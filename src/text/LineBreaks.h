// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

// The text with every line break made CR LF: a lone LF or a lone CR becomes CR LF. The
// editor keeps its text so, whatever door the text came in by. A text that needs no change
// comes back shared, not copied.
QString UniformLineBreaks(QString text);

// A text made ready to be shown whole, in one pass over it: its line breaks made CR LF, as
// UniformLineBreaks makes them, and the start of each of its lines found on the way (the
// first is 0). With cutAtNul, the text ends before its first NUL, where the pass stops.
struct IndexedText
{
    QString text;
    std::vector<qsizetype> lineStarts;
    bool cutAtNul = false; // whether there was a NUL to cut at
};
IndexedText IndexedUniformText(QString text, bool cutAtNul);

// The same, made run by run while a text is written (by a decoder, as it decodes a file),
// each run while it is fresh in the cache: the whole text is never read again afterwards.
class UniformTextBuilder
{
public:
    explicit UniformTextBuilder(bool cutAtNul, bool indexLines = true)
        : m_cutAtNul(cutAtNul), m_indexLines(indexLines)
    {
    }
    // The next units of the text, which follow the runs given before: makes their breaks
    // CR LF in place and returns how many units they are now. There must be room for twice
    // as many after run. A run after a NUL the text is cut at comes to nothing. The index
    // is sized once for the units the whole text is expected to have, if known.
    qsizetype Run(char16_t *run, qsizetype units, qsizetype expectedUnits = 0);
    // The text the runs made (a CR that ended the last one gets its LF here) and its index.
    IndexedText Finish(QString text);

private:
    friend IndexedText IndexedUniformText(QString text, bool cutAtNul);
    friend QString UniformLineBreaks(QString text);
    // The text made uniform whole, with room made for its new units.
    static IndexedText Whole(QString text, UniformTextBuilder builder);
    // Run's two halves: finding the lone breaks, and widening them.
    qsizetype Scan(const char16_t *run, qsizetype units);
    void Widen(char16_t *run) const;
    void ReserveIndex(qsizetype units);

    struct Insertion
    {
        qsizetype before; // in the run
        char16_t unit;
    };
    bool m_cutAtNul;
    bool m_indexLines;
    bool m_cut = false;
    bool m_crPending = false; // the last run ended with a CR whose LF may start the next
    qsizetype m_size = 0; // of the text the runs made so far
    qsizetype m_kept = 0; // of the last run scanned, before its NUL
    std::vector<Insertion> m_insertions;
    std::vector<qsizetype> m_lineStarts{0};
};

// The text with every CR LF break made a lone LF, as Linux programs expect text handed to
// them: on the clipboard, in the X11 selection, in a drag. Made in one pass, a run between
// two breaks copied at a time.
QString LfLineBreaks(QStringView text);
