// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The skin component: it changes only how the window looks. Its settings are kept as they
// were designed; when Active, it gives the window the style sheet named by SkinResource.
class TSkinData : public QObject
{
    Q_OBJECT

public:
    enum TSkinFormType { sfMainform, sfOnlyThisForm, sfDialog, sfDLL };

    using QObject::QObject;

    bool Active = false;
    QString SkinStore;
    TSkinFormType SkinFormtype = sfMainform;
    QStringList SkinControls;
    QStringList Options;
    int DisableTag = 99;
    bool MenuUpdate = true;
    bool MenuMerge = false;
    QString Version;
    // Where the style sheet lives in the program's resources.
    QString SkinResource;

    // Gives form the skin's look when Active, and its plain look otherwise.
    void Apply(QWidget *form) const;
};
