// SPDX-License-Identifier: MIT
// Wrennet: a reader for the articles that ship beside it.
#include "TApplication.h"
#include "Unit1.h"

int main(int, char *argv[])
{
    TApplication application(argv[0]);
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->Title = QStringLiteral("Wrennet");
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
