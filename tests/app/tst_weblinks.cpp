// SPDX-License-Identifier: MIT
#include "WebLinks.h"
#include "WindowFixtures.h"

#include <QDesktopServices>
#include <QUrl>
#include <functional>

using Press = std::function<void(TForm1 *)>;
// Lets a QTest data column hold a callable, so that each row of the controls test carries its own
// way of pressing a control.
Q_DECLARE_METATYPE(Press)

// Stands in for the browser: keeps every address the desktop is asked to open.
class AddressCatcher : public QObject
{
    Q_OBJECT

public:
    // The handler serves the whole process, not just this object, and is called by its name, which
    // is why open has to be a slot.
    AddressCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    // Ends the catching with the object's scope, so that each data row starts with an empty list
    // of its own.
    ~AddressCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QStringList opened;

public slots:
    // The fully encoded form keeps percent-escapes as they are, so the comparison sees what a
    // browser would be sent. Repeats are appended, not merged.
    void open(const QUrl &url) { opened.append(url.toString(QUrl::FullyEncoded)); }
};

class WebLinksTest : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("update");
        // Program name and version are joined without a separator: "Quillabee" and "1.0.20131109"
        // give qq=Quillabee1.0.20131109.
        QTest::newRow("default-host")
            << "www.corvanet.example"
            << "http://www.corvanet.example/Links/Go.asp?ID=MQ&qq=Quillabee1.0.20131109"
            << "http://www.corvanet.example/?qq=Quillabee1.0.20131109";
        QTest::newRow("other-host")
            << "books.example.org"
            << "http://books.example.org/Links/Go.asp?ID=MQ&qq=Quillabee1.0.20131109"
            << "http://books.example.org/?qq=Quillabee1.0.20131109";
    }

    // The addresses are plain concatenations, and reach the desktop unchanged.
    void addresses()
    {
        QFETCH(QString, host);
        QFETCH(QString, shop);
        QFETCH(QString, update);
        QCOMPARE(ShopAddress(host, "Quillabee", "1.0.20131109"), shop);
        QCOMPARE(UpdateAddress(host, "Quillabee", "1.0.20131109"), update);
        for (const QString &address : {shop, update}) {
            // Strict parsing does not mend a malformed address, so one that QUrl would have had to
            // correct fails here.
            const QUrl url(address, QUrl::StrictMode);
            QVERIFY(url.isValid());
            QCOMPARE(url.toString(QUrl::FullyEncoded), address);
        }
    }

    void controls_data()
    {
        // The host macro is joined to its neighbours as adjacent literals, so it must expand to a
        // string literal. The expected addresses then follow the host of the build.
        const QString shop = QStringLiteral("http://" WRENNET_PUBLISHER_HOST
                                            "/Links/Go.asp?ID=MQ&qq=Quillabee1.0.20131109");
        const QString update =
            QStringLiteral("http://" WRENNET_PUBLISHER_HOST "/?qq=Quillabee1.0.20131109");
        QTest::addColumn<Press>("press");
        QTest::addColumn<QStringList>("opened");
        // Captured by value in the rows below, because they run in controls(), after this function
        // and its locals are gone.
        const auto key = [](TForm1 *f, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            f->Button2->setFocus();
            QTest::keyClick(f->Button2, k, m);
        };
        QTest::newRow("label-left-click")
            << Press([](TForm1 *f) { QTest::mouseClick(f->Label1, Qt::LeftButton); })
            << QStringList{shop};
        QTest::newRow("label-right-click")
            << Press([](TForm1 *f) { QTest::mouseClick(f->Label1, Qt::RightButton); })
            << QStringList{};
        QTest::newRow("label-twice") << Press([](TForm1 *f) {
            QTest::mouseClick(f->Label1, Qt::LeftButton);
            QTest::mouseClick(f->Label1, Qt::LeftButton);
        }) << QStringList{shop, shop};
        QTest::newRow("button-click")
            << Press([](TForm1 *f) { QTest::mouseClick(f->Button2, Qt::LeftButton); })
            << QStringList{update};
        QTest::newRow("button-twice") << Press([](TForm1 *f) {
            QTest::mouseClick(f->Button2, Qt::LeftButton);
            QTest::mouseClick(f->Button2, Qt::LeftButton);
        }) << QStringList{update, update};
        QTest::newRow("button-space")
            << Press([key](TForm1 *f) { key(f, Qt::Key_Space); }) << QStringList{update};
        QTest::newRow("button-enter")
            << Press([key](TForm1 *f) { key(f, Qt::Key_Return); }) << QStringList{update};
        // A modifier turns Return into a key the button ignores, while plain Return in the row
        // above presses it.
        QTest::newRow("button-shift-enter")
            << Press([key](TForm1 *f) { key(f, Qt::Key_Return, Qt::ShiftModifier); })
            << QStringList{};
        QTest::newRow("button-ctrl-enter")
            << Press([key](TForm1 *f) { key(f, Qt::Key_Return, Qt::ControlModifier); })
            << QStringList{};
    }

    // Each control hands exactly its address to the desktop, once per press.
    void controls()
    {
        QFETCH(Press, press);
        QFETCH(QStringList, opened);
        Window form = CreateWindowWithOneTitle();
        // The key rows need an active window, since setFocus gives no keyboard focus in an
        // inactive one.
        ShowAndActivate(form.get());
        // Installed just before the press, so the list holds only what the press opened.
        AddressCatcher catcher;
        press(form.get());
        // Nothing waits between press and comparison: the address must reach the handler before
        // the simulated press returns.
        QCOMPARE(catcher.opened, opened);
    }
};

WRENNET_TEST_MAIN(WebLinksTest)
#include "tst_weblinks.moc"
