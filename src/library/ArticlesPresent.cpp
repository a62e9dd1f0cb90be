// SPDX-License-Identifier: MIT
#include "ArticlesPresent.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <time.h>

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

std::optional<std::vector<bool>> ListArticles(const QByteArray &txtDir, int count,
                                             const std::function<bool()> &stopped)
{
    DIR *dir = opendir(txtDir.constData());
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

// The last listing, kept while the directory is as it was: a search starts at each letter
// typed, and 100,000 names take about 20 ms to list.
struct Listing
{
    QByteArray txtDir;
    int count = 0;
    struct stat seen = {};
    std::vector<bool> present;
};

bool Unchanged(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec
           && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
           && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

std::optional<std::vector<bool>> ArticlesPresent(const QByteArray &libraryDir, int count,
                                                 const std::function<bool()> &stopped)
{
    static std::mutex mutex;
    static Listing last;
    const QByteArray txtDir = libraryDir + "/txt";
    struct stat before = {};
    if (stat(txtDir.constData(), &before) != 0)
        return ListArticles(txtDir, count, stopped);
    {
        const std::lock_guard lock(mutex);
        if (last.txtDir == txtDir && last.count == count && Unchanged(last.seen, before))
            return last.present;
    }
    // A name added in the same tick of the file system's clock as the last change leaves the
    // directory's times as they were: a listing is kept only when they were a while old.
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::optional<std::vector<bool>> present = ListArticles(txtDir, count, stopped);
    const bool settled = now.tv_sec - before.st_mtim.tv_sec >= 2;
    if (present && settled) {
        const std::lock_guard lock(mutex);
        last = {txtDir, count, before, *present};
    }
    return present;
}
