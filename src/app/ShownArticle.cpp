// SPDX-License-Identifier: MIT
#include "ShownArticle.h"

#include "LoadText.h"
#include "SuspendedUpdates.h"
#include "TMemo.h"

void ShownArticle::ShowIn(TMemo *memo, const QByteArray &path)
{
    const std::optional<FileStamp> stamp = SettledStampOf(path);
    if (stamp && path == m_path && stamp == m_stamp && !memo->EditedSinceLoad())
        return;
    // The file is read before the view is touched, so a file that cannot be read leaves the
    // view as it was.
    QString text = LoadText(path);
    bool whole = false;
    {
        SuspendedUpdates suspended(memo);
        whole = memo->SetText(std::move(text));
    }
    m_path = path;
    // A view that shows the text only up to a NUL must read the file again next time.
    m_stamp = whole ? stamp : std::nullopt;
}
