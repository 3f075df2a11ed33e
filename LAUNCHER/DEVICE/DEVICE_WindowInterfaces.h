#ifndef DEVICE_WINDOWINTERFACES_H
#define DEVICE_WINDOWINTERFACES_H

// What the launcher's back end asks of its windows: the main window with its
// session tiles and buttons, and one setup form per session. The windows
// implement these and bring the user's requests and a form's changes to the
// back end's slots (queued), so that the back end needs no window class.

#include <QList>
#include <QString>

class CLASS_MAIN_BACKEND;
class CLASS_TRV_VERSION_INFO;

// One tile of the session list.
class CLASS_SESSION_TILE_IF
{
public:
    virtual ~CLASS_SESSION_TILE_IF() = default;
    virtual QString GetSessionName() const = 0;
    virtual void SetSessionName(QString const &Name) = 0;
    virtual QString GetSessionPort() const = 0;
    virtual void SetSessionPort(int Port) = 0;
    virtual void SetMachineType(QString const &Model) = 0;
    virtual void SetSessionVersion(QString const &Version) = 0;
    virtual void SetLedIcon(int Led) = 0;
};

// The setup form of one session (its configuration is 16 integers: version,
// device type, the 12 slot choices, VPU and IPU counts).
class CLASS_SESSION_FORM_IF
{
public:
    virtual ~CLASS_SESSION_FORM_IF() = default;
    virtual void AddUpdater(QString Name, int VersionEnum) = 0;
    virtual QList<int> GetConfig() const = 0;
    virtual void SetConfig(QList<int> Config) = 0;
    virtual QString GetSessionName() const = 0;
    virtual void SetSessionName(QString const &Name) = 0;
    virtual QString GetDescription() const = 0;
    virtual void SetDescriptionText(QString const &Text) = 0;
    virtual int GetPortValue() const = 0;
    virtual void SetPortValue(int Port) = 0;
    virtual int GetVersion() const = 0;
    virtual void SetOrderingNumber(QString const &Number) = 0;
    // Shown in the setup area (the current session's form alone).
    virtual void ShowForm(bool Shown) = 0;
    // The focus in its first field, what it holds selected (typing replaces it).
    virtual void TakeFocus() {}
    // Editable while the session's simulator is stopped.
    virtual void EnableForm(bool Enabled) = 0;
    // The form goes, once the events already queued for it are handled.
    virtual void DeleteForm() = 0;
    // The form's device type request reaches BackEnd->SLOT_TypeRequested.
    virtual void ConnectTypeRequest(CLASS_MAIN_BACKEND *BackEnd) = 0;
    // Every edit of the form reaches BackEnd->SLOT_ConfigModified(this).
    virtual void ConnectChangeTracking(CLASS_MAIN_BACKEND *BackEnd) = 0;
};

// The main window: the session list, the setup area, the session buttons
// and the start window.
class CLASS_MAIN_WINDOW_IF
{
public:
    virtual ~CLASS_MAIN_WINDOW_IF() = default;
    virtual int GetCurrentSessionIndex() const = 0;
    virtual CLASS_SESSION_TILE_IF *GetCurrentSessionWidget() const = 0;
    virtual CLASS_SESSION_TILE_IF *GetSessionWidget(int Index) const = 0;
    virtual void EnableOrDisableStartButton(bool Enable) = 0;
    virtual void EnableOrDisableSaveButton(bool Enable) = 0;
    virtual void EnableOrDisableDiscardButton(bool Enable) = 0;
    virtual void EnableOrDisableLink(bool Enable) = 0;
    virtual void ChangeStartButtonText(QString const &Text) = 0;
    virtual void SetNewLink(QString const &Link) = 0;
    // A line of what the simulator is doing that the user must know (it
    // stops, it cannot store its settings); empty: none. Shown at once, also
    // while the back end waits.
    virtual void ShowStatus(QString const &Text) = 0;
    virtual void CreateNewSessionWidget() = 0;
    virtual void DeleteCurrentSession() = 0;
    // A new tile at the end, named after tile SourceIndex, made current.
    virtual void DuplicateSession(int SourceIndex) = 0;
    // Tile Index becomes current, as a click on it makes it.
    virtual void SelectSession(int Index) = 0;
    // The Cancel beside the status line, for file work that can be undone.
    virtual void ShowCancel(bool Shown) = 0;
    // A new setup form on the version table, put in the setup area.
    virtual CLASS_SESSION_FORM_IF *CreateSetupForm(CLASS_TRV_VERSION_INFO *Versions) = 0;
    // The seven requests of the window reach the back end's slots.
    virtual void ConnectRequests(CLASS_MAIN_BACKEND *BackEnd) = 0;
};

#endif
