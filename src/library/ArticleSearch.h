// SPDX-License-Identifier: MIT
#pragma once

#include "ArticleQuery.h"

#include <QByteArray>
#include <QString>
#include <functional>

// What an article holds of a search: how many matches, and the line the first is on.
struct ArticleMatches
{
    qsizetype count = 0;
    // The first match's line, or the part of it around the match ("…" where it was cut),
    // and where the match is in it.
    QString context;
    qsizetype contextMatchStart = 0;
    qsizetype contextMatchLength = 0;
};

// How an article file is read: a file of up to wholeFileBytes is read whole and its bytes
// searched before anything is decoded, only the lines where a match may be decoded; a larger
// one, or one whose bytes cannot be searched so, is decoded readBytes at a time.
struct ArticleReading
{
    qsizetype readBytes = 256 * 1024;
    qsizetype wholeFileBytes = 8 << 20;
};

// Counts the matches of the query in the article file at path, each after the end of the one
// before, in the text the article view would show: decoded as it decodes it, its breaks made
// CR LF, cut at its first NUL. So the count is what the find bar counts once the article is
// open. Raises what reading the file raises (the file cannot be opened, is not a regular
// file, cannot be decoded). When stopped() becomes true, the count ends early.
ArticleMatches SearchArticle(const QByteArray &path, const ArticleQuery &query,
                             const std::function<bool()> &stopped = {},
                             const ArticleReading &reading = {});
