// SPDX-License-Identifier: MIT
#include "UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

void OpenWebAddress(const QString &address)
{
    // Strict parsing keeps the text as it is: nothing is re-encoded or normalised.
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}
