// SPDX-License-Identifier: MIT
// Run by CTest once a locale: C.UTF-8, zh_CN.UTF-8, and ar_EG.UTF-8 for the layout only.
#include "Exception.h"
#include "TApplication.h"
#include "TMemo.h"

#include <QAbstractButton>
#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

bool ChineseLocale()
{
    return QLocale::system().language() == QLocale::Chinese;
}

// The expectations know two locales; under any other they would say nothing.
bool KnownLocale()
{
    return ChineseLocale() || QLocale::system().language() == QLocale::C;
}

} // namespace

class QtTranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void articleViewMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("undo") << "edit-undo"
                              << "&Undo"
                              << "撤消(&U)";
        QTest::newRow("redo") << "edit-redo"
                              << "&Redo"
                              << "重做(&R)";
        QTest::newRow("cut") << "edit-cut"
                             << "Cu&t"
                             << "剪切(&T)";
        QTest::newRow("copy") << "edit-copy"
                              << "&Copy"
                              << "复制(&C)";
        QTest::newRow("paste") << "edit-paste"
                               << "&Paste"
                               << "粘贴(&P)";
        QTest::newRow("delete") << "edit-delete"
                                << "Delete"
                                << "删除";
        QTest::newRow("select-all") << "select-all"
                                    << "Select All"
                                    << "全选";
    }

    // The article view's menu reads in the user's language, in Qt's own words.
    void articleViewMenu()
    {
        QFETCH(QString, action);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QVERIFY2(KnownLocale(), qPrintable(QLocale::system().name()));
        TMemo memo(nullptr);
        memo.SetText(QStringLiteral("文章"));
        std::unique_ptr<QMenu> menu(memo.CreateContextMenu(nullptr));
        auto *item = menu->findChild<QAction *>(action);
        QVERIFY(item);
        QCOMPARE(item->text().section(u'\t', 0, 0), ChineseLocale() ? chinese : english);
    }

    // The OK of the error box reads in the user's language too.
    void errorBoxButton()
    {
        QVERIFY2(KnownLocale(), qPrintable(QLocale::system().name()));
        QString okText;
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                okText = ok->text();
            box->accept();
            answered = true;
        });
        Application->HandleException(std::make_exception_ptr(Exception(QStringLiteral("错误"))));
        QVERIFY(answered);
        QCOMPARE(okText, ChineseLocale() ? QStringLiteral("确定") : QStringLiteral("OK"));
    }

    // The window is laid out left to right in every language, a right-to-left one included.
    void leftToRight()
    {
        QCoreApplication::processEvents(); // the language change Qt posts for a translation
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        TMemo memo(nullptr);
        QCOMPARE(memo.layoutDirection(), Qt::LeftToRight);
    }
};

int main(int argc, char *argv[])
{
    TApplication application(argv[0]);
    Application->Title = QStringLiteral("Wrennet");
    QtTranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qttranslation.moc"
