// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>
#include <optional>

// The text the error display shows for an exception, or nothing for a silent abort.
// The innermost nested exception's message wins unless it is empty, and a text whose
// last character's code is above that of "." gets a final ".".
std::optional<QString> ErrorText(std::exception_ptr error);
