// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// The catalogue of titles, one per line, in the library directory.
QByteArray CatalogueFile(const QByteArray &libraryDir);

// The article of the title at position n - 1 of the catalogue: txt/<n>.txt.
QByteArray ArticleFile(const QByteArray &libraryDir, qint64 n);
