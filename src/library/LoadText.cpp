// SPDX-License-Identifier: MIT
#include "library/LoadText.h"

#include "library/AnsiCodePage.h"
#include "library/Decoding.h"
#include "library/FileBytes.h"

// Reads the file's bytes and decodes them to text, handing the decoder the system's ANSI code
// page.
QString LoadText(const QByteArray &path)
{
    return DecodeText(ReadFileBytes(path), SystemAnsiCodePage());
}
