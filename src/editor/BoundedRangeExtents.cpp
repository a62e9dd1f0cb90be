// SPDX-License-Identifier: MIT
#include "BoundedRangeExtents.h"

#include "TextView.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

// Where Qt's bridge serves every accessible object, on the connection it names "a11y".
const QString BridgeConnection = QStringLiteral("a11y");
const QString AccessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString TextInterface = QStringLiteral("org.a11y.atspi.Text");
constexpr uint WindowCoordinates = 1; // ATSPI_COORD_TYPE_WINDOW

QAccessibleInterface *InterfaceAt(const QString &path)
{
    bool number = false;
    const uint id = QStringView(path).mid(path.lastIndexOf(u'/') + 1).toUInt(&number);
    return number ? QAccessible::accessibleInterface(QAccessible::Id(id)) : nullptr;
}

// The offsets whose rectangles can be other than empty: those of the text, and in a text
// view those of the rows on screen.
std::pair<qsizetype, qsizetype> OffsetsWorthAsking(QAccessibleInterface *accessible,
                                                   qsizetype start, qsizetype end)
{
    const qsizetype count = accessible->textInterface()->characterCount();
    start = std::max<qsizetype>(start, 0);
    end = std::min(end, count);
    if (auto *view = qobject_cast<TextView *>(accessible->object())) {
        const auto [first, last] = view->PositionsOnScreen();
        start = std::max(start, first);
        end = std::min(end, last);
    }
    return {start, end};
}

QRect WindowOrigin(QAccessibleInterface *accessible)
{
    for (QAccessibleInterface *up = accessible; up; up = up->parent())
        if (up->role() == QAccessible::Window)
            return up->rect();
    return {};
}

class RangeExtentsInFront : public QDBusVirtualObject
{
public:
    explicit RangeExtentsInFront(QDBusVirtualObject *bridge) : m_bridge(bridge) { }

    QString introspect(const QString &path) const override
    {
        return m_bridge ? m_bridge->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() == TextInterface
            && message.member() == QLatin1String("GetRangeExtents")
            && message.arguments().size() == 3)
            if (QAccessibleInterface *accessible = InterfaceAt(message.path());
                accessible && accessible->isValid() && accessible->textInterface())
                return connection.send(message.createReply(Extents(accessible, message)));
        return m_bridge && m_bridge->handleMessage(message, connection);
    }

private:
    // As the bridge answers: the union of the rectangles of the offsets from start to end,
    // both included (end -1 meaning the end of the text), in screen or window coordinates.
    static QVariantList Extents(QAccessibleInterface *accessible, const QDBusMessage &message)
    {
        const QVariantList arguments = message.arguments();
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

    QPointer<QDBusVirtualObject> m_bridge;
};

// Puts the guard in front of the bridge if the bridge is up and the guard not yet there.
void StandInFront()
{
    QDBusConnection connection(BridgeConnection);
    if (!connection.isConnected())
        return;
    auto *bridge =
        qobject_cast<QDBusVirtualObject *>(connection.objectRegisteredAt(AccessiblePath));
    if (!bridge || dynamic_cast<RangeExtentsInFront *>(bridge))
        return;
    connection.unregisterObject(AccessiblePath);
    auto *guard = new RangeExtentsInFront(bridge);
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

void BoundRangeExtents()
{
    static BridgeWatch watch;
    static const bool installed = (QAccessible::installActivationObserver(&watch), true);
    (void)installed;
    StandInFront();
}
