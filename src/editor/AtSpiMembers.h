// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

// What each member of the accessibility interfaces takes, as Qt's AT-SPI bridge describes
// them in its introspection, and whether a call fits. The bridge reads a call's arguments by
// position without counting them, so a call with too few, or with a property name that
// makes it look like another member, ends the program; one that does not fit is refused here
// before the bridge sees it.
class AtSpiMembers
{
public:
    // Adds the interfaces of one object's introspection (D-Bus introspection XML) to those
    // already known. Interfaces that are not the accessibility ones are left out.
    void Learn(QStringView introspection);
    bool Knows(const QString &interface) const { return m_interfaces.contains(interface); }
    // The names the bridge gives a method's arguments ("row", "column", "index", ...).
    QStringList ArgumentNames(const QString &interface, const QString &member) const;

    // One call as it comes; for the properties interface also the interface and property it
    // names and the type of the value it sets, when its arguments have them.
    struct Call
    {
        QString interface;
        QString member;
        QString signature;
        QString propertyInterface;
        QString propertyName;
        QString valueSignature;
        // Whether the object called offers the interface the call is for (or, for the
        // properties interface, the one whose property it names).
        bool offered = true;
    };

    // What the call gets: handed on to the bridge, or the D-Bus error it is answered with.
    enum class Verdict {
        HandOn,
        InvalidArgs,
        UnknownMethod,
        UnknownProperty,
        PropertyReadOnly,
        NotSupported,
        UnknownInterface,
    };
    Verdict Check(const Call &call) const;

    // The standard D-Bus error name of a verdict other than HandOn.
    static QString ErrorName(Verdict verdict);

private:
    struct Property
    {
        QString signature;
        bool writable = false;
    };
    struct Interface
    {
        struct Method
        {
            QString signature; // of its arguments
            QStringList names;
        };
        QHash<QString, Method> methods;
        QHash<QString, Property> properties;
    };
    Verdict CheckProperty(const Call &call) const;

    QHash<QString, Interface> m_interfaces;
};
