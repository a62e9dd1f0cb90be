// SPDX-License-Identifier: MIT
#include "ContentErrors.h"
#include "ErrorText.h"
#include "Exception.h"
#include "Handler.h"
#include "WindowFixtures.h"

#include <QLineEdit>
#include <stdexcept>

// Checks which text, if any, an exception puts in the message box, and that the program carries on
// afterwards. The data functions store each error as a std::exception_ptr, so one column can hold
// any thrown type, even an int; this declaration lets that type pass through QTest columns and
// QFETCH. The test functions give the pointer to ErrorText and Application->HandleException, or
// throw inside Application->RunHandler. A BoxAnswerer made before the error is raised then holds
// the boxes to compare.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// E is deduced from the argument and the exception is stored as exactly that type, so pass the
// concrete class: through a reference to a base class the derived part would be cut off.
template <class E>
std::exception_ptr Thrown(E error)
{
    return std::make_exception_ptr(error);
}

// outer wrapping inner, as std::throw_with_nested builds it inside a handler.
std::exception_ptr Wrapped(std::exception_ptr inner, const QString &outer)
{
    try {
        try {
            // The inner error must be the one being handled when throw_with_nested runs, because
            // that call takes std::current_exception() as the nested part.
            std::rethrow_exception(inner);
        } catch (...) {
            std::throw_with_nested(Exception(outer));
        }
    } catch (...) {
        return std::current_exception();
    }
    // Control does not get here, as the inner handler throws; the return only gives every visible
    // path a value.
    return {};
}

} // namespace

class ErrorDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void messageRules_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");

        // Sets shown to true for each row it adds, which is why the abort row below is written out
        // in full.
        const auto row = [](const char *name, std::exception_ptr error, const QString &text) {
            QTest::newRow(name) << error << true << text;
        };
        row("ends-in-letter", Thrown(Exception("Disk full")), "Disk full.");
        row("ends-in-period", Thrown(Exception("Disk full.")), "Disk full.");
        row("ends-in-space", Thrown(Exception("Disk full ")), "Disk full ");
        row("ends-in-digit", Thrown(Exception("Error 5")), "Error 5.");
        // The last character's code fits the outcome in these rows: space (32), hyphen (45) and
        // period (46) leave the text alone, while slash (47) and the digit 5 (53) get a period.
        row("ends-in-hyphen-code-45", Thrown(Exception("a-")), "a-");
        row("ends-in-slash-code-47", Thrown(Exception("a/")), "a/.");
        // The ideographic full stop does not count as a period, so an ASCII one still follows it.
        row("ends-in-ideographic-full-stop", Thrown(Exception(QStringLiteral("拒绝访问。"))),
            QStringLiteral("拒绝访问。."));
        // An empty message still gives a box, with no period added; only the abort row expects
        // none.
        row("empty", Thrown(Exception("")), "");
        row("file-open-error",
            Thrown(FileOpenError("/a/List.txt", QStringLiteral("No such file or directory"))),
            "Cannot open file \"/a/List.txt\". No such file or directory.");
        row("std-runtime-error", Thrown(std::runtime_error("broken")), "broken.");
        row("out-of-memory", Thrown(std::bad_alloc()), "Out of memory.");
        row("too-large-for-memory", Thrown(TooLargeForMemory()), "Out of memory.");
        row("decoding-error", Thrown(DecodingError::Failed("U_ILLEGAL_ARGUMENT_ERROR")),
            "Cannot decode text: U_ILLEGAL_ARGUMENT_ERROR.");
        row("nested/inner-wins", Wrapped(Thrown(Exception("inner")), "outer"), "inner.");
        row("nested/empty-inner-keeps-outer", Wrapped(Thrown(Exception("")), "outer"), "outer.");
        row("nested/innermost-of-three",
            Wrapped(Wrapped(Thrown(Exception("deepest")), "middle"), "outer"), "deepest.");
        // With an empty innermost message the text falls back to the outermost one, skipping
        // "middle" although it is not empty.
        row("nested/empty-innermost-of-three-keeps-outermost",
            Wrapped(Wrapped(Thrown(Exception("")), "middle"), "outer"), "outer.");
        QTest::newRow("abort-shows-nothing") << Thrown(EAbort()) << false << QString();
    }

    // The rules are read back from the box the user sees.
    void messageRules()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, shown);
        QFETCH(QString, text);

        QCOMPARE(ErrorText(error).has_value(), shown);
        BoxAnswerer answerer;
        Application->HandleException(error);
        QCOMPARE(answerer.boxes.size(), shown ? 1 : 0);
        // Without a box there is nothing more to compare, and first() must not be called on an
        // empty list.
        if (!shown)
            return;
        const ShownBox &box = answerer.boxes.first();
        QCOMPARE(box.text, text);
        QCOMPARE(box.title, QStringLiteral("Wrennet"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // A handler that throws is abandoned at that step; the box shows and the focus comes back.
    void handlerThrowsThenFocusReturns()
    {
        QWidget window;
        auto *edit = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so
        // activation has to come before the focus checks.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);

        BoxAnswerer answerer;
        bool afterThrow = false;
        // RunHandler must take the exception itself and return normally, or the checks below would
        // not be reached.
        Application->RunHandler([&] {
            throw Exception("Step failed");
            afterThrow = true;
        });
        QVERIFY(!afterThrow);
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().text, QStringLiteral("Step failed."));
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }

    void nothingEscapesAHandler_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("program-error") << Thrown(Exception("Broken")) << "Broken.";
        QTest::newRow("file-open-error") << Thrown(FileOpenError("/x", QStringLiteral("Gone")))
                                         << "Cannot open file \"/x\". Gone.";
        QTest::newRow("out-of-memory") << Thrown(std::bad_alloc()) << "Out of memory.";
        QTest::newRow("runtime-error") << Thrown(std::runtime_error("odd")) << "odd.";
        // An int has no what() to read, so a fixed text stands in for the message.
        QTest::newRow("not-an-exception-class") << std::make_exception_ptr(42) << "Unknown error.";
    }

    // Whatever a handler of the window throws reaches the box, and the window goes on.
    void nothingEscapesAHandler()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        TestLibrary library;
        library.writeCatalogue("One\r\n");
        library.writeArticle(1, "first");
        Window form = CreateWindow(library.dir());
        auto *thrower = new TButton(QStringLiteral("Throw"), form.get());
        // The rethrow happens inside RunHandler because Qt does not support exceptions that leave
        // a slot and pass through its signal and event code.
        QObject::connect(thrower, &QPushButton::clicked, form.get(), [error] {
            Application->RunHandler([&] { std::rethrow_exception(error); });
        });
        // The button is made before this call, since a child added to a visible window stays
        // hidden until it is shown itself.
        ShowAndActivate(form.get());

        BoxAnswerer answerer;
        QTest::mouseClick(thrower, Qt::LeftButton);
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().text, text);

        // visualRect gives viewport coordinates, so the click goes to the viewport. Row 0 stands
        // for article 1.
        const QRect first = form->ListBox1->visualRect(form->ListBox1->model()->index(0, 0));
        QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(form->Memo1->Text(), QStringLiteral("first"));
    }
};

WRENNET_TEST_MAIN(ErrorDisplayTest)
#include "tst_errordisplay.moc"
