// SPDX-License-Identifier: MIT
// What a screen reader is given by Qt's own widgets, placed and named as the window's: the
// titles of the library beside it on the left, a plain-text edit named 文章 on the right
// that shows the article of the title clicked, and a find bar below the edit, a plain
// QWidget, that Ctrl+F shows with the focus in its field 查找 and Escape hides, the focus
// back in the edit. The bar's count is the field's description, as the program's is.
// screen_reader_speech.sh runs it and the program with a screen reader and compares what the
// reader says of each. The library is read from beside the executable, as the program reads
// it.
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A library file as text: UTF-8 unless a byte-order mark says otherwise.
QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
    return decode(bytes);
}

class FindBarOracle : public QWidget
{
public:
    explicit FindBarOracle(QPlainTextEdit *edit) : m_edit(edit)
    {
        setAccessibleName(QStringLiteral("查找栏"));
        m_field = new QLineEdit(this);
        m_field->setAccessibleName(QStringLiteral("查找"));
        m_field->setPlaceholderText(QStringLiteral("查找"));
        m_status = new QLabel(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 2, 2, 2);
        row->addWidget(m_field, 1);
        row->addWidget(m_status);
        connect(m_field, &QLineEdit::textEdited, this, [this] { Search(); });
        auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), m_field, nullptr, nullptr,
                                    Qt::WidgetShortcut);
        connect(close, &QShortcut::activated, this, [this] { Close(); });
        hide();
    }

    // The field starts with the edit's selection when that is one line, as the program's
    // does. It takes the focus first, and for no shortcut, which would have the field select
    // its text inside the focus change: a screen reader that hears of a focused field's caret
    // before the focus event names the field no more.
    void Open()
    {
        const QString selected = m_edit->textCursor().selectedText();
        show();
        m_field->setFocus(Qt::OtherFocusReason);
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
            m_field->setText(selected);
        m_field->selectAll();
        Search();
    }

    // The focus goes back before the bar hides, or hiding the field would hand it to the
    // titles first.
    void Close()
    {
        m_edit->setFocus(Qt::OtherFocusReason);
        hide();
    }

private:
    // From the start of the selection, round the end, case ignored; the status tells which
    // match of how many is selected.
    void Search()
    {
        const QString pattern = m_field->text();
        QString status;
        if (!pattern.isEmpty()) {
            QTextCursor from = m_edit->textCursor();
            from.setPosition(from.selectionStart());
            QTextCursor found = m_edit->document()->find(pattern, from);
            if (found.isNull())
                found = m_edit->document()->find(pattern, 0);
            if (found.isNull()) {
                status = QStringLiteral("找不到");
            } else {
                m_edit->setTextCursor(found);
                const QString text = m_edit->toPlainText();
                const qsizetype count = text.count(pattern, Qt::CaseInsensitive);
                const qsizetype before =
                    text.left(found.selectionStart()).count(pattern, Qt::CaseInsensitive);
                status = QStringLiteral("第 %1 个，共 %2 个").arg(before + 1).arg(count);
            }
        }
        m_status->setText(status);
        if (m_field->accessibleDescription() != status)
            m_field->setAccessibleDescription(status);
    }

    QPlainTextEdit *m_edit;
    QLineEdit *m_field;
    QLabel *m_status;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString library = QCoreApplication::applicationDirPath();

    QWidget window;
    window.setWindowTitle(QStringLiteral("SpeechOracle"));
    window.resize(597, 391);

    auto *titles = new QListWidget(&window);
    titles->setAccessibleName(QStringLiteral("标题"));
    for (QString line : ReadText(library + QStringLiteral("/List.txt")).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            titles->addItem(line);
    }
    titles->setFixedWidth(193);

    auto *edit = new QPlainTextEdit(&window);
    edit->setAccessibleName(QStringLiteral("文章"));
    auto *bar = new FindBarOracle(edit);

    auto *article = new QVBoxLayout;
    article->setContentsMargins(0, 0, 0, 0);
    article->setSpacing(0);
    article->addWidget(edit, 1);
    article->addWidget(bar);
    auto *columns = new QHBoxLayout(&window);
    columns->addWidget(titles);
    columns->addLayout(article, 1);

    QObject::connect(titles, &QListWidget::itemClicked, edit, [&](QListWidgetItem *item) {
        const int number = titles->row(item) + 1;
        edit->setPlainText(ReadText(library + QStringLiteral("/txt/%1.txt").arg(number)));
    });
    auto *find = new QShortcut(QKeySequence::Find, &window);
    QObject::connect(find, &QShortcut::activated, bar, [bar] { bar->Open(); });

    window.show();
    return app.exec();
}
