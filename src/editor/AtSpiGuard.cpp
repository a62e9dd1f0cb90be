// SPDX-License-Identifier: MIT
#include "AtSpiGuard.h"

#include "AtSpiMembers.h"
#include "TextView.h"

#include <QAccessible>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

// The bridge as Qt 6 makes it (read in 6.4): an AtSpiAdaptor serving every accessible
// object, on the connection it names "a11y". Another major version is not guessed at.
constexpr bool KnownBridge = QT_VERSION_MAJOR == 6;
const char BridgeClass[] = "AtSpiAdaptor";
const QString BridgeConnection = QStringLiteral("a11y");
const QString AccessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString RootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString TextInterface = QStringLiteral("org.a11y.atspi.Text");
const QString EditableTextInterface = QStringLiteral("org.a11y.atspi.EditableText");
const QString TableInterface = QStringLiteral("org.a11y.atspi.Table");
const QString ValueInterface = QStringLiteral("org.a11y.atspi.Value");
constexpr uint WindowCoordinates = 1; // ATSPI_COORD_TYPE_WINDOW

QAccessibleInterface *InterfaceAt(const QString &path)
{
    if (path == RootPath)
        return QAccessible::queryAccessibleInterface(qApp);
    bool number = false;
    const uint id = QStringView(path).mid(path.lastIndexOf(u'/') + 1).toUInt(&number);
    return number ? QAccessible::accessibleInterface(QAccessible::Id(id)) : nullptr;
}

// Whether the bridge offers the interface for the object, as it tells a screen reader; it
// hands every call on by the interface's name alone, and some of its interfaces reach into
// the object's without looking whether it has one. Interfaces it does not serve are its own
// to refuse.
bool Offers(QAccessibleInterface *accessible, bool root, QStringView interface)
{
    const QStringView name = interface.mid(QStringView(u"org.a11y.atspi.").size());
    if (!interface.startsWith(u"org.a11y.atspi."))
        return true;
    if (name == u"Application")
        return root;
    if (name == u"Action")
        return accessible->actionInterface() || accessible->valueInterface();
    if (name == u"Text")
        return accessible->textInterface();
    if (name == u"EditableText")
        return accessible->editableTextInterface();
    if (name == u"Value")
        return accessible->valueInterface();
    if (name == u"Table")
        return accessible->tableInterface();
    if (name == u"TableCell")
        return accessible->tableCellInterface();
    return true; // Accessible and Component are served for every object
}

// The offsets whose rectangles can be other than empty: those of the text, and of those the
// ones on screen, between the first and the last character the object shows.
std::pair<qsizetype, qsizetype> OffsetsWorthAsking(QAccessibleInterface *accessible,
                                                   qsizetype start, qsizetype end)
{
    QAccessibleTextInterface *text = accessible->textInterface();
    start = std::max<qsizetype>(start, 0);
    end = std::min<qsizetype>(end, text->characterCount());
    if (auto *view = qobject_cast<TextView *>(accessible->object())) {
        const auto [first, last] = view->PositionsOnScreen();
        return {std::max(start, first), std::min(end, last)};
    }
    const QRect shown = accessible->rect();
    const int first = text->offsetAtPoint(shown.topLeft());
    const int last = text->offsetAtPoint(shown.bottomRight());
    if (first >= 0 && last >= first)
        return {std::max<qsizetype>(start, first), std::min<qsizetype>(end, last)};
    return {start, end};
}

QRect WindowOrigin(QAccessibleInterface *accessible)
{
    for (QAccessibleInterface *up = accessible; up; up = up->parent())
        if (up->role() == QAccessible::Window)
            return up->rect();
    return {};
}

// As the bridge answers: the union of the rectangles of the offsets from start to end, both
// included (end -1 meaning the end of the text), in screen or window coordinates.
QVariantList RangeExtents(QAccessibleInterface *accessible, const QVariantList &arguments)
{
    QAccessibleTextInterface *text = accessible->textInterface();
    const int start = arguments.at(0).toInt();
    int end = arguments.at(1).toInt();
    if (end == -1)
        end = text->characterCount();
    if (end <= start)
        return {-1, -1, 0, 0};
    const auto [from, to] = OffsetsWorthAsking(accessible, start, end);
    QRect rect;
    for (qsizetype offset = from; offset <= to; ++offset)
        rect |= text->characterRect(int(offset));
    if (arguments.at(2).toUInt() == WindowCoordinates && !rect.isNull())
        rect.translate(-WindowOrigin(accessible).topLeft());
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// Whether the rows, columns and cell indexes a call names lie in the table: the bridge asks
// the cell at the place it is given and uses it without looking whether there is one.
bool InTable(QAccessibleInterface *accessible, const QStringList &names,
             const QVariantList &arguments)
{
    QAccessibleTableInterface *table = accessible->tableInterface();
    const qint64 rows = table->rowCount();
    const qint64 columns = table->columnCount();
    for (qsizetype i = 0; i < names.size() && i < arguments.size(); ++i) {
        const qint64 end = names[i] == u"row"      ? rows
                           : names[i] == u"column" ? columns
                           : names[i] == u"index"  ? rows * columns
                                                   : -1;
        const qint64 at = arguments[i].toLongLong();
        if (end >= 0 && (at < 0 || at >= end))
            return false;
    }
    return true;
}

// The editing members, answered as the bridge answers them but with the offsets kept within
// the text: the bridge hands them on as they come, and Qt's line edit makes its text as long
// as the offset given, with whatever memory holds past its end (and sends that to the bus).
QDBusMessage EditText(QAccessibleInterface *accessible, const QDBusMessage &message)
{
    QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
    const int count = accessible->textInterface() ? accessible->textInterface()->characterCount()
                                                  : accessible->text(QAccessible::Value).size();
    const QVariantList arguments = message.arguments();
    const auto offset = [&](int index) {
        return std::clamp(arguments.at(index).toInt(), 0, count);
    };
    const QString member = message.member();
    if (member == u"SetTextContents") {
        editable->replaceText(0, count, arguments.at(0).toString());
    } else if (member == u"InsertText") {
        // As many characters of the text as the length says, never more than it has.
        editable->insertText(offset(0),
                             arguments.at(1).toString().left(std::max(0, arguments.at(2).toInt())));
    } else if (member == u"PasteText") {
        editable->insertText(offset(0), QGuiApplication::clipboard()->text());
    } else {
        // CopyText, CutText, DeleteText: a range, its ends in either order.
        const int start = std::min(offset(0), offset(1));
        const int end = std::max(offset(0), offset(1));
        if (member != u"DeleteText" && accessible->textInterface())
            QGuiApplication::clipboard()->setText(accessible->textInterface()->text(start, end));
        if (member != u"CopyText")
            editable->deleteText(start, end);
    }
    return member == u"CopyText" ? message.createReply() : message.createReply(true);
}

AtSpiMembers::Call CallOf(const QDBusMessage &message)
{
    AtSpiMembers::Call call;
    call.interface = message.interface();
    call.member = message.member();
    call.signature = message.signature();
    if (call.interface == PropertiesInterface && call.signature.startsWith(u"ss")) {
        const QVariantList arguments = message.arguments();
        call.propertyInterface = arguments.at(0).toString();
        call.propertyName = arguments.at(1).toString();
        if (call.signature == u"ssv") {
            const QVariant value = qvariant_cast<QDBusVariant>(arguments.at(2)).variant();
            call.valueSignature =
                QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
        }
    }
    return call;
}

class BridgeGuard : public QDBusVirtualObject
{
public:
    explicit BridgeGuard(QDBusVirtualObject *bridge) : m_bridge(bridge) { }

    QString introspect(const QString &path) const override
    {
        return m_bridge ? m_bridge->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (!m_bridge)
            return false;
        QAccessibleInterface *accessible = InterfaceAt(message.path());
        if (!accessible || !accessible->isValid())
            return m_bridge->handleMessage(message, connection); // which refuses it
        AtSpiMembers::Call call = CallOf(message);
        const QString &interface =
            call.interface == PropertiesInterface ? call.propertyInterface : call.interface;
        call.offered = Offers(accessible, message.path() == RootPath, interface);
        if (call.offered && !m_members.Knows(interface))
            m_members.Learn(m_bridge->introspect(message.path()));

        if (const auto verdict = m_members.Check(call); verdict != AtSpiMembers::Verdict::HandOn)
            return connection.send(
                message.createErrorReply(AtSpiMembers::ErrorName(verdict), Refusal(call)));
        if (call.interface == TableInterface
            && !InTable(accessible, m_members.ArgumentNames(call.interface, call.member),
                        message.arguments()))
            return connection.send(message.createErrorReply(
                AtSpiMembers::ErrorName(AtSpiMembers::Verdict::InvalidArgs),
                QStringLiteral("%1 is outside the table").arg(call.member)));
        if (call.interface == TextInterface && call.member == u"GetRangeExtents")
            return connection.send(
                message.createReply(RangeExtents(accessible, message.arguments())));
        if (call.interface == TextInterface && call.member == u"GetBoundedRanges")
            // The bridge cannot send its answer (its list's type is not registered), so the
            // caller would wait until its call timed out.
            return connection.send(message.createErrorReply(
                AtSpiMembers::ErrorName(AtSpiMembers::Verdict::NotSupported),
                QStringLiteral("GetBoundedRanges is not served")));
        if (call.interface == EditableTextInterface)
            return connection.send(EditText(accessible, message));
        if (call.interface == ValueInterface && call.member == u"SetCurrentValue") {
            // The bridge reads the value of this member as the third argument of a property's
            // "Set", which it is not.
            accessible->valueInterface()->setCurrentValue(message.arguments().at(0));
            return connection.send(message.createReply());
        }
        return m_bridge->handleMessage(message, connection);
    }

private:
    static QString Refusal(const AtSpiMembers::Call &call)
    {
        if (call.interface == PropertiesInterface && !call.propertyName.isEmpty())
            return QStringLiteral("%1 %2.%3 (%4) is refused")
                .arg(call.member, call.propertyInterface, call.propertyName, call.signature);
        return QStringLiteral("%1.%2 (%3) is refused")
            .arg(call.interface, call.member, call.signature);
    }

    QPointer<QDBusVirtualObject> m_bridge;
    AtSpiMembers m_members;
};

// Qt's bridge object at the accessible objects' path, or what stands there in its place.
QObject *RegisteredAtPath()
{
    QDBusConnection connection(BridgeConnection);
    return connection.isConnected() ? connection.objectRegisteredAt(AccessiblePath) : nullptr;
}

// Puts the guard in front of the bridge if the bridge is up and the guard not yet there.
void StandInFront()
{
    auto *bridge = qobject_cast<QDBusVirtualObject *>(RegisteredAtPath());
    if (!KnownBridge || !bridge || dynamic_cast<BridgeGuard *>(bridge)
        || qstrcmp(bridge->metaObject()->className(), BridgeClass) != 0)
        return;
    QDBusConnection connection(BridgeConnection);
    connection.unregisterObject(AccessiblePath);
    auto *guard = new BridgeGuard(bridge);
    guard->setParent(bridge);
    if (!connection.registerVirtualObject(AccessiblePath, guard, QDBusConnection::SubPath)) {
        // Whatever went wrong, the bridge must keep serving.
        connection.registerVirtualObject(AccessiblePath, bridge, QDBusConnection::SubPath);
        delete guard;
    }
}

// The bridge registers itself just after it tells that accessibility is on.
class BridgeWatch : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QTimer::singleShot(0, StandInFront);
    }
};

} // namespace

void GuardAtSpiBridge()
{
    static BridgeWatch watch;
    static const bool installed = (QAccessible::installActivationObserver(&watch), true);
    (void)installed;
    StandInFront();
}

bool AtSpiBridgeGuarded()
{
    return dynamic_cast<BridgeGuard *>(RegisteredAtPath()) != nullptr;
}
