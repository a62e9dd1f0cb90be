// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The text with every line break made CR LF: a lone LF or a lone CR becomes CR LF. The
// editor keeps its text so, whatever door the text came in by. A text that needs no change
// comes back shared, not copied.
QString UniformLineBreaks(QString text);

// The text with every CR LF break made a lone LF, as Linux programs expect text handed to
// them: on the clipboard, in the X11 selection, in a drag.
QString LfLineBreaks(QString text);
