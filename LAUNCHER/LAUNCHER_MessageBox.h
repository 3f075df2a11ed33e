#ifndef LAUNCHER_MESSAGEBOX_H
#define LAUNCHER_MESSAGEBOX_H

// The launcher's modal message boxes. A test installs a hook that receives
// each box instead of the user: the box is not shown.

#include <QMessageBox>
#include <QString>
#include <functional>

struct LAUNCHER_T_BOX
{
    QMessageBox::Icon Icon;
    QString Title;
    QString Text;
    Qt::TextFormat Format;
};

typedef std::function<void(LAUNCHER_T_BOX const &)> LAUNCHER_BoxHook;
void LAUNCHER_SetBoxHook(LAUNCHER_BoxHook Hook);

// A modal box with an OK button and no default button; returns when closed.
void LAUNCHER_ShowBox(QWidget *Parent, QMessageBox::Icon Icon, QString const &Title, QString const &Text,
                      Qt::TextFormat Format = Qt::AutoText);
// "Meridane Simulator" boxes of the session requests.
void LAUNCHER_Information(QString const &Text);
void LAUNCHER_Warning(QString const &Text);

// File choosers. A test installs a hook that answers in place of the user;
// an empty answer is a cancelled chooser.
enum LAUNCHER_T_CHOOSER
{
    LAUNCHER_CHOOSE_DIRECTORY,
    LAUNCHER_CHOOSE_OPEN_FILE
};
typedef std::function<QString(LAUNCHER_T_CHOOSER Kind, QString const &Caption)> LAUNCHER_ChooserHook;
void LAUNCHER_SetChooserHook(LAUNCHER_ChooserHook Hook);
QString LAUNCHER_ChooseDirectory(QString const &Caption);
QString LAUNCHER_ChooseOpenFile(QString const &Caption, QString const &Filter);

#endif
