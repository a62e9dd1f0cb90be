// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The publisher's pages, tagged with the program's code and version so the site can tell
// which program and version asks. Nothing is escaped: the parts are joined as they are.
QString ShopAddress(const QString &host, const QString &appCode, const QString &version);
QString UpdateAddress(const QString &host, const QString &appCode, const QString &version);
