// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "Align.h"
#include "ContentPaths.h"
#include "Handler.h"
#include "LineRules.h"
#include "LoadText.h"
#include "SuspendedUpdates.h"
#include "UrlOpener.h"
#include "WebLinks.h"

#include <QGuiApplication>
#include <QIcon>
#include <QShortcut>

// FormCreate sets the caption through this pointer, so it must point at the form before OnCreate
// runs. Startup goes in stages: the constructor builds and wires the controls, FormCreate reads
// the catalogue into the list, and an article is read when a title is selected.
TForm1 *Form1 = nullptr;
// Empty until FormCreate fills it; the update and shop addresses read it at the moment of a click.
QString AppCode;

namespace {

const QString ProductTitle = QStringLiteral("Wrennet");
// QStringLiteral needs a string literal, so the build must define this macro and the host's below
// with their quotes.
const QString SoftVersion = QStringLiteral(WRENNET_VERSION);
const QString PublisherHost = QStringLiteral(WRENNET_PUBLISHER_HOST);

const TForm::WindowFont DesignWindowFont{
    {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
     QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")},
    13};

// Gives a control its name, its designed place scaled to this screen, and its alignment.
void Place(const TForm &form, QWidget *control, const char *name, const QRect &design,
           TAlign align = TAlign::alNone)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(form.Scale()(design));
    SetAlign(control, align);
}

// Starts from a copy of the form's font, so the window's families carry over and just the size
// differs. The size is in design pixels and goes through the same scale as the rectangles given to
// Place.
QFont OwnFont(const TForm &form, int designPixels)
{
    QFont font = form.font();
    font.setPixelSize(form.Scale()(designPixels));
    return font;
}

// A catalogue's lines go into a list; the file is read before the list is touched, so a
// file that cannot be read leaves the list as it was.
void LoadLinesInto(TListBox *list, const QByteArray &path)
{
    QString text = LoadText(path);
    // The lines are views of the characters in text, so text must not be changed or dropped while
    // they are in use. That is why Assign is given both: moving the string hands over its buffer
    // and the views go with it.
    std::vector<QStringView> lines = SplitLines(text);
    SuspendedUpdates suspended(list);
    list->Items().Assign(std::move(text), std::move(lines));
}

} // namespace

// The order of the calls matters: the later steps use the controls that CreateControls makes, and
// WireFind also hands on m_libraryDir, which is set before the body runs.
TForm1::TForm1(const Options &options)
    : TForm(DesignWindowFont, options.dpi), m_libraryDir(options.libraryDir)
{
    setObjectName(QStringLiteral("Form1"));
    // The desktop groups the window under the program's menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(WRENNET_APP_ID));
    setWindowIcon(QIcon(QStringLiteral(":/icons/wrennet-24.png")));
    // The designed rectangles are laid out for this size: the status bar, for instance, ends at
    // 372 + 19 = 391.
    SetClientSize(QSize(597, 391));
    CreateControls();
    SetTabOrder();
    SetSkin(options.skinActive);
    WireEvents();
    WireFind();
}

void TForm1::CreateControls()
{
    const TForm &form = *this;

    Label1 = new TLabel(QStringLiteral("rozazavo"), this);
    Place(form, Label1, "Label1", {16, 341, 104, 19});
    Label1->setFont(OwnFont(form, 13));
    Label1->setStyleSheet(QStringLiteral("color: #FF00FF;"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->SetLink(true);
    Label1->setAccessibleDescription(QStringLiteral("打开发布者的商店网页"));
    // Comes after the font is set, since the width the text takes depends on it.
    Label1->FitWidthToText();

    PageControl1 = new TPageControl(this, Scale()(4), Scale()(25));
    Place(form, PageControl1, "PageControl1", {0, 0, 597, 335}, TAlign::alTop);

    TabSheet1 = new TTabSheet(PageControl1, QStringLiteral("内容"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));

    ListBox1 = new TListBox(TabSheet1);
    Place(form, ListBox1, "ListBox1", {0, 0, 193, 298}, TAlign::alLeft);
    ListBox1->setAccessibleName(QStringLiteral("标题"));

    Memo1 = new TMemo(TabSheet1);
    // The view begins at 193, where the list beside it ends.
    Place(form, Memo1, "Memo1", {193, 0, 396, 298}, TAlign::alClient);
    Memo1->setFont(OwnFont(form, 15));
    Memo1->setAccessibleName(QStringLiteral("文章"));

    TabSheet2 = new TTabSheet(PageControl1, QStringLiteral("关于"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));

    Label2 = new TLabel(QStringLiteral("Corvanet ") + PublisherHost, TabSheet2);
    Place(form, Label2, "Label2", {192, 88, 164, 19});
    // The host comes from the build, so the designed width of 164 cannot be counted on to suit the
    // text.
    Label2->FitWidthToText();

    StatusBar1 = new TStatusBar(this);
    Place(form, StatusBar1, "StatusBar1", {0, 372, 597, 19}, TAlign::alBottom);
    StatusBar1->AddPanel(QString(), Scale()(50));

    Button1 = new TButton(QStringLiteral("退出"), this);
    Place(form, Button1, "Button1", {514, 341, 75, 25});

    // Never seen, but still needed: the caption and both web addresses read the version back from
    // this field.
    Edit_SoftVer = new TEdit(SoftVersion, this);
    Place(form, Edit_SoftVer, "Edit_SoftVer", {262, 292, 121, 27});
    Edit_SoftVer->setVisible(false);

    Button2 = new TButton(QStringLiteral("软件更新"), this);
    Place(form, Button2, "Button2", {424, 341, 75, 25});
    Button2->setAccessibleDescription(QStringLiteral("打开发布者的网站查看新版本"));

    SkinData1 = new TSkinData(this);
    SkinData1->setObjectName(QStringLiteral("SkinData1"));

    PageControl1->SetActivePage(TabSheet1);
}

void TForm1::SetTabOrder()
{
    // Button1, Button2, the page selectors, then the list and the article view; the hidden
    // version field and the status bar never take the focus.
    QWidget::setTabOrder(Button1, Button2);
    // Each call puts its second widget right after its first, so the chain is built from front to
    // back, each call starting from the widget the last one ended with.
    QWidget::setTabOrder(Button2, PageControl1->Selectors());
    QWidget::setTabOrder(PageControl1->Selectors(), ListBox1);
    QWidget::setTabOrder(ListBox1, Memo1);
    // The first control in this order has the focus when the window first becomes active.
    Button1->setFocus(Qt::OtherFocusReason);
}

void TForm1::SetSkin(bool active)
{
    SkinData1->Active = active;
    SkinData1->SkinStore = QStringLiteral("(Good)");
    SkinData1->SkinFormtype = TSkinData::sfMainform;
    SkinData1->SkinControls = {QStringLiteral("xcMainMenu"),    QStringLiteral("xcPopupMenu"),
                               QStringLiteral("xcToolbar"),     QStringLiteral("xcControlbar"),
                               QStringLiteral("xcCombo"),       QStringLiteral("xcCheckBox"),
                               QStringLiteral("xcRadioButton"), QStringLiteral("xcProgress"),
                               QStringLiteral("xcScrollbar"),   QStringLiteral("xcEdit"),
                               QStringLiteral("xcButton"),      QStringLiteral("xcBitBtn"),
                               QStringLiteral("xcSpeedButton"), QStringLiteral("xcSpin"),
                               QStringLiteral("xcPanel"),       QStringLiteral("xcGroupBox"),
                               QStringLiteral("xcStatusBar"),   QStringLiteral("xcTab"),
                               QStringLiteral("xcTrackBar"),    QStringLiteral("xcSystemMenu")};
    SkinData1->Options = {QStringLiteral("xoPreview"), QStringLiteral("xoToolbarBK"),
                          QStringLiteral("xoCaptionButtonHint")};
    SkinData1->DisableTag = 99;
    SkinData1->MenuUpdate = true;
    SkinData1->MenuMerge = false;
    SkinData1->Version = QStringLiteral("5.60.03.29");
    SkinData1->SkinResource = QStringLiteral(":/skin.qss");
    // Comes last, once the settings above are in place. It is called for an inactive skin too,
    // with Active telling the two apart.
    SkinData1->Apply(this);
}

void TForm1::WireEvents()
{
    OnCreate = [this] { FormCreate(); };
    ConnectHandler(Button1, &TButton::clicked, this, &TForm1::Button1Click);
    ConnectHandler(Button2, &TButton::clicked, this, &TForm1::Button2Click);
    // LibraryFind opens an article through SelectByUser and then asks at once which one is shown.
    // This handler must therefore have run by the time that call returns; if it were queued,
    // OpenMatch would take the article for unreadable and select no match.
    ConnectHandler(ListBox1, &TListBox::selectedByUser, this, &TForm1::ListBox1Click);
    ConnectHandler(Label1, &TLabel::clicked, this, &TForm1::Label1Click);
}

void TForm1::WireFind()
{
    // Find works from the titles too, once they have opened an article; in the view itself
    // the view handles it.
    auto *findFromTitles =
        new QShortcut(QKeySequence::Find, ListBox1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(findFromTitles, &QShortcut::activated, this, [this] {
        if (m_shownArticle.Any())
            Memo1->OpenFindBar();
    });
    // Ctrl+Shift+F searches every article, from the titles or the view, before any article
    // is shown as well.
    m_libraryFind = new LibraryFind(
        {Memo1, ListBox1, m_libraryDir, [this](int article) { ListBox1->SelectByUser(article); },
         [this] { return m_shownArticle.Any() ? m_shownTitle : -1; }},
        this);
    // The shortcut belongs to the page, so it fires while the focus is on the page or inside it,
    // but not while it is on Button1, where it starts.
    auto *findInLibrary = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), TabSheet1,
                                        nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(findInLibrary, &QShortcut::activated, m_libraryFind, &LibraryFind::Open);
}

void TForm1::FormCreate()
{
    AppCode = QStringLiteral("Quillabee");
    const QString softVersion = Edit_SoftVer->Text();
    // The two are joined without a space: a version of 1.2 would give Wrennet1.2.
    Form1->SetCaption(ProductTitle + softVersion);
    ListBox1->Items().Clear();
    // Done last, so a catalogue that cannot be read still leaves the caption and AppCode set, with
    // the list empty.
    LoadLinesInto(ListBox1, CatalogueFile(m_libraryDir));
}

void TForm1::Button1Click()
{
    Close();
}

void TForm1::Button2Click()
{
    OpenWebAddress(UpdateAddress(PublisherHost, AppCode, Edit_SoftVer->Text()));
}

void TForm1::ListBox1Click()
{
    const int title = ListBox1->ItemIndex();
    // Rows count from 0 and article files from 1, so the first title, row 0, opens article 1.
    m_shownArticle.ShowIn(Memo1, ArticleFile(m_libraryDir, title + 1));
    // Set after the article is shown: if reading fails, this keeps the earlier title, which still
    // matches the view, and OpenMatch can tell that the new one did not open.
    m_shownTitle = title;
}

void TForm1::Label1Click()
{
    // Built afresh at each click from the same three parts as the update address.
    OpenWebAddress(ShopAddress(PublisherHost, AppCode, Edit_SoftVer->Text()));
}
