// SPDX-License-Identifier: MIT
// The editor's index under any run of edits: after each one, lines and pieces are what a
// fresh index of the same text has, the pieces cover every line in order, and the pieces
// the edit says it left alone hold what they held.
#include "FuzzCheck.h"
#include "IndexChecks.h"
#include "TextDocument.h"

#include <QString>
#include <cstdint>

namespace {

// Runs that make lines long, break them, and sit awkwardly at cuts: spaces, ideographs,
// surrogate pairs, combining marks, lone CR and LF.
const char16_t *const Runs[] = {u"a",       u" ",  u"\r\n", u"春",    u"\U0001F600",
                                u"e\u0301", u"\r", u"\n",   u"ab cd "};

} // namespace

// Each edit takes four bytes: what, where (a share of the text), how much, and which run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TextDocument doc;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const qsizetype at = doc.Size() * data[i + 1] / 255;
        const QString run = QString::fromUtf16(Runs[data[i + 3] % std::size(Runs)]);
        const qsizetype count = qsizetype(data[i + 2]) * 40;
        const TextDocument before = doc;
        TextDocument::Change change;
        switch (data[i] % 4) {
        case 0: // insert a long stretch of one run
            change = doc.Replace(at, 0, run.repeated(count + 1));
            break;
        case 1: // remove
            change = doc.Replace(at, std::min(count + 1, doc.Size() - at), QString());
            break;
        case 2: // replace a little with a run
            change = doc.Replace(at, std::min<qsizetype>(data[i + 2] % 8, doc.Size() - at), run);
            break;
        default: // replace everything
            change = doc.Replace(0, doc.Size(), run.repeated(count % 20000 + 1));
            break;
        }
        FUZZ_CHECK(IndexDifference(doc).isEmpty());
        FUZZ_CHECK(UntouchedPiecesDifference(before, doc, change).isEmpty());
    }
    return 0;
}
