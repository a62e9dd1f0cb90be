// SPDX-License-Identifier: MIT
#include "TSkinData.h"

#include <QFile>
#include <QWidget>

void TSkinData::Apply(QWidget *form) const
{
    QString sheet;
    if (Active) {
        QFile file(SkinResource);
        if (file.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(file.readAll());
    }
    // An empty sheet, from an inactive skin or a resource that fails to open, clears any sheet set
    // earlier.
    form->setStyleSheet(sheet);
}
