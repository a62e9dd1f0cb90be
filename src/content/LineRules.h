// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>
#include <vector>

// The lines of a text for a list: CR LF, a lone CR and a lone LF each end a line (so LF CR
// ends a line and then an empty one); empty lines count; a break at the very end adds no
// line; the text ends at its first NUL. Each line is a view into text.
std::vector<QStringView> SplitLines(QStringView text);
