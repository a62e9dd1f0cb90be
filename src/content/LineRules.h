// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// The lines of a text for a list: CR LF, a lone CR and a lone LF each end a line (so LF CR
// ends a line and then an empty one); empty lines count; a break at the very end adds no
// line; the text ends at its first NUL. Each line is a view into text.
std::vector<QStringView> SplitLines(QStringView text);

// The text with every line break made CR LF: a lone LF or a lone CR becomes CR LF. A text
// that needs no change comes back shared, not copied.
QString UniformLineBreaks(QString text);
