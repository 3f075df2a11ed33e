#ifndef LAUNCHER_MESSAGEBOX_H
#define LAUNCHER_MESSAGEBOX_H

// The launcher's modal message boxes. A test installs a hook that receives
// each box instead of the user: the box is not shown.

#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <functional>

struct LAUNCHER_T_BOX
{
    QMessageBox::Icon Icon;
    QString Title;
    QString Text;
    Qt::TextFormat Format;
    // The buttons of a question; Ok for a plain box.
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
};

typedef std::function<void(LAUNCHER_T_BOX const &)> LAUNCHER_BoxHook;
void LAUNCHER_SetBoxHook(LAUNCHER_BoxHook Hook);

// A modal box with an OK button and no default button; returns when closed.
void LAUNCHER_ShowBox(QWidget *Parent, QMessageBox::Icon Icon, QString const &Title, QString const &Text,
                      Qt::TextFormat Format = Qt::AutoText);
// A question with the given buttons; Escape answers Cancel when it is one
// of them, else No. A test installs a hook that answers in place of the
// user (NoButton counts as that escape answer).
typedef std::function<QMessageBox::StandardButton(LAUNCHER_T_BOX const &)> LAUNCHER_AskHook;
void LAUNCHER_SetAskHook(LAUNCHER_AskHook Hook);
QMessageBox::StandardButton LAUNCHER_Ask(QWidget *Parent, QString const &Text, QMessageBox::StandardButtons Buttons,
                                         QMessageBox::StandardButton Default);
// Closes every dialog that is up (boxes, questions, file choosers) as Escape
// would: a quit signal answers none of them.
void LAUNCHER_CloseDialogs();
// "Meridane Simulator" boxes of the session requests.
void LAUNCHER_Information(QString const &Text);
void LAUNCHER_Warning(QString const &Text);

// Opens Url in the desktop's program for it (xdg-open); when none could, or
// the opener ends with a status other than 0, a warning box says so with
// Failure (what to open by hand) and the opener's status. A test installs a
// hook that opens in place of the desktop (its answer: opened or not).
typedef std::function<bool(QUrl const &)> LAUNCHER_OpenHook;
void LAUNCHER_SetOpenHook(LAUNCHER_OpenHook Hook);
bool LAUNCHER_OpenOrSay(QWidget *Parent, QUrl const &Url, QString const &Failure);

// File choosers. A test installs a hook that answers in place of the user;
// an empty answer is a cancelled chooser. A chooser opens in the folder
// last chosen in it, else in the home folder.
enum LAUNCHER_T_CHOOSER
{
    LAUNCHER_CHOOSE_DIRECTORY,
    LAUNCHER_CHOOSE_OPEN_FILE
};
typedef std::function<QString(LAUNCHER_T_CHOOSER Kind, QString const &Caption)> LAUNCHER_ChooserHook;
void LAUNCHER_SetChooserHook(LAUNCHER_ChooserHook Hook);
QString LAUNCHER_ChooseDirectory(QString const &Caption);
QString LAUNCHER_ChooseOpenFile(QString const &Caption, QString const &Filter);
// The folder the next chooser opens in.
QString LAUNCHER_ChooserStartFolder();

#endif
