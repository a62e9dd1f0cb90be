// SPDX-License-Identifier: MIT
#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <optional>

class TMemo;

// The article the view shows, and the stamp its file had when the view was given all of it.
// Choosing the same title again, the file unchanged since and the view unedited, leaves the
// view alone: reading and decoding a large article only to find it equal would take a while.
class ShownArticle
{
public:
    // Shows the article at path in memo, reading it unless the view already holds it.
    void ShowIn(TMemo *memo, const QByteArray &path);
    // Whether the view shows an article (it is empty until a title is first chosen).
    bool Any() const { return !m_path.isEmpty(); }

private:
    QByteArray m_path;
    std::optional<FileStamp> m_stamp;
};
