#ifndef GUI_CLASSMAINWINDOW_H
#define GUI_CLASSMAINWINDOW_H

// The central widget: session list, setup area, session buttons and the start
// window. Clicks become the seven request signals of the back end.

#include "LAUNCHER/LAUNCHER_Types.h"

#include <QFrame>
#include <QString>

class CLASS_GLOBAL_SESSION;
class CLASS_GLOBAL_SETUP;
class CLASS_SESSION_WIDGET;
class CLASS_START_WINDOW;
class QGridLayout;
class QPushButton;

class CLASS_MAIN_WINDOW : public QFrame
{
    Q_OBJECT
public:
    explicit CLASS_MAIN_WINDOW(QWidget *Parent);

    int GetCurrentSessionIndex() const;
    CLASS_SESSION_WIDGET *GetCurrentSessionWidget() const;
    CLASS_SESSION_WIDGET *GetSessionWidget(int Index) const;
    void EnableOrDisableStartButton(bool Enable);
    void EnableOrDisableSaveButton(bool Enable);
    void EnableOrDisableDiscardButton(bool Enable);
    void EnableOrDisableLink(bool Enable);
    void ChangeStartButtonText(QString const &Text);
    void ChangeSaveButtonText(QString const &Text);
    void SetNewLink(QString const &Link);
    QString GetLink() const { return Link; }
    void SetMachineTypeInSessionWidget(QString const &Model);
    void CreateNewSessionWidget();
    void DeleteCurrentSession();
    void DuplicateCurrentSession();
    void CreateNewSetupWidget(CLASS_GLOBAL_SETUP *Form);

    CLASS_GLOBAL_SESSION *SessionList() const { return Sessions; }
    CLASS_START_WINDOW *StartWindow() const { return Start; }
    QPushButton *CreateButton() const { return Create; }
    QPushButton *DuplicateButton() const { return Duplicate; }
    QPushButton *DeleteButton() const { return Delete; }

signals:
    void SIGNAL_CreateNewSession();
    void SIGNAL_DeleteSession();
    void SIGNAL_DuplicateSession();
    void SIGNAL_SessionToHide(SDWord sessionIndex, Bool toHide);
    void SIGNAL_RequestToSaveSession();
    void SIGNAL_RequestToDiscardSession();
    void SIGNAL_RequestStartOrStopSession(SDWord sessionIndex);

private:
    void OpenLink();

    QGridLayout *Grid;
    QPushButton *Create;
    QPushButton *Duplicate;
    QPushButton *Delete;
    CLASS_GLOBAL_SESSION *Sessions;
    CLASS_START_WINDOW *Start = nullptr;
    QString Link;
};

#endif
