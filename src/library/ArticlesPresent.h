// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <functional>
#include <optional>
#include <vector>

// Which of the articles 1 to count have a name in the library's txt directory, from one
// listing of it, so that a catalogue of a million titles and a few articles is searched
// without a million opens that fail. All absent when there is no such directory; nothing
// known when it cannot be listed (its files may still open) or when stopped() said so. The
// last listing is given again while the directory's times and identity stay as they were.
std::optional<std::vector<bool>> ArticlesPresent(const QByteArray &libraryDir, int count,
                                                 const std::function<bool()> &stopped);
