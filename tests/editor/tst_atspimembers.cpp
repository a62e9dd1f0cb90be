// SPDX-License-Identifier: MIT
// Which calls on the accessibility bus reach Qt's bridge, and the error the others get.
#include "AtSpiMembers.h"

#include <QTest>

// Checks AtSpiMembers without a bus or a window: a literal introspection text is given to Learn,
// and calls described by plain strings are put to Check. The table in verdicts_data pairs each
// call with the verdict expected, and verdicts runs it against a fresh object, so no row depends
// on another. A second test covers what Learn keeps and what learning the same text twice does.
// Learning comes before checking, as Check judges a call by what was learned. The metatype
// declaration lets a Verdict travel through a column of the table.
Q_DECLARE_METATYPE(AtSpiMembers::Verdict)

namespace {

// Two interfaces as the bridge describes them: its outs stand among the ins, and an arg
// without a direction is an in.
const char Introspection[] = R"(
  <interface name="org.a11y.atspi.Text">
    <property access="read" type="i" name="CaretOffset"/>
    <method name="GetText">
      <arg direction="in" type="i" name="startOffset"/>
      <arg direction="in" type="i" name="endOffset"/>
      <arg direction="out" type="s"/>
    </method>
    <method name="GetCharacterExtents">
      <arg direction="in" type="i" name="offset"/>
      <arg direction="out" type="i" name="x"/>
      <arg direction="in" type="u" name="coordType"/>
    </method>
    <method name="GetRangeExtents">
      <arg direction="in" type="i" name="startOffset"/>
      <arg direction="in" type="i" name="endOffset"/>
      <arg direction="out" type="i" name="x"/>
      <arg type="u" name="coordType"/>
    </method>
  </interface>
  <interface name="org.a11y.atspi.Value">
    <property access="readwrite" type="d" name="CurrentValue"/>
    <method name="SetCurrentValue">
      <arg direction="in" type="d" name="value"/>
    </method>
  </interface>
  <interface name="org.freedesktop.DBus.Peer">
    <method name="Ping"><arg direction="in" type="s"/></method>
  </interface>
)";

} // namespace

class AtSpiMembersTest : public QObject
{
    Q_OBJECT

private slots:
    // Values are streamed in the order the columns are added, and QFETCH in verdicts finds them by
    // these names and exact types.
    void verdicts_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("signature");
        // May be shorter than three: verdicts reads it with value(), which gives an empty string
        // past the end. Plain method calls leave it empty.
        QTest::addColumn<QStringList>("property"); // interface, name, value's type
        QTest::addColumn<bool>("offered");
        QTest::addColumn<AtSpiMembers::Verdict>("verdict");
        using V = AtSpiMembers::Verdict;
        const QString text = QStringLiteral("org.a11y.atspi.Text");
        const QString value = QStringLiteral("org.a11y.atspi.Value");
        const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
        // The return type is spelled out because a lambda would otherwise return QTestData by
        // value, and that class can't be copied.
        const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

        row("method/as-described") << text << "GetText"
                                   << "ii" << QStringList() << true << V::HandOn;
        // Described as in i, out i, in u: dropping the out leaves "iu", where counting it would
        // give "iiu".
        row("method/outs-among-the-ins") << text << "GetCharacterExtents"
                                         << "iu" << QStringList() << true << V::HandOn;
        row("method/an-arg-without-direction-is-in") << text << "GetRangeExtents"
                                                     << "iiu" << QStringList() << true << V::HandOn;
        row("method/no-arguments") << text << "GetText"
                                   << "" << QStringList() << true << V::InvalidArgs;
        // The argument left out is the one described without a direction, so it is required like
        // the others.
        row("method/one-missing") << text << "GetRangeExtents"
                                  << "ii" << QStringList() << true << V::InvalidArgs;
        row("method/one-extra") << text << "GetText"
                                << "iii" << QStringList() << true << V::InvalidArgs;
        row("method/wrong-type") << text << "GetText"
                                 << "si" << QStringList() << true << V::InvalidArgs;
        // Types must match exactly: an unsigned integer doesn't pass for a signed one, though
        // D-Bus gives both 32 bits.
        row("method/unsigned-for-signed") << text << "GetText"
                                          << "uu" << QStringList() << true << V::InvalidArgs;
        // The same call as the first row, differing only in the offered flag: a good signature
        // doesn't help when the interface isn't offered.
        row("method/interface-not-offered")
            << text << "GetText"
            << "ii" << QStringList() << false << V::UnknownInterface;
        // Members the bridge answers without describing them take no argument.
        row("undescribed/without-arguments") << text << "GetCaretOffset"
                                             << "" << QStringList() << true << V::HandOn;
        row("undescribed/with-arguments") << text << "GetCaretOffset"
                                          << "i" << QStringList() << true << V::InvalidArgs;
        // Interfaces the bridge does not serve are its own to refuse.
        row("other-interface/handed-on") << "org.a11y.atspi.Collection"
                                         << "GetMatches"
                                         << "x" << QStringList() << true << V::HandOn;
        // The text describes Ping as taking a string, yet a call with none is handed on: that
        // description isn't applied outside the accessibility interfaces.
        row("other-interface/not-ours-to-learn") << "org.freedesktop.DBus.Peer"
                                                 << "Ping"
                                                 << "" << QStringList() << true << V::HandOn;

        row("property/get") << properties << "Get"
                            << "ss" << QStringList{text, "CaretOffset"} << true << V::HandOn;
        row("property/get-without-arguments") << properties << "Get"
                                              << "" << QStringList() << true << V::InvalidArgs;
        row("property/get-without-a-name") << properties << "Get"
                                           << "s" << QStringList() << true << V::InvalidArgs;
        // GetRangeExtents is described as a method, but no property is named RangeExtents, so
        // putting "Get" before the name must not be enough to find one.
        row("property/get-a-method-by-its-name")
            << properties << "Get"
            << "ss" << QStringList{text, "RangeExtents"} << true << V::UnknownProperty;
        // Unlike a direct call to an interface that wasn't learned, which is handed on, a property
        // of one is refused.
        row("property/get-of-an-unknown-interface")
            << properties << "Get"
            << "ss" << QStringList{"org.a11y.atspi.Nothing", "Name"} << true << V::UnknownProperty;
        row("property/get-not-offered")
            << properties << "Get"
            << "ss" << QStringList{text, "CaretOffset"} << false << V::UnknownProperty;
        // The signature says only that a variant is passed; the "d" in the list is the type inside
        // it, which matches that of CurrentValue.
        row("property/set") << properties << "Set"
                            << "ssv" << QStringList{value, "CurrentValue", "d"} << true
                            << V::HandOn;
        // The value's type is right here, so access="read" alone decides the verdict.
        row("property/set-read-only")
            << properties << "Set"
            << "ssv" << QStringList{text, "CaretOffset", "i"} << true << V::PropertyReadOnly;
        // The signature is still "ssv"; only the type inside the variant, s against d, gives the
        // mistake away.
        row("property/set-of-the-wrong-type")
            << properties << "Set"
            << "ssv" << QStringList{value, "CurrentValue", "s"} << true << V::InvalidArgs;
        row("property/set-without-a-value")
            << properties << "Set"
            << "ss" << QStringList{value, "CurrentValue"} << true << V::InvalidArgs;
        // Refused even with the right signature, while the next row shows that a wrong one is
        // reported first, as InvalidArgs.
        row("property/get-all") << properties << "GetAll"
                                << "s" << QStringList{} << true << V::NotSupported;
        row("property/get-all-without-arguments") << properties << "GetAll"
                                                  << "" << QStringList{} << true << V::InvalidArgs;
        row("property/other-member")
            << properties << "Watch"
            << "ss" << QStringList{text, "CaretOffset"} << true << V::UnknownMethod;
    }

    void verdicts()
    {
        QFETCH(QString, interface);
        QFETCH(QString, member);
        QFETCH(QString, signature);
        QFETCH(QStringList, property);
        QFETCH(bool, offered);
        QFETCH(AtSpiMembers::Verdict, verdict);
        AtSpiMembers members;
        members.Learn(QString::fromLatin1(Introspection));
        // Filled by position: the first six fields all take strings, so two of them swapped would
        // still compile and only show as wrong verdicts.
        AtSpiMembers::Call call{
            interface,         member, signature, property.value(0), property.value(1),
            property.value(2), offered};
        QCOMPARE(members.Check(call), verdict);
        // Holds both ways: a call handed on has no error name, and every refusal in the table has
        // one.
        QCOMPARE(AtSpiMembers::ErrorName(verdict).isEmpty(),
                 verdict == AtSpiMembers::Verdict::HandOn);
    }

    // Only the accessibility interfaces are learned, each as often as an object shows it.
    void learnsEachInterfaceOnce()
    {
        AtSpiMembers members;
        QVERIFY(!members.Knows(QStringLiteral("org.a11y.atspi.Text")));
        members.Learn(QString::fromLatin1(Introspection));
        // Were the second pass to add its arguments to the first's, GetText would want "iiii" and
        // the "ii" call below would be refused.
        members.Learn(QString::fromLatin1(Introspection));
        QVERIFY(members.Knows(QStringLiteral("org.a11y.atspi.Text")));
        QVERIFY(members.Knows(QStringLiteral("org.a11y.atspi.Value")));
        // Peer stands in the learned text too, so its absence shows that Learn filters interfaces.
        QVERIFY(!members.Knows(QStringLiteral("org.freedesktop.DBus.Peer")));
        AtSpiMembers::Call call{QStringLiteral("org.a11y.atspi.Text"),
                                QStringLiteral("GetText"),
                                QStringLiteral("ii"),
                                {},
                                {},
                                {},
                                true};
        QCOMPARE(members.Check(call), AtSpiMembers::Verdict::HandOn);
    }
};

QTEST_GUILESS_MAIN(AtSpiMembersTest)
#include "tst_atspimembers.moc"
