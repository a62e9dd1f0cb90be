// SPDX-License-Identifier: MIT
#pragma once

#include "TextDocument.h"

#include <QString>

// Checks of the editor's index that the tests and the fuzz targets share. Each gives the
// first thing found wrong, or an empty text when all holds.

// The lines and pieces are those of a fresh index of the same text; the pieces cover each
// line in order, none longer than a piece may be, and each is found again by NominalPieceOf.
QString IndexDifference(const TextDocument &doc);

// The pieces an edit says it left alone hold the text they held before it.
QString UntouchedPiecesDifference(const TextDocument &before, const TextDocument &after,
                                  const TextDocument::Change &change);
