#ifndef GUI_CLASSMAINWINDOW_H
#define GUI_CLASSMAINWINDOW_H

// The central widget: session list, setup area, session buttons and the start
// window. Clicks become the seven request signals of the back end.

#include "GUI_ClassGlobalSetup.h"
#include "GUI_ClassSessionWidget.h"

#include "LAUNCHER/DEVICE/DEVICE_WindowInterfaces.h"
#include "LAUNCHER/LAUNCHER_Types.h"

#include <QFrame>
#include <QList>
#include <QString>

class CLASS_GLOBAL_SESSION;
class CLASS_START_WINDOW;
class QBoxLayout;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;
class QLabel;
class QPushButton;

class CLASS_MAIN_WINDOW : public QFrame, public CLASS_MAIN_WINDOW_IF
{
    Q_OBJECT
public:
    explicit CLASS_MAIN_WINDOW(QWidget *Parent);

    int GetCurrentSessionIndex() const override;
    CLASS_SESSION_WIDGET *GetCurrentSessionWidget() const override;
    CLASS_SESSION_WIDGET *GetSessionWidget(int Index) const override;
    void EnableOrDisableStartButton(bool Enable) override;
    void EnableOrDisableSaveButton(bool Enable) override;
    void EnableOrDisableDiscardButton(bool Enable) override;
    void EnableOrDisableLink(bool Enable) override;
    void ChangeStartButtonText(QString const &Text) override;
    void ChangeSaveButtonText(QString const &Text);
    void SetNewLink(QString const &Link) override;
    void ShowStatus(QString const &Text) override;
    QLabel *StatusLine() const { return Status; }
    QString GetLink() const { return Link; }
    void SetMachineTypeInSessionWidget(QString const &Model);
    void CreateNewSessionWidget() override;
    void DeleteCurrentSession() override;
    void DuplicateSession(int SourceIndex) override;
    void SelectSession(int Index) override;
    void ShowCancel(bool Shown) override;
    QPushButton *CancelButton() const { return Cancel; }
    void CreateNewSetupWidget(CLASS_GLOBAL_SETUP *Form);
    CLASS_GLOBAL_SETUP *CreateSetupForm(CLASS_TRV_VERSION_INFO *Versions) override;
    void ConnectRequests(CLASS_MAIN_BACKEND *BackEnd) override;

    CLASS_GLOBAL_SESSION *SessionList() const { return Sessions; }
    CLASS_START_WINDOW *StartWindow() const { return Start; }
    QPushButton *CreateButton() const { return Create; }
    QPushButton *DuplicateButton() const { return Duplicate; }
    QPushButton *DeleteButton() const { return Delete; }
    // The controls Tab visits now, in order: the current tile (the arrows
    // move in the list), the session buttons below the list, the shown setup
    // form in reading order, the start buttons. With All, the same places
    // with what Tab skips now (every tile, disabled controls).
    QList<QWidget *> TabChain(bool All = false) const;

    // The width the window has for it: where the list and the shown form do
    // not fit side by side in it, it is laid out in one column.
    void SetAvailableWidth(int Width);
    // One column (narrow) or the list beside the form.
    void SetNarrow(bool Narrow);
    bool IsNarrow() const { return Narrow; }

signals:
    void SIGNAL_CreateNewSession();
    void SIGNAL_DeleteSession();
    void SIGNAL_DuplicateSession();
    void SIGNAL_SessionToHide(SDWord sessionIndex, Bool toHide);
    void SIGNAL_RequestToSaveSession();
    void SIGNAL_RequestToDiscardSession();
    void SIGNAL_RequestStartOrStopSession(SDWord sessionIndex);
    // The user asks the file work under way to stop.
    void SIGNAL_CancelWork();
    // The status line shows Text (painted already).
    void SIGNAL_StatusShown(QString const &text);

private:
    void OpenLink();
    // Duplicate and Delete need a session.
    void EnableSessionButtons();
    // Puts the list, the form and their buttons where the width wants them.
    void PlaceParts();
    void FitSetupHeight();
    // One column or two, as the width available and the form's want.
    void FitWidth();
    bool eventFilter(QObject *Watched, QEvent *Event) override;

    static int const SessionsWidth = 224;
    // In one column the list shows a tile and a half; the form is as high as
    // it needs (the window scrolls).
    static int const NarrowListHeight = 200;
    bool Narrow = false;
    bool FitQueued = false;
    int AvailableWidth = 0;
    // What two columns needed when last measured.
    int WideWidth = 0;
    QLabel *SessionsTitle = nullptr;
    QLabel *SetupTitle = nullptr;
    QBoxLayout *Buttons = nullptr;
    QBoxLayout *StartRow = nullptr;
    QGridLayout *Grid;
    // The setup forms, one shown at a time, scrolled on a low screen: the
    // buttons below them stay in view.
    QScrollArea *SetupScroll = nullptr;
    QVBoxLayout *Forms = nullptr;
    QPushButton *Create;
    QPushButton *Duplicate;
    QPushButton *Delete;
    CLASS_GLOBAL_SESSION *Sessions;
    CLASS_START_WINDOW *Start = nullptr;
    QLabel *Status = nullptr;
    QPushButton *Cancel = nullptr;
    QString Link;
};

#endif
