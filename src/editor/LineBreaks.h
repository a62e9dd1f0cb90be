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

// The text with every CR LF break made a lone LF, as Linux programs expect text handed to
// them: on the clipboard, in the X11 selection, in a drag.
QString LfLineBreaks(QString text);
