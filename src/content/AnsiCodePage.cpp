// SPDX-License-Identifier: MIT
#include "AnsiCodePage.h"

#include <cstdlib>

namespace {

// Turns a locale name into the number of a Windows code page, and that number into a converter
// name. The system lookup hands the first non-empty locale variable to the parser, which decides
// Chinese and Latin-script Serbian itself, searches this table for other languages and falls back
// to 1252.
struct LanguageCodePage
{
    std::string_view language;
    int codePage;
};

// Languages whose Windows code page is not 1252; Chinese depends on the territory as well.
constexpr LanguageCodePage LanguageCodePages[] = {
    {"ja", 932},
    {"ko", 949},
    {"th", 874},
    {"vi", 1258},
    // Cyrillic
    {"ru", 1251},
    {"uk", 1251},
    {"be", 1251},
    {"bg", 1251},
    {"sr", 1251},
    {"mk", 1251},
    {"kk", 1251},
    {"ky", 1251},
    {"tt", 1251},
    {"mn", 1251},
    {"tg", 1251},
    {"ba", 1251},
    // Central European
    {"cs", 1250},
    {"sk", 1250},
    {"pl", 1250},
    {"hu", 1250},
    {"sl", 1250},
    {"hr", 1250},
    {"ro", 1250},
    {"sq", 1250},
    {"bs", 1250},
    {"el", 1253},
    {"tr", 1254},
    {"az", 1254},
    {"he", 1255},
    {"yi", 1255},
    {"ar", 1256},
    {"fa", 1256},
    {"ur", 1256},
    {"et", 1257},
    {"lv", 1257},
    {"lt", 1257},
    {"iw", 1255},
};

} // namespace

int AnsiCodePageForLocale(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]
    const std::string_view modifier = locale.find('@') == std::string_view::npos
                                          ? std::string_view()
                                          : locale.substr(locale.find('@') + 1);
    // Cuts at whichever of the two marks comes first, so the modifier has to be taken before this:
    // sr_RS.UTF-8@latin is only sr_RS afterwards.
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::string_view language = locale.substr(0, locale.find('_'));
    const std::string_view territory = locale.find('_') == std::string_view::npos
                                           ? std::string_view()
                                           : locale.substr(locale.find('_') + 1);

    // Plain zh and zh_CN both give 936; zh_TW.UTF-8 gives 950.
    if (language == "zh")
        return (territory == "TW" || territory == "HK" || territory == "MO") ? 950 : 936;
    // Serbian written in Latin letters uses the Central European page.
    if (language == "sr" && modifier == "latin")
        return 1250;
    // The match is exact and case-sensitive, so C, POSIX and en run through to the fallback.
    for (const LanguageCodePage &entry : LanguageCodePages) {
        if (entry.language == language)
            return entry.codePage;
    }
    return 1252;
}

int SystemAnsiCodePage()
{
    // An empty variable counts as unset. The first non-empty one decides alone: LC_ALL=C gives
    // 1252 even when LANG is ja_JP.
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return AnsiCodePageForLocale(value);
    }
    return 1252;
}

QByteArray CodePageConverterName(int codePage)
{
    return "windows-" + QByteArray::number(codePage);
}
