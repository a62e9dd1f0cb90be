// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <string_view>

// The code page that stands in for the system's ANSI code page: the one Windows uses for
// the user's language, taken from the locale (LC_ALL, else LC_CTYPE, else LANG). The
// codeset part of the locale (".UTF-8") does not change it; C and POSIX give 1252.
int AnsiCodePageForLocale(std::string_view locale);
int SystemAnsiCodePage();

// The name ICU knows the code page by, such as "windows-936".
QByteArray CodePageConverterName(int codePage);
