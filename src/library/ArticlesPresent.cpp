// SPDX-License-Identifier: MIT
#include "ArticlesPresent.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {

// The article a name is the file of: decimal digits without a leading zero, then ".txt", as
// the article's own path is written; 0 for any other name.
qint64 ArticleOf(const char *name)
{
    const size_t length = std::strlen(name);
    if (length < 5 || length > 4 + 18 || std::strcmp(name + length - 4, ".txt") != 0 || name[0] == '0')
        return 0;
    qint64 n = 0;
    for (const char *digit = name; digit < name + length - 4; ++digit) {
        if (*digit < '0' || *digit > '9')
            return 0;
        n = n * 10 + (*digit - '0');
    }
    return n;
}

} // namespace

std::optional<std::vector<bool>> ArticlesPresent(const QByteArray &libraryDir, int count,
                                                 const std::function<bool()> &stopped)
{
    DIR *dir = opendir((libraryDir + "/txt").constData());
    if (!dir) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::vector<bool>(size_t(std::max(count, 0)), false);
        return std::nullopt;
    }
    std::vector<bool> present(size_t(std::max(count, 0)), false);
    bool complete = true;
    int seen = 0;
    errno = 0;
    while (const dirent *entry = readdir(dir)) {
        if (++seen % 4096 == 0 && stopped && stopped()) {
            complete = false;
            break;
        }
        const qint64 n = ArticleOf(entry->d_name);
        if (n >= 1 && n <= count)
            present[size_t(n - 1)] = true;
    }
    if (errno != 0)
        complete = false;
    closedir(dir);
    if (!complete)
        return std::nullopt;
    return present;
}
