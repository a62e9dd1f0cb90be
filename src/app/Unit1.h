// SPDX-License-Identifier: MIT
#pragma once

#include "LibraryFind.h"
#include "ProgramDir.h"
#include "ShownArticle.h"
#include "TButton.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TMemo.h"
#include "TPageControl.h"
#include "TSkinData.h"
#include "TStatusBar.h"

#include <QByteArray>
#include <QString>

// The reader's one window: the titles on the left of the content page, the selected
// article beside them, the publisher's site on the about page, the shop link, the update
// and exit buttons and the status bar.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    struct Options
    {
        // Where List.txt and txt/ are: beside the program unless a test says otherwise.
        QByteArray libraryDir = ProgramDir();
        // 0: the screen's own dpi.
        int dpi = 0;
        bool skinActive = true;
    };

    TForm1() : TForm1(Options{}) { }
    explicit TForm1(const Options &options);

    TStatusBar *StatusBar1;
    TButton *Button1;
    TEdit *Edit_SoftVer;
    TButton *Button2;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1;
    TTabSheet *TabSheet2;
    TListBox *ListBox1;
    TMemo *Memo1;
    TSkinData *SkinData1;
    TLabel *Label1;
    TLabel *Label2;

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void ListBox1Click();
    void Label1Click();

private:
    void CreateControls();
    void SetTabOrder();
    void SetSkin(bool active);
    void WireEvents();
    void WireFind();

    QByteArray m_libraryDir;
    ShownArticle m_shownArticle;
    int m_shownTitle = -1; // the title whose article the view shows
    LibraryFind *m_libraryFind = nullptr;
};

extern TForm1 *Form1;

// The program's code that both web links carry; set when the window is created.
extern QString AppCode;
