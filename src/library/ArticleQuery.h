// SPDX-License-Identifier: MIT
#pragma once

#include "ByteAnchors.h"
#include "FoldedSearch.h"

#include <QString>
#include <map>
#include <memory>
#include <mutex>

enum class TextEncoding;

// A search text made ready for article files: folded as the find bar folds it, and, for each
// encoding, the bytes one of which every match holds, so that a file's bytes can be searched
// before anything is decoded. Threads may share it.
class ArticleQuery
{
public:
    explicit ArticleQuery(const QString &searchText);

    const FoldedPattern &Pattern() const { return m_pattern; }
    // The bytes every match holds in text of this encoding, made when first asked for; null
    // where they cannot be told (a search text with a line break or U+FFFD, whose bytes any
    // malformed sequence may give, or UTF-16), and every line has to be decoded.
    const ByteAnchors *AnchorsFor(TextEncoding encoding, int ansiCodePage) const;

private:
    FoldedPattern m_pattern;
    mutable std::mutex m_mutex;
    mutable std::map<std::pair<int, int>, std::unique_ptr<ByteAnchors>> m_anchors;
};
