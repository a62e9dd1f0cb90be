// SPDX-License-Identifier: MIT
#include "AtSpiMembers.h"

#include <QXmlStreamReader>

namespace {

const QString AccessibilityInterfaces = QStringLiteral("org.a11y.atspi.");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

void AtSpiMembers::Learn(QStringView introspection)
{
    // The bridge describes an object as a run of interface elements with no node around them.
    const QString document =
        QLatin1String("<node>") + introspection.toString() + QLatin1String("</node>");
    QXmlStreamReader xml(document);
    Interface *interface = nullptr;
    Interface::Method *method = nullptr;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"interface")
                interface = nullptr;
            else if (xml.name() == u"method")
                method = nullptr;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        const auto name = xml.name();
        if (name == u"interface") {
            const QString interfaceName = attributes.value(QLatin1String("name")).toString();
            interface = interfaceName.startsWith(AccessibilityInterfaces)
                            ? &m_interfaces[interfaceName]
                            : nullptr;
        } else if (interface && name == u"method") {
            method = &interface->methods[attributes.value(QLatin1String("name")).toString()];
            *method = {};
        } else if (method && name == u"arg"
                   && attributes.value(QLatin1String("direction")) != u"out") {
            // Arguments are "in" unless they say otherwise; the outs may stand among them.
            method->signature.append(attributes.value(QLatin1String("type")));
            method->names.append(attributes.value(QLatin1String("name")).toString());
        } else if (interface && name == u"property") {
            const auto access = attributes.value(QLatin1String("access"));
            interface->properties[attributes.value(QLatin1String("name")).toString()] = {
                attributes.value(QLatin1String("type")).toString(),
                access == u"readwrite" || access == u"write"};
        }
    }
}

AtSpiMembers::Verdict AtSpiMembers::Check(const Call &call) const
{
    if (call.interface == PropertiesInterface)
        return CheckProperty(call);
    if (!call.offered && call.interface.startsWith(AccessibilityInterfaces))
        return Verdict::UnknownInterface;
    const auto interface = m_interfaces.constFind(call.interface);
    if (interface == m_interfaces.cend())
        return Verdict::HandOn; // the bridge serves no such interface, and says so
    const auto method = interface->methods.constFind(call.member);
    if (method != interface->methods.cend())
        return call.signature == method->signature ? Verdict::HandOn : Verdict::InvalidArgs;
    // The bridge also answers a few members it does not describe (GetInterfaces, and the
    // properties asked as methods): none of them takes an argument.
    return call.signature.isEmpty() ? Verdict::HandOn : Verdict::InvalidArgs;
}

QStringList AtSpiMembers::ArgumentNames(const QString &interface, const QString &member) const
{
    const auto known = m_interfaces.constFind(interface);
    return known == m_interfaces.cend() ? QStringList() : known->methods.value(member).names;
}

AtSpiMembers::Verdict AtSpiMembers::CheckProperty(const Call &call) const
{
    // The bridge reads the interface and the property's name of any call on this interface,
    // and serves "Get" and "Set" as the members "Get<Name>" and "Set<Name>" of that interface:
    // a name that is no property would reach a method with arguments it does not have.
    const bool get = call.member == u"Get";
    const bool set = call.member == u"Set";
    if (call.member == u"GetAll")
        return call.signature == u"s" ? Verdict::NotSupported : Verdict::InvalidArgs;
    if (!get && !set)
        return Verdict::UnknownMethod;
    if (call.signature != (get ? u"ss" : u"ssv"))
        return Verdict::InvalidArgs;
    const auto interface = m_interfaces.constFind(call.propertyInterface);
    if (interface == m_interfaces.cend() || !call.offered)
        return Verdict::UnknownProperty;
    const auto property = interface->properties.constFind(call.propertyName);
    if (property == interface->properties.cend())
        return Verdict::UnknownProperty;
    if (set && !property->writable)
        return Verdict::PropertyReadOnly;
    if (set && call.valueSignature != property->signature)
        return Verdict::InvalidArgs;
    return Verdict::HandOn;
}

QString AtSpiMembers::ErrorName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::HandOn:
        break;
    case Verdict::InvalidArgs:
        return QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    case Verdict::UnknownMethod:
        return QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
    case Verdict::UnknownProperty:
        return QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
    case Verdict::PropertyReadOnly:
        return QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");
    case Verdict::NotSupported:
        return QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
    case Verdict::UnknownInterface:
        return QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface");
    }
    return {};
}
