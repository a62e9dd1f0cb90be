// SPDX-License-Identifier: MIT
// The program's accessible objects called over the accessibility bus as any process may call
// them: every member the bridge serves, with its arguments missing, one too many or of the
// wrong type, and with the right ones at the edges of their range. Runs on the X11 platform
// with a bus of its own (tests/support/with_screen_reader.sh): offscreen has no bridge.
#include "AtSpiGuard.h"
#include "TextView.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <climits>

namespace {

const QString InvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

struct Method
{
    QString interface;
    QString name;
    QString signature;
};

// The methods of the accessibility interfaces an introspection document describes.
QList<Method> MethodsOf(const QString &document)
{
    QList<Method> methods;
    QXmlStreamReader xml(document);
    QString interface;
    bool inMethod = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"method")
            inMethod = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"interface") {
            interface = attributes.value(QLatin1String("name")).toString();
        } else if (xml.name() == u"method" && interface.startsWith(u"org.a11y.atspi.")) {
            methods.append({interface, attributes.value(QLatin1String("name")).toString(), {}});
            inMethod = true;
        } else if (xml.name() == u"arg" && inMethod
                   && attributes.value(QLatin1String("direction")) != u"out") {
            methods.last().signature.append(attributes.value(QLatin1String("type")));
        }
    }
    return methods;
}

// An argument of each D-Bus type the bridge's members take, at one of three edges.
QVariant Argument(QChar type, int edge)
{
    static const int ints[] = {0, -1, INT_MAX};
    switch (type.unicode()) {
    case 'i':
        return ints[edge];
    case 'u':
        return uint(ints[edge]);
    case 'd':
        return double(ints[edge]);
    case 'b':
        return edge != 0;
    case 's':
        return edge == 0 ? QString() : QStringLiteral("x");
    }
    return QVariant::fromValue(QDBusVariant(ints[edge]));
}

QVariantList Arguments(const QString &signature, int edge)
{
    QVariantList arguments;
    for (QChar type : signature)
        arguments.append(Argument(type, edge));
    return arguments;
}

} // namespace

class AtSpiGuardTest : public QObject
{
    Q_OBJECT

private:
    QWidget m_window;
    TextView *m_view = nullptr;
    QLineEdit *m_field = nullptr;
    QListView *m_list = nullptr;
    QScrollBar *m_bar = nullptr;
    QStringListModel m_rows{QStringList{"one", "two", "three"}};
    QDBusConnection m_caller{QString()};
    QString m_program;

    static QString PathOf(QAccessibleInterface *accessible)
    {
        return QStringLiteral("/org/a11y/atspi/accessible/%1")
            .arg(QAccessible::uniqueId(accessible));
    }
    static QString PathOf(QObject *object)
    {
        return PathOf(QAccessible::queryAccessibleInterface(object));
    }

    // Calls the program as another process would, while its own events go on.
    QDBusMessage Call(const QString &path, const QString &interface, const QString &member,
                      const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(m_program, path, interface, member);
        message.setArguments(arguments);
        QDBusPendingCallWatcher pending(m_caller.asyncCall(message, 10000));
        QEventLoop loop;
        connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (!pending.isFinished())
            loop.exec();
        return pending.reply();
    }

    // Every object of the window that serves another interface, by its path.
    QStringList Paths()
    {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list);
        return {QStringLiteral("/org/a11y/atspi/accessible/root"),
                PathOf(&m_window),
                PathOf(m_view),
                PathOf(m_field),
                PathOf(list),
                PathOf(list->child(0)),
                PathOf(m_bar),
                PathOf(m_window.findChild<QPushButton *>())};
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs the X11 platform and an accessibility bus (with_screen_reader.sh)");
        auto *layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_view = new TextView);
        layout->addWidget(m_field = new QLineEdit(QString(32767, u'w')));
        layout->addWidget(m_list = new QListView);
        layout->addWidget(new QPushButton(QStringLiteral("button")));
        layout->addWidget(m_bar = new QScrollBar(Qt::Horizontal));
        m_bar->setRange(0, 10);
        m_list->setModel(&m_rows);
        m_view->SetPlainText(QStringLiteral("first line\r\nsecond line"));
        m_window.resize(400, 500);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));

        const QDBusMessage address =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        QCOMPARE(address.type(), QDBusMessage::ReplyMessage);
        m_caller = QDBusConnection::connectToBus(address.arguments().value(0).toString(),
                                                 QStringLiteral("caller"));
        QVERIFY(m_caller.isConnected());
        m_program = QDBusConnection(QStringLiteral("a11y")).baseService();
        QVERIFY(!m_program.isEmpty());
    }

    // The guard stands in front of the bridge as soon as accessibility is on. It depends on
    // how Qt registers its bridge: a Qt that registers it otherwise fails here.
    void standsInFrontOfTheBridge()
    {
        QTRY_VERIFY(AtSpiBridgeGuarded());
        const QDBusMessage reply = Call(PathOf(m_view), "org.a11y.atspi.Text", "GetText", {});
        QCOMPARE(reply.errorName(), InvalidArgs);
    }

    void everyMember_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("signature");
        int methods = 0;
        for (const QString &path : Paths()) {
            const QDBusMessage introspection =
                Call(path, "org.freedesktop.DBus.Introspectable", "Introspect", {});
            QCOMPARE(introspection.type(), QDBusMessage::ReplyMessage);
            for (const Method &method : MethodsOf(introspection.arguments().value(0).toString())) {
                QTest::addRow("%s/%s.%s", qPrintable(path.section(u'/', -1)),
                              qPrintable(method.interface.section(u'.', -1)),
                              qPrintable(method.name))
                    << path << method.interface << method.name << method.signature;
                ++methods;
            }
        }
        // Accessible, Component, Text, EditableText, Action, Value, Table, Application.
        QVERIFY(methods > 100);
    }

    // Missing, extra and wrong-typed arguments are refused; the right ones, even at the edges
    // of their range, are answered; the program lives through all of it.
    void everyMember()
    {
        QFETCH(QString, path);
        QFETCH(QString, interface);
        QFETCH(QString, member);
        QFETCH(QString, signature);
        if (!signature.isEmpty()) {
            QCOMPARE(Call(path, interface, member, {}).errorName(), InvalidArgs);
            QCOMPARE(Call(path, interface, member, Arguments(signature.chopped(1), 0)).errorName(),
                     InvalidArgs);
            QVariantList wrong = Arguments(signature, 0);
            wrong.last() = signature.endsWith(u's') ? QVariant(1) : QVariant(QStringLiteral("x"));
            QCOMPARE(Call(path, interface, member, wrong).errorName(), InvalidArgs);
        }
        QCOMPARE(Call(path, interface, member, Arguments(signature + u'i', 0)).errorName(),
                 InvalidArgs);
        // Some members change the window (a click, a new text); none may end the program.
        if (member == u"DoAction" || member == u"GrabFocus")
            return;
        const QDBusMessage reply = Call(path, interface, member, Arguments(signature, 0));
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage || reply.errorName() != InvalidArgs,
                 qPrintable(reply.errorMessage()));
        // Past the ends of the text or the table: answered, if only with an error.
        for (int edge = 1; edge < 3; ++edge) {
            const QDBusMessage reply = Call(path, interface, member, Arguments(signature, edge));
            QVERIFY2(reply.errorName() != u"org.freedesktop.DBus.Error.NoReply",
                     qPrintable(reply.errorMessage()));
        }
    }

    void properties_data()
    {
        QTest::addColumn<QString>("path"); // which object: view, field or scroll bar
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("error"); // empty for a reply
        const QString text = QStringLiteral("org.a11y.atspi.Text");
        const QString value = QStringLiteral("org.a11y.atspi.Value");
        const auto error = [](const char *name) {
            return QStringLiteral("org.freedesktop.DBus.Error.") + QLatin1String(name);
        };
        const QVariant number = QVariant::fromValue(QDBusVariant(5.0));
        QTest::newRow("get") << "view"
                             << "Get" << QVariantList{text, "CharacterCount"} << QString();
        QTest::newRow("get-without-arguments") << "view"
                                               << "Get" << QVariantList{} << error("InvalidArgs");
        QTest::newRow("get-without-a-name") << "view"
                                            << "Get" << QVariantList{text} << error("InvalidArgs");
        QTest::newRow("get-a-method-by-its-name")
            << "view"
            << "Get" << QVariantList{text, "RangeExtents"} << error("UnknownProperty");
        QTest::newRow("get-of-an-interface-not-offered")
            << "scroll bar"
            << "Get" << QVariantList{text, "CharacterCount"} << error("UnknownProperty");
        QTest::newRow("get-all") << "view"
                                 << "GetAll" << QVariantList{text} << error("NotSupported");
        QTest::newRow("set") << "scroll bar"
                             << "Set" << QVariantList{value, "CurrentValue", number} << QString();
        QTest::newRow("set-read-only")
            << "view"
            << "Set" << QVariantList{text, "CaretOffset", QVariant::fromValue(QDBusVariant(1))}
            << error("PropertyReadOnly");
        QTest::newRow("set-of-the-wrong-type")
            << "scroll bar"
            << "Set"
            << QVariantList{value, "CurrentValue",
                            QVariant::fromValue(QDBusVariant(QStringLiteral("x")))}
            << error("InvalidArgs");
        QTest::newRow("set-without-a-value")
            << "scroll bar"
            << "Set" << QVariantList{value, "CurrentValue"} << error("InvalidArgs");
    }

    void properties()
    {
        QFETCH(QString, path);
        QFETCH(QString, member);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, error);
        QObject *object =
            path == u"view" ? static_cast<QObject *>(m_view) : static_cast<QObject *>(m_bar);
        const QDBusMessage reply =
            Call(PathOf(object), "org.freedesktop.DBus.Properties", member, arguments);
        QCOMPARE(reply.errorName(), error);
    }

    // A value set as the bridge's own member sets the control (the bridge would read it as
    // the third argument of a property's Set).
    void setsAValue()
    {
        const QDBusMessage reply =
            Call(PathOf(m_bar), "org.a11y.atspi.Value", "SetCurrentValue", {7.0});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(m_bar->value(), 7);
    }

    // The extents of the whole of a long field are those of what it shows, found without
    // asking each of its 32,767 characters.
    void extentsOfALongField()
    {
        const QRect field(m_field->mapToGlobal(QPoint(0, 0)), m_field->size());
        for (const int end : {-1, INT_MAX}) {
            const QDBusMessage reply =
                Call(PathOf(m_field), "org.a11y.atspi.Text", "GetRangeExtents", {0, end, 0u});
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
            const QVariantList box = reply.arguments();
            const QRect extents(box.value(0).toInt(), box.value(1).toInt(), box.value(2).toInt(),
                                box.value(3).toInt());
            QVERIFY2(!extents.isEmpty() && field.contains(extents),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(extents.x())
                                    .arg(extents.y())
                                    .arg(extents.width())
                                    .arg(extents.height())));
        }
    }
};

QTEST_MAIN(AtSpiGuardTest)
#include "tst_atspiguard.moc"
