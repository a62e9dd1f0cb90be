// SPDX-License-Identifier: MIT
#include "ContentPaths.h"

// Joins names to the library directory with a slash: article 3 is txt/3.txt there.
QByteArray CatalogueFile(const QByteArray &libraryDir)
{
    return libraryDir + "/List.txt";
}

QByteArray ArticleFile(const QByteArray &libraryDir, qint64 n)
{
    return libraryDir + "/txt/" + QByteArray::number(n) + ".txt";
}
