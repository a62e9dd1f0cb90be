// SPDX-License-Identifier: MIT
#include "FindBar.h"

#include "TextView.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr qsizetype Slice = qsizetype(1) << 18;

// Takes a search or a count on, a slice at least, until the stint ends; tells whether it is
// done.
template <class Job>
bool StepUntil(Job &job, const QDeadlineTimer &stint)
{
    do {
        if (job.Step(Slice))
            return true;
    } while (!stint.hasExpired());
    return false;
}

// Ctrl+Shift+F, which searches more than the view's text.
bool IsWideFind(const QKeyEvent *key)
{
    return key->key() == Qt::Key_F
           && (key->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier);
}

// The field's colour while nothing is found, by a property: set once, the sheet costs nothing
// more, where a new sheet would lay the field's text out twice more (10 ms each for a pasted
// search text of 32,767 units).
const QString FieldStyle =
    QStringLiteral("QLineEdit[notFound=\"true\"] { background-color: #FFD6D6; }");

QToolButton *NewButton(QWidget *bar, const QString &name, const QString &keys)
{
    auto *button = new QToolButton(bar);
    button->setAccessibleName(name);
    button->setToolTip(name + QStringLiteral(" (") + keys + u')');
    button->setAutoRaise(true);
    // The keys do what the buttons do, so Tab stays in the field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

bool OneLine(const QString &text)
{
    return !text.isEmpty() && !text.contains(u'\n') && !text.contains(u'\r');
}

// A QFrame is a "frame" to a screen reader, the role of a top-level window. Orca takes the
// outermost frame above a control for its window; the bar, never active as a window is, then
// kept the field's focus from being followed or spoken, and the focus back in the view was not
// spoken either, as the reader had never left it. The bar is a plain container, as a QWidget is.
QAccessibleInterface *FindBarFactory(const QString &, QObject *object)
{
    auto *bar = qobject_cast<FindBar *>(object);
    return bar ? new QAccessibleWidget(bar, QAccessible::Client) : nullptr;
}

// What a screen reader is shown when the status changes: a notification, which it reads out
// as it appears. The field's description changes with the status too, but this Qt tells of
// that change without the new text, and Orca has nothing to say. It is an object of its own,
// drawn nowhere, not the status label, so that showing the bar announces nothing.
class StatusAnnouncement : public QAccessibleInterface
{
public:
    // Drawn where the status label is; says the text last announced: the whole status (the
    // label may show only what fits), or the article a step went into.
    StatusAnnouncement(QLabel *status, const QString *announced)
        : m_status(status), m_announced(announced)
    {
    }

    bool isValid() const override { return m_status; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_status ? m_status->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return m_status ? QAccessible::queryAccessibleInterface(m_status->parentWidget()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text which) const override
    {
        return which == QAccessible::Name && m_status ? *m_announced : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        return m_status ? QRect(m_status->mapToGlobal(QPoint(0, 0)), m_status->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_status || !m_status->isVisible();
        return state;
    }

private:
    QPointer<QLabel> m_status;
    const QString *m_announced; // the bar's, which outlives this
};

} // namespace

FindBar::FindBar(TextView *view) : QFrame(view), m_view(view), m_viewport(view->viewport())
{
    static const bool installed = (QAccessible::installFactory(FindBarFactory), true);
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("FindBar"));
    setAccessibleName(QStringLiteral("查找栏"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("FindField"));
    m_field->setAccessibleName(QStringLiteral("查找"));
    m_field->setPlaceholderText(QStringLiteral("查找"));
    m_field->setStyleSheet(FieldStyle);
    m_scopeLabel = new QLabel(this);
    m_scopeLabel->setObjectName(QStringLiteral("FindScope"));
    m_scopeLabel->hide();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    m_previous = NewButton(this, QStringLiteral("上一个"), QStringLiteral("Shift+F3"));
    m_previous->setArrowType(Qt::UpArrow);
    m_next = NewButton(this, QStringLiteral("下一个"), QStringLiteral("F3"));
    m_next->setArrowType(Qt::DownArrow);
    m_close = NewButton(this, QStringLiteral("关闭"), QStringLiteral("Esc"));
    m_close->setText(QStringLiteral("✕"));

    // The field keeps its width whatever the status beside it says; the status takes the
    // rest of the row, and shows what of it fits there (see ShowFittingStatus).
    m_field->setFixedWidth(m_field->fontMetrics().averageCharWidth() * 20); // see Place
    m_status->setMinimumWidth(0);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status->installEventFilter(this);

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(4, 2, 2, 2);
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(2);
    m_grid->setColumnStretch(1, 1);
    // The wider scope's name and what the bar says share a row of their own: the status
    // starts where the name ends, not where the field does.
    m_wideRow = new QHBoxLayout;
    m_wideRow->setSpacing(8);
    m_grid->addLayout(m_wideRow, 0, 0, 1, 5);
    LayOut();

    // Any change of the field's text searches, the keyboard's and a screen reader's alike.
    connect(m_field, &QLineEdit::textChanged, this, &FindBar::SearchAsTyped);
    // A caret the user moves in the view is where the next typed search begins.
    connect(m_view, &TextView::cursorPositionChanged, this, [this] {
        if (!m_selecting)
            m_typingOrigin = m_view->SelectionStart();
    });
    connect(m_previous, &QToolButton::clicked, this, &FindBar::FindPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::FindNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::Close);
    // The count is of the text as it is: an edit starts it again, and the marks on screen
    // are found anew at every paint.
    connect(m_view, &TextView::textChanged, this, [this] {
        if (m_scope == Scope::Wide)
            return;
        if (!m_search.Done())
            StartSearch(m_search.Forwards() ? m_view->SelectionStart() : m_view->SelectionEnd(),
                        m_search.Forwards(), m_typedSearch);
        else if (isVisible())
            StartCounting(NewStint());
        else
            m_counting.stop();
    });
    m_field->installEventFilter(this);
    m_viewport->installEventFilter(this);
    hide();
}

FindBar::~FindBar()
{
    if (m_announcement)
        QAccessible::deleteAccessibleInterface(m_announcement);
}

void FindBar::SetWideScopeName(const QString &name)
{
    m_scopeLabel->setText(name);
}

void FindBar::Open(Scope scope)
{
    if (scope == Scope::Wide && m_scopeLabel->text().isEmpty())
        scope = Scope::View;
    SetScope(scope);
    QWidget *focus = QApplication::focusWidget();
    if (!isVisible() || !isAncestorOf(focus))
        m_openedFrom = focus;
    m_typingOrigin = m_view->SelectionStart();
    // What the bar said of an earlier search is not said of this one.
    m_wrapNote.clear();
    SetStatus(QString());
    const QString selected = m_view->SelectedText();
    show();
    raise();
    Place();
    m_view->SetMarkedRanges(
        [this](qsizetype from, qsizetype to, auto &ranges) { MarkOtherMatches(from, to, ranges); });
    // The focus moves before the field's text changes, and for no shortcut, with which the
    // field selects its text while the focus changes: a screen reader that hears of the caret
    // moving in a field that has the focus quietly takes that field for the focus, and then
    // has nothing to say when the focus event comes, not even the field's name.
    m_field->setFocus(Qt::OtherFocusReason);
    if (OneLine(selected)) {
        const QSignalBlocker searchedBelow(m_field);
        m_field->setText(selected);
    }
    m_field->selectAll();
    m_opening = true;
    SearchAsTyped(m_field->text());
    m_opening = false;
    m_announced = Status();
}

void FindBar::SetScope(Scope scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    const bool wide = scope == Scope::Wide;
    // The view's own search stops; each scope says what it found itself.
    m_searching.stop();
    m_counting.stop();
    m_search = StepwiseSearch();
    m_wrapNote.clear();
    m_notFound = false;
    ColourField();
    SetStatus(QString());
    m_scopeLabel->setVisible(wide);
    LayOut();
    if (m_panel && !wide)
        m_panel->hide();
    const QString name = wide ? m_scopeLabel->text() : QStringLiteral("查找");
    m_field->setAccessibleName(name);
    m_field->setPlaceholderText(name);
    if (isVisible())
        Place();
    emit scopeChanged();
}

void FindBar::Close()
{
    FinishSearch();
    m_counting.stop();
    // The focus goes back before the bar hides: hiding the field that has it would hand it
    // to the next control in the window first, and a screen reader would announce that.
    QWidget *back = m_openedFrom && m_openedFrom->isVisible() && !isAncestorOf(m_openedFrom)
                        ? m_openedFrom.data()
                        : m_view;
    back->setFocus(Qt::OtherFocusReason);
    hide();
    if (m_panel)
        m_panel->hide();
    m_view->SetMarkedRanges({});
    m_view->SetCoveredBottom(0);
    emit scopeChanged();
}

void FindBar::FindNext()
{
    if (m_pattern.IsEmpty()) {
        Open(m_scope);
        return;
    }
    if (m_scope == Scope::Wide) {
        emit wideStep(true);
        return;
    }
    FinishSearch();
    StartSearch(m_view->SelectionEnd(), true, false);
}

void FindBar::FindPrevious()
{
    if (m_pattern.IsEmpty()) {
        Open(m_scope);
        return;
    }
    if (m_scope == Scope::Wide) {
        emit wideStep(false);
        return;
    }
    FinishSearch();
    StartSearch(m_view->SelectionStart(), false, false);
}

void FindBar::SearchFromStart()
{
    // In the wider scope, whoever gave the view its text selects what it wants in it.
    if (!isVisible() || m_scope == Scope::Wide)
        return;
    m_view->SetCursorPosition(0);
    SearchAsTyped(m_field->text());
}

// Each text typed is searched from where the typing began, as in a browser's find field: a
// longer search text stays on the match it has grown from, and comes back to an earlier one
// that only the longer text matches ("STRASS" finds "Straße", which "STRAS" passed over).
void FindBar::SearchAsTyped(const QString &text)
{
    m_pattern = FoldedPattern(text);
    if (m_scope == Scope::Wide) {
        // Typing leaves the view's text and selection alone; its matches on screen are marked.
        m_viewport->update();
        emit wideSearchChanged(text);
        return;
    }
    StartSearch(m_typingOrigin, true, true);
}

// The first slice is searched at once: in most texts the match is in it.
QDeadlineTimer FindBar::NewStint() const
{
    return QDeadlineTimer(m_stint, Qt::PreciseTimer);
}

void FindBar::StartSearch(qsizetype from, bool forwards, bool typed)
{
    m_typedSearch = typed;
    m_counting.stop();
    m_search.Start(m_view->PlainText(), m_pattern, from, forwards);
    const QDeadlineTimer stint = NewStint();
    if (StepUntil(m_search, stint)) {
        m_searching.stop();
        ShowFound(stint);
    } else {
        m_searching.start(0, this);
    }
}

// A search still going on is taken to its end, as when the user asks for the next match
// before the last one was shown.
void FindBar::FinishSearch()
{
    if (m_search.Done())
        return;
    m_searching.stop();
    m_search.Finish();
    ShowFound(NewStint());
}

void FindBar::ShowFound(const QDeadlineTimer &stint)
{
    const WrappedSearch &search = m_search.Result();
    m_notFound = !m_pattern.IsEmpty() && !search.match.Found();
    m_wrapNote.clear();
    if (search.wrapped)
        m_wrapNote = m_search.Forwards() ? QStringLiteral("已到末尾，从开头继续")
                                         : QStringLiteral("已到开头，从末尾继续");
    if (search.match.Found()) {
        m_selecting = true;
        m_view->SetSelection(search.match.start, search.match.end);
        m_selecting = false;
        // Enter and F3 move where the next typed text is searched from.
        if (!m_typedSearch)
            m_typingOrigin = search.match.start;
    }
    m_view->viewport()->update();
    // A closed bar says nothing; it searches again when it is opened.
    if (isVisible())
        StartCounting(stint);
}

void FindBar::StartCounting(const QDeadlineTimer &stint)
{
    m_counter.Start(m_view->PlainText(), m_pattern, m_view->SelectionStart());
    if (StepUntil(m_counter, stint))
        m_counting.stop();
    else
        m_counting.start(0, this);
    ShowStatus();
}

void FindBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_searching.timerId()) {
        const QDeadlineTimer stint = NewStint();
        if (StepUntil(m_search, stint)) {
            m_searching.stop();
            ShowFound(stint);
        }
    } else if (event->timerId() == m_counting.timerId()) {
        if (StepUntil(m_counter, NewStint())) {
            m_counting.stop();
            ShowStatus();
        }
    } else {
        QFrame::timerEvent(event);
    }
}

QString FindBar::Status() const
{
    return m_statusText;
}

void FindBar::ShowStatus()
{
    QString status;
    if (!m_pattern.IsEmpty()) {
        if (m_counter.Done())
            m_notFound = m_counter.Count() == 0;
        const qsizetype start = m_view->SelectionStart();
        const bool onMatch =
            m_view->HasSelection()
            && m_pattern.MatchAt(m_view->PlainText(), start) == m_view->SelectionEnd();
        if (m_notFound)
            status = QStringLiteral("找不到");
        else if (!m_counter.Done())
            status = QStringLiteral("正在计数…");
        else if (onMatch)
            status = QStringLiteral("第 %1 个，共 %2 个")
                         .arg(m_counter.Ordinal())
                         .arg(m_counter.Count());
        else
            status = QStringLiteral("共 %1 个").arg(m_counter.Count());
        if (!m_wrapNote.isEmpty() && !m_notFound)
            status = m_wrapNote + QStringLiteral("，") + status;
    }
    SetStatus(status, m_counter.Done() || m_notFound);
    ColourField();
}

void FindBar::ColourField()
{
    if (m_field->property("notFound").toBool() == m_notFound)
        return;
    m_field->setProperty("notFound", m_notFound);
    m_field->style()->unpolish(m_field);
    m_field->style()->polish(m_field);
    m_field->update();
}

void FindBar::SetStatus(const QString &status, bool settled)
{
    m_statusText = status;
    ShowFittingStatus();
    // A screen reader reads the field's description with the field, when it gets the focus;
    // a status that changes while the field has it is announced.
    if (m_field->accessibleDescription() != status)
        m_field->setAccessibleDescription(status);
    if (!m_opening && isVisible() && m_field->hasFocus())
        Announce(status, settled);
}

// Tells a screen reader a new status, once: none that is empty or only says that the count
// goes on, which would be read out at every key typed in a long text.
void FindBar::Announce(const QString &status, bool settled)
{
    if (status.isEmpty() || status == m_announced || !settled)
        return;
    AnnounceText(status);
}

void FindBar::AnnounceArticle(const QString &title)
{
    AnnounceText(title);
}

void FindBar::AnnounceText(const QString &text)
{
    if (!QAccessible::isActive())
        return;
    m_announced = text;
    if (!m_announcement)
        m_announcement = QAccessible::registerAccessibleInterface(
            new StatusAnnouncement(m_status, &m_announced));
    QAccessibleEvent shown(QAccessible::accessibleInterface(m_announcement),
                           QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// A narrow bar shows the count without the note that the search went round the end, and
// failing that the start of the status; the whole of it is the label's tooltip, and what a
// screen reader reads.
void FindBar::ShowFittingStatus()
{
    const QFontMetrics metrics = m_status->fontMetrics();
    const int room = m_status->contentsRect().width();
    QString shown = m_statusText;
    const QString note = m_wrapNote + QStringLiteral("，");
    if (metrics.horizontalAdvance(shown) > room && !m_wrapNote.isEmpty() && shown.startsWith(note))
        shown = shown.mid(note.size());
    shown = metrics.elidedText(shown, Qt::ElideRight, room);
    m_status->setText(shown);
    m_status->setToolTip(shown == m_statusText ? QString() : m_statusText);
}

void FindBar::MarkOtherMatches(qsizetype from, qsizetype to,
                               std::vector<std::pair<qsizetype, qsizetype>> &ranges) const
{
    if (m_pattern.IsEmpty())
        return;
    const QString &text = m_view->PlainText();
    // A match that ends on screen may start before it, by at most a match's length.
    qsizetype at = std::max<qsizetype>(0, from - m_pattern.LongestMatch() + 1);
    for (TextMatch match; (match = m_pattern.FindForward(text, at, to)).Found(); at = match.end)
        ranges.emplace_back(match.start, match.end);
}

// One row: the field, what the bar says, the buttons. In the wider scope, whose name and
// counts are longer, two: its name and what the bar says above the field and the buttons.
void FindBar::LayOut()
{
    for (QWidget *widget : {static_cast<QWidget *>(m_scopeLabel), static_cast<QWidget *>(m_field),
                            static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_previous),
                            static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_close)}) {
        m_grid->removeWidget(widget);
        m_wideRow->removeWidget(widget);
    }
    // The first row holds nothing in this article's scope, and then takes no room.
    const int fieldRow = 1;
    if (m_scope == Scope::Wide) {
        m_wideRow->addWidget(m_scopeLabel);
        m_wideRow->addWidget(m_status, 1);
    } else {
        m_grid->addWidget(m_status, fieldRow, 1);
    }
    m_grid->addWidget(m_field, fieldRow, 0);
    m_grid->addWidget(m_previous, fieldRow, 2);
    m_grid->addWidget(m_next, fieldRow, 3);
    m_grid->addWidget(m_close, fieldRow, 4);
    m_grid->invalidate();
}

// The field's text searched again in the other scope: in the view, from where the caret is.
void FindBar::SwitchScope(Scope scope)
{
    SetScope(scope);
    m_typingOrigin = m_view->SelectionStart();
    SearchAsTyped(m_field->text());
}

void FindBar::Place()
{
    const QRect area = m_view->viewport()->geometry();
    // The field is twenty characters wide where the bar has room, and narrower in a narrow
    // bar, down to ten, so that a count such as "第 12 个，共 345 个" still shows beside it. Its
    // width follows the bar's, never what the status says.
    const int character = m_field->fontMetrics().averageCharWidth();
    int buttons = 0;
    for (const QWidget *button : {m_previous, m_next, m_close})
        buttons += button->sizeHint().width() + m_grid->horizontalSpacing();
    const QMargins margins = m_grid->contentsMargins() + contentsMargins();
    const int count =
        m_status->fontMetrics().horizontalAdvance(QStringLiteral("第 12 个，共 345 个"));
    m_field->setFixedWidth(std::clamp(area.width() - margins.left() - margins.right() - buttons
                                          - count - m_grid->horizontalSpacing(),
                                      10 * character, 20 * character));
    const int barHeight = sizeHint().height();
    setGeometry(area.left(), area.bottom() + 1 - barHeight, area.width(), barHeight);
    int covered = barHeight;
    // The panel takes up to half the view above the bar, and leaves the rows above it for
    // the text, where the view keeps its caret.
    if (m_panel && m_scope == Scope::Wide && !m_panel->isHidden()) {
        const int panelHeight = std::min(m_panel->sizeHint().height(), area.height() / 2);
        m_panel->setGeometry(area.left(), y() - panelHeight, area.width(), panelHeight);
        m_panel->raise();
        covered += panelHeight;
    }
    m_view->SetCoveredBottom(isVisible() ? covered : 0);
}

void FindBar::SetPanel(QWidget *panel)
{
    m_panel = panel;
    m_panel->hide();
}

void FindBar::ShowPanel(bool shown)
{
    if (!m_panel)
        return;
    m_panel->setVisible(shown && isVisible() && m_scope == Scope::Wide);
    if (isVisible())
        Place();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only pointers are compared before the event is known: the filter also sees the events
    // sent while the view is being destroyed, when it is no longer a view.
    if (watched == m_viewport && event->type() == QEvent::Resize && isVisible())
        Place();
    if (watched == m_status && event->type() == QEvent::Resize)
        ShowFittingStatus();
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if ((enter && key->modifiers() & Qt::ShiftModifier) || key->matches(QKeySequence::FindPrevious))
        FindPrevious();
    else if (enter || key->matches(QKeySequence::FindNext))
        FindNext();
    else if (key->key() == Qt::Key_Escape)
        Close();
    else if (key->matches(QKeySequence::Find) && m_scope == Scope::Wide)
        SwitchScope(Scope::View);
    else if (key->matches(QKeySequence::Find))
        Close();
    else if (IsWideFind(key) && m_scope == Scope::View && !m_scopeLabel->text().isEmpty())
        SwitchScope(Scope::Wide);
    else
        return false;
    return true;
}
