// SPDX-License-Identifier: MIT
#include "ShownArticle.h"

#include "LineBreaks.h"
#include "LoadText.h"
#include "SuspendedUpdates.h"
#include "TMemo.h"

void ShownArticle::ShowIn(TMemo *memo, const QByteArray &path)
{
    const std::optional<FileStamp> stamp = SettledStampOf(path);
    if (stamp && path == m_path && stamp == m_stamp && !memo->EditedSinceLoad())
        return;
    // The file is read before the view is touched, so a file that cannot be read leaves the
    // view as it was. Its breaks are made CR LF and its lines indexed as it is decoded, so
    // that the text is written once and not read again.
    UniformTextBuilder builder(true);
    QString text =
        LoadText(path, [&builder](char16_t *run, qsizetype units, qsizetype expectedUnits) {
            return builder.Run(run, units, expectedUnits);
        });
    bool whole = false;
    {
        SuspendedUpdates suspended(memo);
        whole = memo->SetText(builder.Finish(std::move(text)));
    }
    m_path = path;
    // A view that shows the text only up to a NUL must read the file again next time.
    m_stamp = whole ? stamp : std::nullopt;
}
