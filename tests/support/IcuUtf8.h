// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>

// The bytes decoded by ICU's UTF-8 converter, with one U+FFFD for each ill-formed sequence
// it reports. ICU reports each maximal subpart as one sequence, as our decoder replaces them,
// so this is an oracle for the decoder that shares none of its code.
QString IcuUtf8(QByteArrayView bytes);
