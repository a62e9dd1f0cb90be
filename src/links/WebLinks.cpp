// SPDX-License-Identifier: MIT
#include "WebLinks.h"

// Builds plain http addresses by joining strings; code "AB" and version "12" end the query as
// "qq=AB12", with no separator.
QString ShopAddress(const QString &host, const QString &appCode, const QString &version)
{
    return QStringLiteral("http://") + host + QStringLiteral("/Links/Go.asp?ID=MQ&qq=") + appCode
           + version;
}

QString UpdateAddress(const QString &host, const QString &appCode, const QString &version)
{
    return QStringLiteral("http://") + host + QStringLiteral("/?qq=") + appCode + version;
}
