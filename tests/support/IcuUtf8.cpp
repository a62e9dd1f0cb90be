// SPDX-License-Identifier: MIT
#include "IcuUtf8.h"

#include <QtGlobal>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace {

// ICU calls this once for each ill-formed sequence it finds, having chosen how many bytes
// that sequence takes; all of them become one U+FFFD. Written out rather than left to ICU's
// substitution, whose character depends on the converter.
void ReplaceEachSequence(const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
                         UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason != UCNV_ILLEGAL && reason != UCNV_UNASSIGNED && reason != UCNV_IRREGULAR)
        return; // a reset, a close or a clone: nothing to write
    static const UChar replacement = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

} // namespace

QString IcuUtf8(QByteArrayView bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("UTF-8", &status);
    ucnv_setToUCallBack(converter, ReplaceEachSequence, nullptr, nullptr, nullptr, &status);
    // Never more units than bytes; one more so that ICU can end the text with a NUL.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const int32_t length =
        ucnv_toUChars(converter, reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                      bytes.data(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        qFatal("ICU could not decode %lld bytes of UTF-8: %s", qlonglong(bytes.size()),
               u_errorName(status));
    text.truncate(length);
    return text;
}
