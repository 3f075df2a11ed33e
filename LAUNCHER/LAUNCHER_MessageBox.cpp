#include "LAUNCHER_MessageBox.h"

#include "LAUNCHER_Types.h"

#include <QFileDialog>

namespace
{
LAUNCHER_BoxHook &Hook()
{
    static LAUNCHER_BoxHook Instance;
    return Instance;
}

LAUNCHER_ChooserHook &Chooser()
{
    static LAUNCHER_ChooserHook Instance;
    return Instance;
}
}

void LAUNCHER_SetChooserHook(LAUNCHER_ChooserHook NewHook)
{
    Chooser() = std::move(NewHook);
}

QString LAUNCHER_ChooseDirectory(QString const &Caption)
{
    if (Chooser())
        return Chooser()(LAUNCHER_CHOOSE_DIRECTORY, Caption);
    return QFileDialog::getExistingDirectory(nullptr, Caption, QString(), QFileDialog::ShowDirsOnly);
}

QString LAUNCHER_ChooseOpenFile(QString const &Caption, QString const &Filter)
{
    if (Chooser())
        return Chooser()(LAUNCHER_CHOOSE_OPEN_FILE, Caption);
    return QFileDialog::getOpenFileName(nullptr, Caption, QString(), Filter);
}

void LAUNCHER_SetBoxHook(LAUNCHER_BoxHook NewHook)
{
    Hook() = std::move(NewHook);
}

void LAUNCHER_ShowBox(QWidget *Parent, QMessageBox::Icon Icon, QString const &Title, QString const &Text,
                      Qt::TextFormat Format)
{
    if (Hook())
    {
        Hook()({Icon, Title, Text, Format});
        return;
    }
    QMessageBox Box(Icon, Title, Text, QMessageBox::Ok, Parent);
    Box.setTextFormat(Format);
    Box.setDefaultButton(QMessageBox::NoButton);
    Box.exec();
}

void LAUNCHER_Information(QString const &Text)
{
    LAUNCHER_ShowBox(nullptr, QMessageBox::Information, LAUNCHER_PRODUCT_NAME, Text);
}

void LAUNCHER_Warning(QString const &Text)
{
    LAUNCHER_ShowBox(nullptr, QMessageBox::Warning, LAUNCHER_PRODUCT_NAME, Text);
}
