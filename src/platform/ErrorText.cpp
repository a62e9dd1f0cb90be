// SPDX-License-Identifier: MIT
#include "ErrorText.h"

#include "Exception.h"

#include <new>

namespace {

struct Described
{
    bool silent = false;
    QString message;
    std::exception_ptr inner;
};

// What one exception says, and the exception it wraps, if any. This is the error
// display's way of looking into an exception; it rethrows only to identify it.
Described Describe(std::exception_ptr error)
{
    Described described;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &e) {
        described.silent = true;
        described.message = e.Message();
    } catch (const std::bad_alloc &) {
        described.message = QStringLiteral("Out of memory");
    } catch (const std::exception &e) {
        described.message = QString::fromUtf8(e.what());
        if (auto nested = dynamic_cast<const std::nested_exception *>(&e))
            described.inner = nested->nested_ptr();
    } catch (...) {
        described.message = QStringLiteral("Unknown error");
    }
    return described;
}

} // namespace

std::optional<QString> ErrorText(std::exception_ptr error)
{
    const Described outermost = Describe(error);
    Described innermost = outermost;
    while (innermost.inner)
        innermost = Describe(innermost.inner);
    if (outermost.silent)
        return std::nullopt;

    QString text = innermost.message.isEmpty() ? outermost.message : innermost.message;
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += u'.';
    return text;
}
